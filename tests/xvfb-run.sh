#!/bin/sh
# Runs a test under its own virtual X server. xvfb-run -a looks for a free display number from
# its starting point, so several runs starting at once (parallel test runs of several build
# trees) can choose the same one; starting each search at a random number keeps them apart.
# usage: xvfb-run.sh WxHxD COMMAND...
screen=$1
shift
exec xvfb-run -a -n "$(( $$ % 900 + 100 ))" -s "-screen 0 $screen" "$@"

#!/bin/sh
# Runs a command under the openbox window manager on the current X display (inside xvfb-run),
# waiting until the manager has taken the screen; openbox is stopped when the command ends.
# usage: with-openbox.sh COMMAND...
openbox --sm-disable >/dev/null 2>&1 &
wm=$!
tries=0
# A manager announces itself with _NET_SUPPORTING_WM_CHECK on the root window.
until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; do
  tries=$((tries + 1))
  if [ $tries -gt 200 ] || ! kill -0 $wm 2>/dev/null; then
    echo "with-openbox.sh: openbox did not start" >&2
    kill $wm 2>/dev/null
    exit 1
  fi
  sleep 0.05
done
"$@"
rc=$?
kill $wm 2>/dev/null
wait $wm 2>/dev/null
exit $rc

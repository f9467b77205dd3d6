#!/bin/sh
# A process hosting the Java VM crashes in native code, run from a scratch working folder: the VM
# must have made no performance-counter file in /tmp and must write no crash report
# (hs_err_pid<pid>.log) into the working folder or /tmp.
# usage: crash_leaves_no_files.sh TEST_JNI
set -u
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
(cd "$work" && exec "$1" --crash-in-native) >"$work/out.txt" 2>"$work/err.txt"
rc=$?
pid=$(sed -n 's/^pid \([0-9]*\),.*/\1/p' "$work/out.txt")
fail=0
if [ -z "$pid" ]; then echo "the VM did not start: $(cat "$work/err.txt")"; exit 1; fi
if [ "$rc" -eq 0 ]; then echo "the crash did not end the process"; fail=1; fi
grep -q "performance file none" "$work/out.txt" || { echo "the VM made $(cat "$work/out.txt")"; fail=1; }
for report in "$work/hs_err_pid$pid.log" "/tmp/hs_err_pid$pid.log"; do
  if [ -e "$report" ]; then echo "the VM wrote $report"; rm -f "$report"; fail=1; fi
done
left=$(ls -A "$work" | grep -v -e '^out.txt$' -e '^err.txt$')
if [ -n "$left" ]; then echo "left in the working folder: $left"; fail=1; fi
[ "$fail" -eq 0 ] && echo "exit status $rc, no file of the VM's"
exit $fail

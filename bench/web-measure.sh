#!/usr/bin/env bash
# The web build's goals, measured: the download size (each file gzip-compressed as a server
# would send it), and from one run of the menu case in headless chromium the time from the
# page's start and from the click to the first frame, and the menu's frame cost (median, p99).
#
#   bench/web-measure.sh [WEB_DIR]      (default build-web/web; needs tests/web/node_modules)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
web=${1:-$root/build-web/web}
total_raw=0
total_gz=0
for f in "$web"/kipra-bendera.{wasm,js,data,worker.js} "$web"/index.html; do
  [ -f "$f" ] || continue
  raw=$(stat -c %s "$f")
  gz=$(gzip -9 -c "$f" | wc -c)
  total_raw=$((total_raw + raw))
  total_gz=$((total_gz + gz))
  printf '%-28s %10d bytes  %10d gzip\n' "$(basename "$f")" "$raw" "$gz"
done
printf '%-28s %10d bytes  %10d gzip (%.2f MB)\n' total "$total_raw" "$total_gz" \
  "$(awk "BEGIN { print $total_gz / 1048576 }")"
out=$(mktemp)
KB_WEB_ONLY="the menu appears" KB_WEB_MEASURE=$out node "$root/tests/web/run.mjs" "$web" >/dev/null
cat "$out"
rm -f "$out"

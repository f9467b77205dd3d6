#!/usr/bin/env bash
# The web build's goals, measured: what a first visit of one language downloads (each file as
# the project's server sends it, brotli-compressed, and its gzip form for a server that has only
# that), and from the browser cases the transfer of a first and a second visit, the 10 Mbit/s
# first visit's timeline and the cached second visit, the menu's frame cost, and Lighthouse's
# scores of the load, the tap to the menu and the loaded game.
#
#   bench/web-measure.sh [WEB_DIR] [LANG]   (defaults build-web/web, id; needs tests/web/node_modules)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
web=${1:-$root/build-web/web}
lang=${2:-id}
total_raw=0
total_br=0
total_gz=0
for f in "$web"/index.html "$web"/sw.js "$web"/kipra-bendera.*.js "$web"/kipra-bendera.*.wasm \
         "$web"/assets.*.pack "$web"/assets-"$lang".*.pack; do
  [ -f "$f" ] || continue
  raw=$(stat -c %s "$f")
  br=$(stat -c %s "$f.br")
  gz=$(stat -c %s "$f.gz")
  total_raw=$((total_raw + raw))
  total_br=$((total_br + br))
  total_gz=$((total_gz + gz))
  printf '%-36s %10d bytes  %10d br  %10d gzip\n' "$(basename "$f")" "$raw" "$br" "$gz"
done
printf '%-36s %10d bytes  %10d br  %10d gzip (%.2f MB br)\n' "total ($lang)" "$total_raw" "$total_br" "$total_gz" \
  "$(awk "BEGIN { print $total_br / 1048576 }")"
out=$(mktemp)
for c in "the menu appears" "a first visit" "10 Mbit/s line the page shows the $lang"; do
  KB_WEB_ONLY="$c" KB_WEB_MEASURE=$out node "$root/tests/web/run.mjs" "$web" >/dev/null
  cat "$out"
done
rm -f "$out"
node "$root/tests/web/lighthouse.mjs" "$web"

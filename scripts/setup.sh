#!/usr/bin/env bash
# Installs what the build, the asset build and the tests need on Debian 12.
# Idempotent: packages already present are left alone. Runs as root or through sudo.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  if command -v sudo >/dev/null 2>&1; then sudo_cmd=(sudo); else
    echo "setup.sh: run as root or install sudo" >&2; exit 1; fi
fi

# --runtime: only what the lean build of the game and its assets needs (see README.md), without
# the packages that only the tests, benchmarks and fuzzers use (apt/tests.txt).
runtime=0
for arg in "$@"; do
  case "$arg" in
    --runtime) runtime=1 ;;
    *) echo "setup.sh: unknown option $arg (usage: setup.sh [--runtime])" >&2; exit 2 ;;
  esac
done

# One package list per area of the project, one package a line; '#' starts a comment.
words() { sed 's/#.*//' "$@" | tr -s ' \t' '\n' | sed '/^$/d' | sort -u; }
mapfile -t wanted < <(words "$here"/apt/*.txt)
if [ "$runtime" -eq 1 ]; then
  mapfile -t wanted < <(comm -23 <(printf '%s\n' "${wanted[@]}") <(words "$here"/apt/tests.txt))
fi
missing=()
for p in "${wanted[@]}"; do
  # Node.js may come from elsewhere than Debian (with npm inside it): then Debian's npm package
  # would fight over it, so a working npm on the PATH counts as installed.
  case "$p" in
    npm|nodejs) if command -v "${p/nodejs/node}" >/dev/null 2>&1; then continue; fi ;;
  esac
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "setup.sh: installing ${missing[*]}"
  "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -q
  "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

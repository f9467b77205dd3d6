# Sourced by .ci/run: keeps what does not change between CI runs outside the clone, so a run
# on a machine that ran CI before rebuilds only what changed. Each clone is new and lies in
# another folder; the caches are keyed by what they were built from, never by the folder.
#
#   KB_CACHE (default /var/cache/kipra-bendera)
#     ccache/              compiler cache of the release, ASan+UBSan and TSan trees (ccache
#                          hashes the compiler, its flags and the preprocessed source; paths
#                          under the clone are made relative, so another clone's objects match)
#     web-deps/KEY/        the web libraries (scripts/web-deps.sh into it), KEY from
#                          `scripts/web-deps.sh --key`: the script, Emscripten's version and
#                          each library's Debian source version; build-web/deps links to it
#     web-deps/KEY.lock    held while a run builds or reads that folder
#     fuzz-work/TARGET/    each fuzz target's work corpus (fuzz/run, KB_FUZZ_WORK): a run goes
#                          on from what the runs before it found
#     assets/              the asset build's cache (KB_ASSET_CACHE, assets/tools/treecache.py):
#                          whole trees by every source, setting and tool they were built from,
#                          and the per-file caches of the voices and the loudness stage
#
# KB_CACHE=none builds everything in the clone, as a first run would.
# shellcheck shell=bash

kb_cache=${KB_CACHE:-/var/cache/kipra-bendera}

if [ "$kb_cache" != none ] && mkdir -p "$kb_cache" 2>/dev/null && [ -w "$kb_cache" ]; then
  if command -v ccache >/dev/null 2>&1; then
    export CCACHE_DIR=$kb_cache/ccache CCACHE_BASEDIR=$PWD CCACHE_MAXSIZE=${CCACHE_MAXSIZE:-8G}
    # The debug information of the sanitizer trees names the build folder, which differs in
    # every clone; without this an object never matches another clone's.
    export CCACHE_NOHASHDIR=true
    export CMAKE_C_COMPILER_LAUNCHER=ccache CMAKE_CXX_COMPILER_LAUNCHER=ccache
    ccache --zero-stats >/dev/null
  fi
  export KB_ASSET_CACHE=$kb_cache/assets KB_FUZZ_WORK=$kb_cache/fuzz-work
else
  kb_cache=none
fi

# kb_web_deps: the web libraries in build-web/deps, from the cache when they were built before.
kb_web_deps() {
  if [ "$kb_cache" = none ]; then
    scripts/web-deps.sh
    return
  fi
  local key dir
  key=$(scripts/web-deps.sh --key)
  dir=$kb_cache/web-deps/$key
  mkdir -p "$dir" build-web
  # Libraries install into absolute paths inside DIR, so they are built where they stay. The
  # script's stamps make a second run a no-op; the lock keeps two runs from building at once.
  flock "$dir.lock" scripts/web-deps.sh "$dir"
  rm -rf build-web/deps
  ln -sfn "$dir" build-web/deps
  echo "ci-cache: web libraries from $dir"
}

# kb_cache_stats: what the compiler cache served in this run.
kb_cache_stats() {
  [ "$kb_cache" != none ] && command -v ccache >/dev/null 2>&1 || return 0
  ccache --show-stats | sed -n '/Hits\|Misses\|Cache size/p' | sed 's/^/ci-cache: /'
}

#!/usr/bin/env bash
# Builds the libraries of the web target from Debian's source packages with Debian's Emscripten.
#
#   scripts/web-deps.sh [DEPS_DIR]      (default: build-web/deps)
#   scripts/web-deps.sh --key           prints what the libraries are built from, as one hash
#
# The key covers this script (every flag and option is in it), the Emscripten package's version
# and the exact source package each library would be unpacked from (the .dsc apt-get source
# picks), so a folder kept under that key never needs building again (scripts/ci-cache.sh).
#
# Everything lands inside DEPS_DIR: the unpacked sources (src/), the object trees (obj/) and an
# Emscripten cache of our own (em-cache/, seeded once from the package's prebuilt system
# libraries). The libraries install into that cache's sysroot (the web preset points CMake and
# pkg-config there). The package's own cache is frozen and holds no libraries beyond the system ones;
# ours stays frozen too, so a build that would fetch a library from the network fails instead.
# They install under the sysroot's local/ folder: a separate include folder, so that naming it
# never puts Emscripten's own C headers ahead of its C++ ones.
#
# Idempotent: a library whose stamp file exists is not built again; delete DEPS_DIR/stamps/NAME
# (or DEPS_DIR) to rebuild it. Only the parts the game links are built (no tools, tests, docs,
# shared libraries or unused codecs), which keeps the first run short on a 2-core machine.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
key_only=0
if [ "${1:-}" = "--key" ]; then key_only=1; shift; fi
[ "$key_only" -eq 1 ] || deps=$(mkdir -p "${1:-$root/build-web/deps}" && cd "${1:-$root/build-web/deps}" && pwd)
jobs=${KB_WEB_JOBS:-$(nproc)}

log() { echo "web-deps: $*"; }

sudo_cmd=()
if [ "$(id -u)" -ne 0 ] && command -v sudo >/dev/null 2>&1; then sudo_cmd=(sudo); fi

# The tools: Emscripten itself, dpkg-source (from dpkg-dev) to unpack source packages and tclsh
# for SQLite's generated sources. They are
# also in scripts/apt/web.txt; installing them here lets the script run on its own.
need=()
for p in emscripten dpkg-dev cmake make tcl; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || need+=("$p")
done
if [ ${#need[@]} -gt 0 ]; then
  log "installing ${need[*]}"
  "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -q
  "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${need[@]}"
fi

# apt-get source needs deb-src lines; they mirror the machine's own deb lines.
src_list=/etc/apt/sources.list.d/kb-web-src.sources
have_src() {
  grep -qsE '^(deb-src|Types:.*deb-src)' /etc/apt/sources.list /etc/apt/sources.list.d/*.list \
    /etc/apt/sources.list.d/*.sources
}
if ! have_src; then
  log "adding deb-src lines in $src_list"
  tmp=$(mktemp)
  if [ -f /etc/apt/sources.list.d/debian.sources ]; then
    sed 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources >"$tmp"
  else
    grep -hE '^deb ' /etc/apt/sources.list | sed 's/^deb /deb-src /' >"$tmp"
    src_list=/etc/apt/sources.list.d/kb-web-src.list
  fi
  "${sudo_cmd[@]}" install -m 644 "$tmp" "$src_list"
  rm -f "$tmp"
  "${sudo_cmd[@]}" apt-get update -q
fi

codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-bookworm}")

# The source packages, in the order they are built below.
sources=(zlib libpng1.6 freetype harfbuzz libogg libvorbis pugixml nlohmann-json3 libzip libsdl2
  libsdl2-image libsdl2-ttf libsdl2-mixer sqlite3)

if [ "$key_only" -eq 1 ]; then
  {
    sha256sum <"$here/web-deps.sh"
    dpkg-query -W -f='${Package} ${Version}\n' emscripten
    for p in "${sources[@]}"; do
      # The same choice as fetch() below: the newest source, else the release's.
      dsc=$( (apt-get source --print-uris -q "$p" 2>/dev/null ||
        apt-get source --print-uris -q "$p/$codename" 2>/dev/null) | grep -o "[^/']*\.dsc'" | head -n 1)
      [ -n "$dsc" ] || { echo "web-deps: no source package $p" >&2; exit 1; }
      echo "$p ${dsc%\'}"
    done
  } | sha256sum | cut -c1-16
  exit 0
fi

# Our Emscripten cache: a copy of the package's (its prebuilt libc, libc++, GL, ... for every
# variant), kept frozen.
export EM_CACHE=$deps/em-cache
# Emscripten's optimiser needs Debian's node-acorn, which a Node.js from outside Debian does not
# look for by itself.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
export EM_FROZEN_CACHE=1
sysroot=$EM_CACHE/sysroot
prefix=$sysroot/local
mkdir -p "$deps/src" "$deps/obj" "$deps/stamps"
if [ ! -f "$deps/stamps/em-cache" ]; then
  pkg_cache=$(dirname "$(readlink -f "$(command -v emcc)")")/cache
  [ -d "$pkg_cache/sysroot" ] || pkg_cache=/usr/share/emscripten/cache
  log "seeding $EM_CACHE from $pkg_cache"
  rm -rf "$EM_CACHE"
  cp -a "$pkg_cache" "$EM_CACHE"
  chmod -R u+w "$EM_CACHE"
  touch "$deps/stamps/em-cache"
fi

# Every library is compiled for shared memory (the game runs its workers on pthreads); a mix of
# atomics and non-atomics objects does not link. The optimisation is the release flags' only:
# the configure probes (each one an Emscripten link, SDL's run to hundreds) then link unoptimised,
# which is most of the time a library takes to configure.
export CFLAGS="-pthread"
export CXXFLAGS="-pthread"
cmake_common=(-G "Unix Makefiles" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix"
  -DCMAKE_PREFIX_PATH="$prefix" -DBUILD_SHARED_LIBS=OFF -DCMAKE_POSITION_INDEPENDENT_CODE=OFF
  -DCMAKE_C_FLAGS="$CFLAGS" -DCMAKE_CXX_FLAGS="$CXXFLAGS" -DCMAKE_C_FLAGS_RELEASE="-O2 -DNDEBUG"
  -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG")

# fetch SOURCE_PACKAGE -> prints the unpacked folder (NAME-VERSION: libsdl2 is not libsdl2-image)
fetch() {
  local pkg=$1 dir
  dir=$(find "$deps/src" -maxdepth 1 -mindepth 1 -type d -name "$pkg-[0-9]*" | head -n 1)
  if [ -z "$dir" ]; then
    # A mirror may serve the release's sources but not a security update's: then the release's.
    (cd "$deps/src" && { apt-get source -q "$pkg" >"$deps/src/$pkg.log" 2>&1 ||
      apt-get source -q "$pkg/$codename" >>"$deps/src/$pkg.log" 2>&1; }) || {
      cat "$deps/src/$pkg.log" >&2; echo "web-deps: apt-get source $pkg failed" >&2; exit 1; }
    dir=$(find "$deps/src" -maxdepth 1 -mindepth 1 -type d -name "$pkg-[0-9]*" | head -n 1)
  fi
  echo "$dir"
}

# build_cmake NAME SOURCE_PACKAGE [cmake options...]
build_cmake() {
  local name=$1 pkg=$2; shift 2
  [ -f "$deps/stamps/$name" ] && return 0
  local srcdir obj=$deps/obj/$name start=$SECONDS
  srcdir=$(fetch "$pkg")
  log "building $name from $(basename "$srcdir")"
  rm -rf "$obj"
  emcmake cmake -S "$srcdir" -B "$obj" "${cmake_common[@]}" "$@" >"$obj.log" 2>&1 &&
    cmake --build "$obj" -j"$jobs" >>"$obj.log" 2>&1 &&
    cmake --install "$obj" >>"$obj.log" 2>&1 || {
    tail -n 40 "$obj.log" >&2; echo "web-deps: $name failed (log: $obj.log)" >&2; exit 1; }
  basename "$srcdir" >"$deps/stamps/$name"
  log "$name done in $((SECONDS - start)) s"
}

# zlib: its own configure script (the source package drops the files its CMake list names),
# run in a copy because it builds in its source folder.
if [ ! -f "$deps/stamps/zlib" ]; then
  start=$SECONDS
  srcdir=$(fetch zlib)
  obj=$deps/obj/zlib
  log "building zlib from $(basename "$srcdir")"
  rm -rf "$obj" && cp -a "$srcdir" "$obj"
  (cd "$obj" && emconfigure ./configure --static --prefix="$prefix" >"$obj.log" 2>&1 &&
    emmake make -j"$jobs" libz.a >>"$obj.log" 2>&1 && emmake make install >>"$obj.log" 2>&1) ||
    { tail -n 40 "$obj.log" >&2; echo "web-deps: zlib failed (log: $obj.log)" >&2; exit 1; }
  basename "$srcdir" >"$deps/stamps/zlib"
  log "zlib done in $((SECONDS - start)) s"
fi

build_cmake libpng libpng1.6 -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF \
  -DPNG_FRAMEWORK=OFF -DSKIP_INSTALL_PROGRAMS=ON -DSKIP_INSTALL_FILES=OFF -Dld-version-script=OFF

build_cmake freetype freetype -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON -DFT_DISABLE_BZIP2=ON \
  -DFT_DISABLE_PNG=ON -DFT_REQUIRE_ZLIB=ON

# HarfBuzz shapes each line (Arabic joined, Devanagari conjuncts formed) for SDL_ttf and for the
# engine's measuring, as on the desktop: the core shaper with its FreeType helpers only (no
# Unicode tables from outside, no subsetter, no tools). FreeType itself stays without HarfBuzz:
# only its auto-hinter would use it, and that pair would need each library built twice.
build_cmake harfbuzz harfbuzz -DHB_HAVE_FREETYPE=ON -DHB_HAVE_GLIB=OFF -DHB_HAVE_ICU=OFF \
  -DHB_HAVE_GRAPHITE2=OFF -DHB_HAVE_GOBJECT=OFF -DHB_HAVE_INTROSPECTION=OFF -DHB_BUILD_UTILS=OFF \
  -DHB_BUILD_SUBSET=OFF
# Its installed CMake package names its headers' folder without the prefix and links
# Threads::Threads without finding it; SDL_ttf's package loads it, so it is mended once here.
hb_config=$prefix/lib/cmake/harfbuzz/harfbuzzConfig.cmake
if ! grep -q '^find_dependency(Threads)' "$hb_config"; then
  sed -i -e 's|INTERFACE_INCLUDE_DIRECTORIES "/harfbuzz"|INTERFACE_INCLUDE_DIRECTORIES "${_IMPORT_PREFIX}/include/harfbuzz"|' \
    -e '0,/^add_library(harfbuzz::harfbuzz/s//include(CMakeFindDependencyMacro)\nfind_dependency(Threads)\n&/' \
    "$hb_config"
fi

# libogg's size probes read the compiled test program, which Emscripten's output does not carry
# in a readable form: the sizes of wasm32 are given instead.
build_cmake libogg libogg -DINSTALL_DOCS=OFF -DBUILD_TESTING=OFF -DINT16_SIZE=2 -DUINT16_SIZE=2 \
  -DU_INT16_SIZE=2 -DINT32_SIZE=4 -DUINT32_SIZE=4 -DU_INT32_SIZE=4 -DINT64_SIZE=8 -DSHORT_SIZE=2 \
  -DINT_SIZE=4 -DLONG_SIZE=4 -DLONG_LONG_SIZE=8
build_cmake libvorbis libvorbis -DINSTALL_DOCS=OFF -DBUILD_TESTING=OFF

build_cmake pugixml pugixml -DPUGIXML_BUILD_TESTS=OFF
build_cmake nlohmann_json nlohmann-json3 -DJSON_BuildTests=OFF -DJSON_Install=ON

# The same size probes in libzip (wasm32: 32-bit long and size_t, 64-bit off_t).
zip_sizes=()
for t in INT8_T:1 UINT8_T:1 INT16_T:2 UINT16_T:2 INT32_T:4 UINT32_T:4 INT64_T:8 UINT64_T:8 \
  SHORT:2 INT:4 LONG:4 LONG_LONG:8; do
  zip_sizes+=("-D${t%%:*}_LIBZIP=${t##*:}" "-DHAVE_${t%%:*}_LIBZIP=1")
done
build_cmake libzip libzip "${zip_sizes[@]}" -DSIZEOF_OFF_T=8 -DHAVE_SIZEOF_OFF_T=1 -DSIZEOF_SIZE_T=4 \
  -DHAVE_SIZEOF_SIZE_T=1 -D__INT8_LIBZIP= -D__INT16_LIBZIP= -D__INT32_LIBZIP= -D__INT64_LIBZIP= \
  -DENABLE_COMMONCRYPTO=OFF -DENABLE_GNUTLS=OFF -DENABLE_MBEDTLS=OFF \
  -DENABLE_OPENSSL=OFF -DENABLE_WINDOWS_CRYPTO=OFF -DENABLE_BZIP2=OFF -DENABLE_LZMA=OFF \
  -DENABLE_ZSTD=OFF -DBUILD_TOOLS=OFF -DBUILD_REGRESS=OFF -DBUILD_EXAMPLES=OFF -DBUILD_DOC=OFF

build_cmake sdl2 libsdl2 -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_PTHREADS=ON \
  -DSDL_STATIC_PIC=OFF

build_cmake sdl2_image libsdl2-image -DSDL2IMAGE_VENDORED=OFF -DSDL2IMAGE_SAMPLES=OFF \
  -DSDL2IMAGE_DEPS_SHARED=OFF -DSDL2IMAGE_PNG=ON -DSDL2IMAGE_PNG_SHARED=OFF -DSDL2IMAGE_BACKEND_STB=OFF -DSDL2IMAGE_JPG=OFF \
  -DSDL2IMAGE_TIF=OFF -DSDL2IMAGE_WEBP=OFF -DSDL2IMAGE_AVIF=OFF -DSDL2IMAGE_JXL=OFF \
  -DSDL2IMAGE_BMP=OFF -DSDL2IMAGE_GIF=OFF -DSDL2IMAGE_LBM=OFF -DSDL2IMAGE_PCX=OFF \
  -DSDL2IMAGE_PNM=OFF -DSDL2IMAGE_QOI=OFF -DSDL2IMAGE_SVG=OFF -DSDL2IMAGE_TGA=OFF \
  -DSDL2IMAGE_XCF=OFF -DSDL2IMAGE_XPM=OFF -DSDL2IMAGE_XV=OFF

build_cmake sdl2_ttf libsdl2-ttf -DSDL2TTF_VENDORED=OFF -DSDL2TTF_SAMPLES=OFF -DSDL2TTF_HARFBUZZ=ON

build_cmake sdl2_mixer libsdl2-mixer -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_SAMPLES=OFF \
  -DSDL2MIXER_DEPS_SHARED=OFF -DSDL2MIXER_VORBIS=VORBISFILE -DSDL2MIXER_VORBIS_VORBISFILE_SHARED=OFF -DSDL2MIXER_FLAC=OFF \
  -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MIDI=OFF -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_MP3=OFF \
  -DSDL2MIXER_WAVPACK=OFF -DSDL2MIXER_CMD=OFF

# SQLite: the source package is the canonical tree, whose amalgamation (one C file) is made by
# host tools (configured with the machine's own compiler, and tclsh); only that file is then
# compiled for the browser, without the write-ahead log (its shared-memory index has no place in
# a page: the rollback journal keeps the same all-or-nothing writes).
if [ ! -f "$deps/stamps/sqlite3" ]; then
  start=$SECONDS
  srcdir=$(fetch sqlite3)
  obj=$deps/obj/sqlite3
  log "building sqlite3 from $(basename "$srcdir")"
  rm -rf "$obj" && mkdir -p "$obj"
  (
    set -e
    cd "$obj"
    env -u CFLAGS -u CXXFLAGS "$srcdir/configure" --disable-tcl --disable-readline \
      --disable-load-extension >"$obj.log" 2>&1
    env -u CFLAGS -u CXXFLAGS make -j"$jobs" sqlite3.c >>"$obj.log" 2>&1
    emcc -O2 $CFLAGS -DSQLITE_OMIT_LOAD_EXTENSION -DSQLITE_THREADSAFE=1 -DSQLITE_OMIT_WAL -c sqlite3.c -o sqlite3.o \
      >>"$obj.log" 2>&1
    emar rcs libsqlite3.a sqlite3.o
    mkdir -p "$prefix/lib" "$prefix/include"
    install -m 644 libsqlite3.a "$prefix/lib/"
    install -m 644 sqlite3.h "$srcdir/src/sqlite3ext.h" "$prefix/include/"
  ) || { tail -n 40 "$obj.log" >&2; echo "web-deps: sqlite3 failed (log: $obj.log)" >&2; exit 1; }
  basename "$srcdir" >"$deps/stamps/sqlite3"
  log "sqlite3 done in $((SECONDS - start)) s"
fi

log "all libraries in $prefix"

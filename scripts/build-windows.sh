#!/usr/bin/env bash
# Cross-builds the Windows programs and tests with MinGW-w64 (x86_64, posix threads, static):
# installs the cross compiler, Wine and the source packages when they are missing, builds the
# libraries the programs link into a cache outside the clone (keyed by the packages' versions, so a
# machine pays for them once), merges them into a staging prefix, then configures and builds the
# `windows` preset into build/windows.
#
#   scripts/build-windows.sh              everything
#   scripts/build-windows.sh --deps-only  only the libraries and the staging prefix
#
# The cache lives in $Z5_WIN_CACHE, else /var/cache/z5pav-win when that is writable, else
# $XDG_CACHE_HOME/z5pav-win (~/.cache/z5pav-win). cmake/mingw-w64-x86_64.cmake finds the staging
# prefix by the same rule.
set -euo pipefail
shopt -s inherit_errexit
cd "$(dirname "$0")/.."
root=$PWD

deps_only=0
[ "${1:-}" = "--deps-only" ] && deps_only=1

TRIPLE=x86_64-w64-mingw32
JOBS=${Z5_WIN_JOBS:-$(nproc)}
# Raised when a recipe below changes, so that every library is built again.
RECIPE=r1

SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"

log() { printf '== %s\n' "$*" >&2; }

# --- tools --------------------------------------------------------------------------------------
PACKAGES=(
  g++-mingw-w64-x86-64-posix wine wine64 locales
  dpkg-dev bison autoconf automake libtool tcl
  googletest libbenchmark-dev libboost-locale1.74-dev libsqlite3-dev libsodium-dev libpq-dev
  libcli11-dev nlohmann-json3-dev libfmt-dev
)
missing=()
for p in "${PACKAGES[@]}"; do
  dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  log "installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends --no-upgrade -o DPkg::Lock::Timeout=300 \
    "${missing[@]}" >/dev/null
fi

# The source packages come from the archive the binary ones came from: a deb-src twin of each
# deb entry of the system's sources.
ensure_deb_src() {
  local list=/etc/apt/sources.list.d/z5pav-deb-src.sources
  [ -f "$list" ] && return 0
  log "adding the deb-src entries ($list)"
  local tmp
  tmp=$(mktemp)
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    awk 'BEGIN{RS=""; ORS="\n\n"} /(^|\n)Types:[^\n]*deb([ \n]|$)/ && /deb\.debian\.org/ {
           sub(/Types:[^\n]*/, "Types: deb-src"); print }' "$f" >>"$tmp"
  done
  if [ ! -s "$tmp" ] && [ -f /etc/apt/sources.list ]; then
    grep -E '^deb ' /etc/apt/sources.list | sed 's/^deb /deb-src /' >"$tmp.list"
    $SUDO install -m 0644 "$tmp.list" /etc/apt/sources.list.d/z5pav-deb-src.list
    rm -f "$tmp.list"
  fi
  [ -s "$tmp" ] && $SUDO install -m 0644 "$tmp" "$list"
  rm -f "$tmp"
  $SUDO apt-get update -qq
}

# --- cache and staging prefix --------------------------------------------------------------------
if [ -n "${Z5_WIN_CACHE:-}" ]; then
  cache=$Z5_WIN_CACHE
elif mkdir -p /var/cache/z5pav-win 2>/dev/null && [ -w /var/cache/z5pav-win ]; then
  cache=/var/cache/z5pav-win
else
  cache=${XDG_CACHE_HOME:-$HOME/.cache}/z5pav-win
fi
mkdir -p "$cache"
stage=$cache/stage
work=$cache/work
export PATH=$PATH:/usr/sbin

# The version a library is built from: the source version of the Linux package the Linux build
# links, so that both systems run the same library.
src_version() { dpkg-query -W -f='${source:Version}' "$1"; }

# Fetches source package $1 at version $2 into a fresh folder and prints the unpacked tree.
fetch_source() {
  local name=$1 version=$2 dir=$work/$1
  ensure_deb_src
  rm -rf "$dir"
  mkdir -p "$dir"
  cd "$dir"
  if ! apt-get source -qq --only-source "$name=$version" >/dev/null 2>&1; then
    log "$name $version is no longer in the archive; taking its current version"
    apt-get source -qq --only-source "$name" >/dev/null
  fi
  cd "$root"
  find "$dir" -mindepth 1 -maxdepth 1 -type d | head -n 1
}

build_googletest() {
  local out=$1 b=$work/googletest
  rm -rf "$b"
  cmake -S /usr/src/googletest -B "$b" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" -DZ5_WIN_STAGING="$out" \
    -DCMAKE_INSTALL_PREFIX="$out" >/dev/null
  cmake --build "$b" -j "$JOBS" >/dev/null
  cmake --install "$b" >/dev/null
}

build_benchmark() {
  local out=$1 src b=$work/benchmark-build
  src=$(fetch_source benchmark "$2")
  # The tarball has no git history: GIT_VERSION 0.0.0 makes the library take the project's version.
  cmake -S "$src" -B "$b" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" -DZ5_WIN_STAGING="$out" \
    -DCMAKE_INSTALL_PREFIX="$out" -DBENCHMARK_ENABLE_TESTING=OFF \
    -DBENCHMARK_ENABLE_GTEST_TESTS=OFF -DBENCHMARK_ENABLE_WERROR=OFF \
    -DGIT_VERSION=0.0.0 >/dev/null
  cmake --build "$b" -j "$JOBS" >/dev/null
  cmake --install "$b" >/dev/null
}

build_sqlite() {
  local out=$1 src
  src=$(fetch_source sqlite3 "$2")
  # The amalgamation is generated on the host (it needs tclsh), then compiled by MinGW.
  (cd "$src" && ./configure --disable-tcl >/dev/null && make -j "$JOBS" sqlite3.c >/dev/null)
  mkdir -p "$out/include" "$out/lib"
  $TRIPLE-gcc-posix -O2 -DSQLITE_THREADSAFE=1 -DSQLITE_ENABLE_FTS5 -DSQLITE_ENABLE_JSON1 \
    -c "$src/sqlite3.c" -o "$work/sqlite3.o"
  $TRIPLE-ar rcs "$out/lib/libsqlite3.a" "$work/sqlite3.o"
  cp "$src/sqlite3.h" "$src/sqlite3ext.h" "$out/include/"
}

build_libsodium() {
  local out=$1 src
  src=$(fetch_source libsodium "$2")
  (cd "$src" && ./autogen.sh -s >/dev/null 2>&1 &&
    ./configure -q --host=$TRIPLE --prefix="$out" --disable-shared --enable-static \
      CC=$TRIPLE-gcc-posix >/dev/null &&
    make -j "$JOBS" >/dev/null && make install >/dev/null)
}

build_libpq() {
  local out=$1 src
  src=$(fetch_source postgresql-15 "$2")
  # libpq is a DLL shipped beside the programs; libgcc goes into it so that it needs no other DLL.
  (cd "$src" && ./configure -q --host=$TRIPLE --prefix="$out" --without-readline --without-zlib \
      --without-icu --without-openssl CC=$TRIPLE-gcc-posix LDFLAGS=-static-libgcc >/dev/null &&
    make -C src/include install >/dev/null &&
    make -C src/interfaces/libpq -j "$JOBS" >/dev/null &&
    make -C src/interfaces/libpq install >/dev/null)
  # libpq.a is the DLL's import library; the .dll.a name says so to the linker and to CMake.
  mv "$out/lib/libpq.a" "$out/lib/libpq.dll.a"
  rm -f "$out/lib/libpq.dll"
}

build_boost_locale() {
  local out=$1 src
  src=$(fetch_source boost1.74 "$2")
  # Debian removes the generated parser of the build engine; bison makes it again.
  (cd "$src/tools/build/src/engine" && bison -y -d -o jamgram.cpp jamgram.y >/dev/null 2>&1)
  cat >"$src/user-config.jam" <<EOF
using gcc : mingw : $TRIPLE-g++-posix ;
EOF
  (cd "$src" && ./bootstrap.sh >/dev/null &&
    ./b2 -q -j "$JOBS" --user-config=user-config.jam toolset=gcc-mingw target-os=windows \
      address-model=64 threadapi=win32 --with-locale boost.locale.icu=off boost.locale.iconv=off \
      link=static runtime-link=static variant=release --layout=system --prefix="$out" \
      install >/dev/null)
}

# Builds library $1 (source version $2) with build_$3 unless the cache has it; prints its folder.
cached() {
  local name=$1 version=$2 recipe=$3 out
  out=$cache/$name-$version-$RECIPE
  if [ ! -f "$out/.done" ]; then
    log "building $name $version into $out" >&2
    local t0=$SECONDS
    rm -rf "$out"
    mkdir -p "$out"
    "build_$recipe" "$out" "$version" >&2
    touch "$out/.done"
    log "$name built in $((SECONDS - t0)) s" >&2
    rm -rf "$work"
  fi
  echo "$out"
}

t_deps=$SECONDS
libs=()
libs+=("$(cached googletest "$(dpkg-query -W -f='${Version}' googletest)" googletest)")
libs+=("$(cached benchmark "$(src_version libbenchmark-dev)" benchmark)")
libs+=("$(cached sqlite3 "$(src_version libsqlite3-dev)" sqlite)")
libs+=("$(cached libsodium "$(src_version libsodium-dev)" libsodium)")
libs+=("$(cached boost-locale "$(src_version libboost-locale1.74-dev)" boost_locale)")
libs+=("$(cached libpq "$(src_version libpq-dev)" libpq)")
rm -rf "$work"

# The staging prefix: links into each library's folder, the header-only libraries linked from
# their Debian folders with their CMake package files, the pkg-config files pointed at the prefix.
# Links $1's entries into folder $2: a folder that two libraries share is merged level by level.
merge_into() {
  local entry name
  for entry in "$1"/*; do
    [ -e "$entry" ] || continue
    name=${entry##*/}
    if [ -d "$2/$name" ] && [ ! -L "$2/$name" ] && [ -d "$entry" ]; then
      merge_into "$entry" "$2/$name"
    elif [ -L "$2/$name" ] && [ -d "$entry" ]; then
      # A folder linked from an earlier library becomes a merged one.
      local first
      first=$(readlink "$2/$name")
      rm "$2/$name"
      mkdir "$2/$name"
      merge_into "$first" "$2/$name"
      merge_into "$entry" "$2/$name"
    elif [ ! -e "$2/$name" ]; then
      ln -s "$entry" "$2/$name"
    fi
  done
}
rm -rf "$stage"
mkdir -p "$stage/lib/pkgconfig" "$stage/share/cmake"
for lib in "${libs[@]}"; do
  merge_into "$lib" "$stage"
done
for pc in "$stage"/lib/pkgconfig/*.pc; do
  [ -e "$pc" ] || continue
  sed "s|^prefix=.*|prefix=$stage|" "$(readlink -f "$pc")" >"$pc.tmp" && mv "$pc.tmp" "$pc"
done
ln -s /usr/include/nlohmann "$stage/include/nlohmann"
ln -s /usr/include/CLI "$stage/include/CLI"
ln -s /usr/include/fmt "$stage/include/fmt"
cp -r /usr/share/cmake/nlohmann_json /usr/share/cmake/CLI11 "$stage/share/cmake/"
log "libraries ready in $((SECONDS - t_deps)) s (staging prefix $stage)"
[ "$deps_only" -eq 1 ] && exit 0

# --- the programs --------------------------------------------------------------------------------
t_build=$SECONDS
export Z5_WIN_STAGING=$stage
cmake --preset windows >/dev/null
cmake --build --preset windows -j "$JOBS"
log "Windows build in $((SECONDS - t_build)) s"

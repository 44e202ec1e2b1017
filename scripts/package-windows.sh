#!/usr/bin/env bash
# Makes the Windows release: z5pavinstall-<version>-win64.zip with the two programs, libpq.dll
# beside them, the compiled catalogs under locale\, the README and the docs, all in one folder
# named like the zip. Builds what it needs with the `windows` preset first.
#
#   scripts/package-windows.sh [OUTPUT_FOLDER]     default: build/windows/dist
set -euo pipefail
shopt -s inherit_errexit
cd "$(dirname "$0")/.."
root=$PWD
out=${1:-$root/build/windows/dist}
mkdir -p "$out"
out=$(cd "$out" && pwd)

version=$(sed -n 's/^project(z5pavinstall VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
[ -n "$version" ] || { echo "package-windows.sh: no version in CMakeLists.txt" >&2; exit 1; }
name=z5pavinstall-$version-win64

# The programs, the DLL and the catalogs; the libraries come from the cache as for any build.
if [ ! -f build/windows/build.ninja ]; then
  scripts/build-windows.sh --deps-only
  cmake --preset windows >/dev/null
fi
cmake --build --preset windows -j "${Z5_WIN_JOBS:-2}" --target z5pavinstall z5machine z5_catalogs \
  z5_libpq_dll

bin=build/windows/bin
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
dir=$stage/$name
mkdir -p "$dir/docs"
cp "$bin/z5pavinstall.exe" "$bin/z5machine.exe" "$bin/libpq.dll" "$dir/"
(cd "$bin" && find locale -name '*.mo' -print0 | xargs -0 -I{} cp --parents {} "$dir/")
cp README.md "$dir/"
cp docs/*.md docs/*.json "$dir/docs/"
# The release is for Windows: the stripped programs, with text files in its line ends.
x86_64-w64-mingw32-strip "$dir"/*.exe
rm -f "$out/$name.zip"
(cd "$stage" && zip -qr -l "$out/$name.zip" "$name" -i '*.md' '*.json' &&
  zip -qr "$out/$name.zip" "$name" -x '*.md' '*.json')
# A zip without one of its parts is no release.
listing=$(unzip -Z1 "$out/$name.zip")
for part in z5pavinstall.exe z5machine.exe libpq.dll README.md docs/administrator-guide.md \
  locale/en/LC_MESSAGES/Z5Design.mo locale/zh_TW/LC_MESSAGES/Z5Design.mo; do
  grep -qx "$name/$part" <<<"$listing" || { echo "package-windows.sh: $part is missing" >&2; exit 1; }
done
echo "$out/$name.zip"

# The release at work: unzipped into a Wine prefix of its own, its programs set the demo product up
# and install the demo package (Z5_PACKAGE_TEST=0 leaves this out).
if [ "${Z5_PACKAGE_TEST:-1}" != 0 ]; then
  sh tests/driver/win32/release_zip_e2e.sh "$root/build/windows/wine-release" "$out/$name.zip" \
    "$root" >&2
fi

#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: under the default preset, then under
# AddressSanitizer and UndefinedBehaviorSanitizer, then the Windows build under Wine. Exits
# non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")"

./scripts/install-deps.sh

# Compiles go through ccache: its cache lives outside the clone (~/.cache/ccache), so a later run on
# the same machine, in any clone, rebuilds only what changed.
if command -v ccache >/dev/null; then
  export CMAKE_CXX_COMPILER_LAUNCHER=ccache CMAKE_C_COMPILER_LAUNCHER=ccache
  export CCACHE_BASEDIR=$PWD CCACHE_NOHASHDIR=1
fi

echo "== clang-format check"
files=$(git ls-files '*.cpp' '*.h' 2>/dev/null || true)
if [ -n "$files" ]; then
  # shellcheck disable=SC2086
  clang-format --dry-run --Werror $files
fi

for preset in default asan; do
  echo "== build ($preset)"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$(nproc)"
  echo "== tests ($preset)"
  # The account-set tests also run against a throw-away PostgreSQL server.
  ./scripts/with-postgres.sh ctest --preset "$preset"
done

# Each libFuzzer target for a bounded time; new inputs go to a throw-away folder, the seeds in
# fuzz/corpus/<target> stay as they are. scripts/fuzz-long.sh runs them far longer.
echo "== fuzz (build)"
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$(nproc)"
fuzz_dir=$(mktemp -d)
trap 'rm -rf "$fuzz_dir"' EXIT
for spec in profile_parser_fuzz:profile:20 reg_import_fuzz:reg:15 list_entry_fuzz:list:15; do
  IFS=: read -r target dict seconds <<<"$spec"
  echo "== fuzz ($target, $seconds s)"
  mkdir "$fuzz_dir/$target"
  if ! "build/fuzz/bin/$target" -max_total_time="$seconds" -dict="fuzz/$dict.dict" \
      "$fuzz_dir/$target" "fuzz/corpus/$target" >"$fuzz_dir/$target.log" 2>&1; then
    tail -n 60 "$fuzz_dir/$target.log"
    exit 1
  fi
  tail -n 1 "$fuzz_dir/$target.log"
done

# The Windows build: cross-built with MinGW-w64 (the libraries it links are built once into a
# cache outside the clone), its tests run under Wine.
echo "== build (windows)"
./scripts/build-windows.sh
echo "== tests (windows, under Wine)"
./scripts/with-postgres.sh ./scripts/ctest-windows.sh

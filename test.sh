#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: under the default preset, then under
# AddressSanitizer and UndefinedBehaviorSanitizer. Exits non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")"

./scripts/install-deps.sh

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

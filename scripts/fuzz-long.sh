#!/usr/bin/env bash
# Runs every libFuzzer target (built by the "fuzz" preset: AddressSanitizer, UndefinedBehavior-
# Sanitizer and LeakSanitizer on) to at least RUNS inputs each, one after the other, and prints
# one line of figures per target: inputs run, seconds, inputs per second, coverage and corpus.
# Exits non-zero at the first crash, hang (an input slower than 10 s), leak or sanitizer report;
# the reproducer then stays in the work folder, whose name is printed.
#
#   scripts/fuzz-long.sh [RUNS] [TARGET...]     RUNS defaults to 10000000; targets to all three
#
# New inputs go to the work folder; the seeds in fuzz/corpus/<target> stay as they are.
set -euo pipefail
cd "$(dirname "$0")/.."

runs=${1:-10000000}
shift || true
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(profile_parser_fuzz reg_import_fuzz list_entry_fuzz)

declare -A dict=([profile_parser_fuzz]=profile [reg_import_fuzz]=reg [list_entry_fuzz]=list)

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$(nproc)" >/dev/null

work=$(mktemp -d "${TMPDIR:-/tmp}/z5-fuzz-long.XXXXXX")
echo "work folder: $work"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
for target in "${targets[@]}"; do
  mkdir -p "$work/$target/corpus"
  start=$(date +%s)
  if ! "build/fuzz/bin/$target" -runs="$runs" -timeout=10 -dict="fuzz/${dict[$target]}.dict" \
      -artifact_prefix="$work/$target/" -print_final_stats=1 \
      "$work/$target/corpus" "fuzz/corpus/$target" >"$work/$target/log" 2>&1; then
    tail -n 60 "$work/$target/log"
    echo "$target: FAILED (see $work/$target)"
    exit 1
  fi
  seconds=$(( $(date +%s) - start ))
  done_runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/$target/log")
  cov=$(grep -o 'cov: [0-9]*' "$work/$target/log" | tail -n 1)
  corpus=$(ls "$work/$target/corpus" | wc -l)
  echo "$target: $done_runs inputs in $seconds s ($(( done_runs / (seconds > 0 ? seconds : 1) ))/s)," \
    "$cov, $corpus new inputs kept, no crash, hang, leak or sanitizer report"
done
rm -rf "$work"

#!/usr/bin/env bash
# Runs every libFuzzer target (built by the "fuzz" preset: AddressSanitizer, UndefinedBehavior-
# Sanitizer and LeakSanitizer on) to at least RUNS inputs each, one after the other, and prints
# the figures of each target: inputs run, seconds, inputs per second (of the wall clock and of the
# processor time the run had, which tells the target's speed apart from the machine's load),
# coverage, corpus and libFuzzer's final statistics.
# Exits non-zero at the first crash, hang (an input slower than FUZZ_TIMEOUT seconds), leak or
# sanitizer report; the reproducer then stays in the work folder, whose name is printed.
#
#   scripts/fuzz-long.sh [RUNS] [TARGET...]     RUNS defaults to 10000000; targets to all three
#
# FUZZ_SECONDS=N stops each target after N seconds if it has not reached RUNS by then (the
# figures then say so); FUZZ_KEEP=1 keeps the work folder (logs and new inputs) at the end.
# FUZZ_TIMEOUT=N counts an input slower than N seconds of the wall clock as a hang (10 by default;
# a run under `nice -n 19` on a busy machine gets a sliver of a core and needs more, say 60).
# New inputs go to the work folder; the seeds in fuzz/corpus/<target> stay as they are.
#
# FUZZ_WORK=DIR works in DIR (made when missing) instead of a new temporary folder, and keeps it.
# A later run with the same DIR goes on from the inputs that the earlier ones kept, and counts RUNS
# over all of them: DIR/<target>/sittings has a line per run ("inputs seconds started-at"), a
# target whose sittings reach RUNS is not run again, and the figures say this run's inputs and
# those of all sittings (one run per target and folder at a time). That splits a long run over
# several sittings of a shared machine, e.g.
#   FUZZ_WORK=/var/cache/z5pav-fuzz FUZZ_SECONDS=7200 scripts/fuzz-long.sh 10000000 reg_import_fuzz
set -euo pipefail
cd "$(dirname "$0")/.."

runs=${1:-10000000}
shift || true
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(profile_parser_fuzz reg_import_fuzz list_entry_fuzz)

declare -A dict=([profile_parser_fuzz]=profile [reg_import_fuzz]=reg [list_entry_fuzz]=list)

# Runs of other targets may start at the same moment: one builds while the others wait (two
# builds in one folder at once break ninja's files).
mkdir -p build
(
  flock 9
  cmake --preset fuzz >/dev/null
  cmake --build --preset fuzz -j "$(nproc)" >/dev/null
) 9>build/.fuzz-long.lock

if [ -n "${FUZZ_WORK:-}" ]; then
  work=$FUZZ_WORK
  mkdir -p "$work"
else
  work=$(mktemp -d "${TMPDIR:-/tmp}/z5-fuzz-long.XXXXXX")
fi
echo "work folder: $work"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
limit=()
[ -z "${FUZZ_SECONDS:-}" ] || limit=(-max_total_time="$FUZZ_SECONDS")
# The processor seconds (user and system) that this shell's children have used so far. `times`
# runs in this shell itself (a command substitution would ask a fresh subshell).
child_cpu() {
  times >"$work/$target/times"
  awk 'NR == 2 { split($1, u, /m|s/); split($2, s, /m|s/);
    printf "%d\n", u[1] * 60 + u[2] + s[1] * 60 + s[2] }' "$work/$target/times"
}
for target in "${targets[@]}"; do
  mkdir -p "$work/$target/corpus"
  sittings="$work/$target/sittings"
  touch "$sittings"
  before=$(awk '{ n += $1 } END { print n + 0 }' "$sittings")
  sitting=$(( $(wc -l <"$sittings") + 1 ))
  if [ "$before" -ge "$runs" ]; then
    echo "$target: $before inputs over $(( sitting - 1 )) sittings already, at least $runs"
    continue
  fi
  # The logs of earlier sittings stay beside this one's.
  [ ! -f "$work/$target/log" ] || mv "$work/$target/log" "$work/$target/log.$(( sitting - 1 ))"
  start=$(date +%s)
  started_at=$(date -u +%FT%TZ)
  child_cpu >"$work/$target/cpu"
  cpu_start=$(cat "$work/$target/cpu")
  echo "$target: started $(date -u '+%F %T') UTC, load $(cut -d ' ' -f 1-3 /proc/loadavg)"
  if ! "build/fuzz/bin/$target" -runs="$(( runs - before ))" "${limit[@]}" \
      -timeout="${FUZZ_TIMEOUT:-10}" -dict="fuzz/${dict[$target]}.dict" \
      -artifact_prefix="$work/$target/" -print_final_stats=1 \
      "$work/$target/corpus" "fuzz/corpus/$target" >"$work/$target/log" 2>&1; then
    tail -n 60 "$work/$target/log"
    echo "$target: FAILED (see $work/$target)"
    exit 1
  fi
  seconds=$(( $(date +%s) - start ))
  child_cpu >"$work/$target/cpu"
  cpu=$(( $(cat "$work/$target/cpu") - cpu_start ))
  done_runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/$target/log")
  cov=$(grep -o 'cov: [0-9]*' "$work/$target/log" | tail -n 1)
  corpus=$(ls "$work/$target/corpus" | wc -l)
  echo "$done_runs $seconds $started_at" >>"$sittings"
  total=$(( before + done_runs ))
  reached="no crash, hang, leak or sanitizer report"
  [ "$total" -ge "$runs" ] || reached="stopped at the time limit short of $runs inputs; $reached"
  [ "$sitting" -eq 1 ] ||
    reached="sitting $sitting: $total inputs over all sittings ($before before); $reached"
  echo "$target: $done_runs inputs in $seconds s ($(( done_runs / (seconds > 0 ? seconds : 1) ))/s;" \
    "$cpu processor seconds, $(( done_runs / (cpu > 0 ? cpu : 1) ))/s of processor time)," \
    "$cov, $corpus new inputs kept, $reached; load $(cut -d ' ' -f 1-3 /proc/loadavg)"
  grep '^stat::' "$work/$target/log" | sed "s/^/  $target /"
done
[ -n "${FUZZ_KEEP:-}${FUZZ_WORK:-}" ] || rm -rf "$work"

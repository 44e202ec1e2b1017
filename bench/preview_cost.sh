#!/usr/bin/env bash
# The cost of a change preview against the install itself, on a demo machine that holds 10,000
# more files (goal: the preview of the demo package costs at most 3 times its install).
#
#   bench/preview_cost.sh [BIN_DIR] [RUNS] [OTHER_BIN_DIR]
#
# BIN_DIR holds z5machine and z5pavinstall (default build/default/bin); each side runs RUNS times
# (default 5) and the median counts. Every install runs on a fresh copy of the prepared machine,
# made outside the timing; the preview runs on the prepared machine itself, which it never changes.
# With OTHER_BIN_DIR (another build, say the one before a change), each round also previews with
# its z5machine, right after the first, so that both see the same load. Everything lies in a
# folder of $TMPDIR: TMPDIR=/dev/shm measures in memory.
set -euo pipefail
cd "$(dirname "$0")/.."
BIN=${1:-build/default/bin}
RUNS=${2:-5}
OTHER=${3:-}
WORK=$(mktemp -d)
trap 'chmod -R u+w "$WORK" 2>/dev/null; rm -rf "$WORK"' EXIT

"$BIN/z5machine" init "$WORK/machine" --demo >/dev/null
# 10,000 files of the installed product: 100 folders of 100 files.
for d in $(seq -w 1 100); do
  mkdir -p "$WORK/machine/drive_c/Z5/CLIENT/DATA/D$d"
  for f in $(seq -w 1 100); do printf 'data %s %s\r\n' "$d" "$f" >"$WORK/machine/drive_c/Z5/CLIENT/DATA/D$d/F$f.DAT"; done
done
cp -r examples/demo-package "$WORK/demo"
ln -s "$(cd "$BIN" && pwd)/z5pavinstall" "$WORK/demo/Z5PAVInstall"
mkdir -p "$WORK/tmp"

now() { date +%s.%N; }
median() { sort -g | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }

install_times=()
preview_times=()
other_times=()
for i in $(seq 1 "$RUNS"); do
  rm -rf "$WORK/run" && cp -a "$WORK/machine" "$WORK/run"
  t0=$(now)
  Z5_MACHINE="$WORK/run" Z5_UI=silent "$WORK/demo/Z5PAVInstall" >/dev/null 2>&1 || true
  t1=$(now)
  install_times+=("$(awk "BEGIN {print $t1 - $t0}")")
  t0=$(now)
  Z5_MACHINE="$WORK/machine" TMPDIR="$WORK/tmp" "$BIN/z5machine" preview "$WORK/demo/Z5PAVINSTALL.LST" >/dev/null 2>&1 || true
  t1=$(now)
  preview_times+=("$(awk "BEGIN {print $t1 - $t0}")")
  if [ -n "$OTHER" ]; then
    t0=$(now)
    Z5_MACHINE="$WORK/machine" TMPDIR="$WORK/tmp" "$OTHER/z5machine" preview "$WORK/demo/Z5PAVINSTALL.LST" >/dev/null 2>&1 || true
    t1=$(now)
    other_times+=("$(awk "BEGIN {print $t1 - $t0}")")
  fi
done
install=$(printf '%s\n' "${install_times[@]}" | median)
preview=$(printf '%s\n' "${preview_times[@]}" | median)
ratio=$(awk "BEGIN {printf \"%.2f\", $preview / $install}")
echo "machine: demo + 10000 files; runs: $RUNS (medians)"
echo "install: ${install}s  preview: ${preview}s  preview/install: ${ratio} (goal: at most 3)"
if [ -n "$OTHER" ]; then
  other=$(printf '%s\n' "${other_times[@]}" | median)
  echo "preview of $OTHER: ${other}s  preview/install: $(awk "BEGIN {printf \"%.2f\", $other / $install}")"
fi

#!/usr/bin/env bash
# What a .reg import costs as its file grows: `z5machine reg import` (parse, apply to the hive,
# write the hive) of generated REGEDIT4 files of 4 KB, 40 KB and 400 KB in five shapes, each into a
# fresh machine, the best of three runs. A cost that is linear in the file's size shows a ratio near
# 10 from one size to the next; a cost that grows with the square, near 100.
#
#   bench/reg_import_bench.sh                   # all shapes, 4 KB to 400 KB
#   SIZES="4096 40960" SHAPES=values bench/reg_import_bench.sh
#   BIN=build/bench/bin bench/reg_import_bench.sh
#
# Shapes: keys (one key a section, one value each), values (one key, thousands of values),
# deletes (values made, then deleted in the order made), deep (a key 400 levels deep holding
# thousands of values), hexlines (one hex value continued over thousands of lines).
set -euo pipefail
cd "$(dirname "$0")/.."
BIN=${BIN:-$(pwd)/build/default/bin}
SIZES=${SIZES:-4096 40960 409600}
SHAPES=${SHAPES:-keys values deletes deep hexlines}
[ -x "$BIN/z5machine" ] || { echo "no $BIN/z5machine: build first" >&2; exit 2; }
work=$(mktemp -d "${TMPDIR:-/tmp}/z5regbench-XXXXXX")
trap 'rm -rf "$work"' EXIT

# Writes a .reg file of shape $1 and about $2 bytes to $3.
make_file() {
  python3 - "$1" "$2" "$3" <<'EOF'
import sys
shape, size, path = sys.argv[1], int(sys.argv[2]), sys.argv[3]
out = ["REGEDIT4", ""]
n = 0
def used():
    return sum(len(l) + 2 for l in out)
if shape == "keys":
    while used() < size:
        out += ["[HKEY_LOCAL_MACHINE\\SOFTWARE\\K%d]" % n, '"v"="x"']; n += 1
elif shape in ("values", "deletes", "deep"):
    key = "HKEY_LOCAL_MACHINE" + ("\\a" * 400 if shape == "deep" else "\\SOFTWARE\\K")
    out.append("[%s]" % key)
    limit = size // 2 if shape == "deletes" else size
    while used() < limit:
        out.append('"%d"="x"' % n); n += 1
    if shape == "deletes":
        out += ['"%d"=-' % i for i in range(n)]
elif shape == "hexlines":
    out += ["[HKEY_LOCAL_MACHINE\\SOFTWARE\\K]", '"v"=hex:00,\\']
    while used() < size:
        out.append("  01,02,03,04,05,06,07,08,09,0a,0b,0c,0d,0e,0f,10,11,12,13,14,15,16,17,18,\\")
    out.append("  ff")
else:
    sys.exit("unknown shape " + shape)
with open(path, "w", newline="\r\n") as f:
    f.write("\n".join(out) + "\n")
EOF
}

printf '%-9s %9s %10s %7s\n' shape bytes import_ms ratio
for shape in $SHAPES; do
  previous=
  for size in $SIZES; do
    make_file "$shape" "$size" "$work/in.reg"
    best=
    for run in 1 2 3; do
      rm -rf "$work/machine"
      "$BIN/z5machine" init "$work/machine" >/dev/null
      t0=$(date +%s%N)
      Z5_MACHINE=$work/machine "$BIN/z5machine" reg import "$work/in.reg" >/dev/null
      t1=$(date +%s%N)
      ms=$(echo "($t1 - $t0) / 1000000" | bc -l)
      if [ -z "$best" ] || [ "$(echo "$ms < $best" | bc -l)" = 1 ]; then best=$ms; fi
    done
    ratio=-
    if [ -n "$previous" ]; then ratio=$(printf '%.1f' "$(echo "$best / $previous" | bc -l)"); fi
    printf '%-9s %9d %10.1f %7s\n' "$shape" "$(stat -c %s "$work/in.reg")" "$best" "$ratio"
    previous=$best
  done
done

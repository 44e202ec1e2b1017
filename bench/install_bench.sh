#!/usr/bin/env bash
# End-to-end speed and memory of the installer: a package of N plain 1 KB files, all going into one
# target folder (File 1 to File N, SetupType=FILE, OverWrite=1), installed on a fresh demo machine,
# on disk and in memory (tmpfs). Beside each run it measures the floor on the same file system in
# the same moment: `cp -r` of the same files twice (the knowledge-base copy and the target) followed
# by one `sync`. It prints wall time, CPU, peak memory, the time per entry and the ratio to the floor,
# and the load average at the start of each run (the machine is shared: figures vary with it).
#
#   bench/install_bench.sh                      # 1000 4000 16000 entries, disk and memory
#   SIZES="1000 100000" PLACES=disk bench/install_bench.sh
#   BIN=build/bench/bin bench/install_bench.sh  # the binaries to measure (default: build/default/bin)
#   TIME_V=1 ...                                # also the whole /usr/bin/time -v report (stderr)
#   WRAP="heaptrack -o /tmp/run" ...            # the installer run under this command (a profiler)
#
# Disk is a folder under $BENCH_DISK (default /var/tmp), memory one under $BENCH_MEM (default
# /dev/shm). Both are removed at the end.
#
# STRACE=1 (for example STRACE=1 SIZES=500 PLACES=memory) runs the installer under strace -f -c and
# prints the system calls per entry; the times of such a run are strace's.
set -euo pipefail
cd "$(dirname "$0")/.."
BIN=${BIN:-$(pwd)/build/default/bin}
SIZES=${SIZES:-1000 4000 16000}
PLACES=${PLACES:-disk memory}
BENCH_DISK=${BENCH_DISK:-/var/tmp}
BENCH_MEM=${BENCH_MEM:-/dev/shm}
for tool in z5pavinstall z5machine; do
  [ -x "$BIN/$tool" ] || { echo "no $BIN/$tool: build first (cmake --build --preset default)" >&2; exit 2; }
done

# Writes a package of $2 entries into folder $1.
make_package() {
  local pkg=$1 n=$2
  mkdir -p "$pkg/FILES"
  python3 - "$pkg" "$n" <<'EOF'
import os, sys
pkg, n = sys.argv[1], int(sys.argv[2])
block = (b"0123456789abcdef" * 64)  # 1 KB
for i in range(1, n + 1):
    with open(os.path.join(pkg, "FILES", "F%d.DAT" % i), "wb") as f:
        f.write(block)
with open(os.path.join(pkg, "Z5PAVINSTALL.LST"), "w", newline="\r\n") as f:
    f.write("[Common]\nVersion=QRA_5.0\nPackName=PERFPACK\n\n[Files]\n")
    for i in range(1, n + 1):
        f.write("File %d=ENTRY%d\n" % (i, i))
    for i in range(1, n + 1):
        f.write("\n[ENTRY%d]\nSetupType=FILE\nSourcePath=%%APP%%\\FILES\\\nSourceName=F%d.DAT\n"
                "TargetPath=%%VXMIDDLEWARE%%\\PERF\\\nOverWrite=1\n" % (i, i))
EOF
  ln -s "$BIN/z5pavinstall" "$pkg/Z5PAVInstall"
}

# Seconds since the epoch with nanoseconds.
now() { date +%s.%N; }

printf '%-7s %8s %9s %9s %9s %8s %9s %9s %7s %5s\n' where entries wall_s user_s sys_s peak_MB us/entry floor_s ratio load
for place in $PLACES; do
  case $place in
    disk) base=$BENCH_DISK ;;
    memory) base=$BENCH_MEM ;;
    *) echo "unknown place $place" >&2; exit 2 ;;
  esac
  for n in $SIZES; do
    work=$(mktemp -d "$base/z5bench-测试-XXXXXX")
    trap 'rm -rf "$work"' EXIT
    export Z5_MACHINE=$work/machine
    "$BIN/z5machine" init "$Z5_MACHINE" --demo >/dev/null
    mkdir -p "$Z5_MACHINE/drive_c/Z5/MIDDLEWARE/PERF"
    make_package "$work/pkg" "$n"
    sync
    # The floor: the same files copied twice, then one sync.
    t0=$(now)
    cp -r "$work/pkg/FILES" "$work/floor1"
    cp -r "$work/pkg/FILES" "$work/floor2"
    sync
    t1=$(now)
    floor=$(echo "$t1 - $t0" | bc -l)
    load=$(cut -d' ' -f1 /proc/loadavg)
    status=0
    if [ -n "${STRACE:-}" ]; then WRAP="strace -f -c -o $work/strace"; fi
    /usr/bin/time -v -o "$work/time" env Z5_UI=silent Z5_ANSWER=no \
      ${WRAP:-} "$work/pkg/Z5PAVInstall" </dev/null >/dev/null 2>&1 || status=$?
    read -r wall user sys peak < <(awk -F': ' '
      /Elapsed \(wall clock\)/ { n = split($2, t, ":"); w = 0; for (i = 1; i <= n; i++) w = w * 60 + t[i] }
      /User time/ { u = $2 } /System time/ { s = $2 } /Maximum resident/ { m = $2 }
      END { print w, u, s, m }' "$work/time")
    if [ -n "${TIME_V:-}" ]; then sed "s/^\t/  /" "$work/time" >&2; fi
    installed=$(find "$Z5_MACHINE/drive_c/Z5/MIDDLEWARE/PERF" -type f | wc -l)
    if [ "$status" != 0 ] || [ "$installed" != "$n" ]; then
      echo "run of $n entries in $place ended with status $status and $installed files" >&2
      exit 1
    fi
    printf '%-7s %8d %9.2f %9.2f %9.2f %8.1f %9.0f %9.2f %7.1f %5s\n' "$place" "$n" "$wall" "$user" \
      "$sys" "$(echo "$peak / 1024" | bc -l)" "$(echo "$wall * 1000000 / $n" | bc -l)" "$floor" \
      "$(echo "$wall / $floor" | bc -l)" "$load"
    if [ -n "${STRACE:-}" ]; then
      echo "system calls per entry ($n entries, $place), the most frequent first:" >&2
      awk -v n="$n" '$1 ~ /^[0-9.]+$/ && NF >= 5 { calls = $4; name = $NF
          printf "  %-18s %8.2f\n", name, calls / n }' "$work/strace" | sort -k2 -rn | head -20 >&2
    fi
    rm -rf "$work"
    trap - EXIT
  done
done

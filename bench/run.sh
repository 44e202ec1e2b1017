#!/usr/bin/env bash
# Builds the benchmarks (Release, the "bench" preset) and runs them. Arguments go to the
# benchmark program, for example --benchmark_filter=Read.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset bench >/dev/null
cmake --build --preset bench -j 2
build/bench/bin/profile_bench "$@"

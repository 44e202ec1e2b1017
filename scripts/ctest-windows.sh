#!/usr/bin/env bash
# Runs the Windows tests under Wine: `ctest --preset windows` with the arguments given, while one
# wineserver stays up for the whole run (a test then starts in hundredths of a second instead of
# seconds); the wineserver and what still runs in the prefix end with the run.
set -euo pipefail
cd "$(dirname "$0")/.."
state=$PWD/build/windows/wine
# Creates the prefix and the locale on first use, with the environment of every test.
cmake/wine-run.sh "$state" /nonexistent cmd /c exit 0
export WINEPREFIX=$state/prefix
wineserver -p
trap 'wineserver -k 2>/dev/null || true' EXIT
ctest --preset windows "$@"

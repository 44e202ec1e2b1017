#!/usr/bin/env bash
# Runs the Windows tests under Wine: `ctest --preset windows` with the arguments given, while one
# wineserver stays up for the whole run (a test then starts in hundredths of a second instead of
# seconds); the wineserver and what still runs in the prefix end with the run.
set -euo pipefail
cd "$(dirname "$0")/.."
state=$PWD/build/windows/wine
run() { cmake/wine-run.sh "$state" /nonexistent "$@" </dev/null >/dev/null 2>&1; }
# Creates the prefix and the locale on first use.
run cmd /c exit 0
export WINEPREFIX=$state/prefix
# The set-up run's wineserver (or one left by an earlier run) goes first; a persistent one follows.
wineserver -k 2>/dev/null || true
for _ in 1 2 3 4 5; do
  wineserver -p && break
  sleep 1
done
trap 'wineserver -k 2>/dev/null || true' EXIT
# Wine's own services start with the first program and stay as long as the wineserver: they must
# not hold ctest's output pipes open, so they start here, on /dev/null.
run cmd /c exit 0
# A test process that Wine fails to start (a failure after 0.00 s with no output at all, about one
# in a few hundred starts on a loaded machine) is run once more; a test that fails in its own
# right fails both times.
ctest --preset windows --repeat until-pass:2 "$@"

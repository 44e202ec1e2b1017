#!/usr/bin/env bash
# The whole product in one command: installs what is missing, builds, makes a demo machine, installs
# the example package on it, and shows the install log of the run, its result lines and the
# package's records in the account set.
#
#   ./demo.sh                 # a new demo machine in a temporary folder
#   DEMO_DIR=/srv/z5demo ./demo.sh   # ... or in a folder of your choice (must not exist or be empty)
#   Z5_UI=console ./demo.sh   # force the console front end even when a display is present
set -euo pipefail
cd "$(dirname "$0")"
root=$(pwd)

./scripts/install-deps.sh
cmake --preset default >/dev/null
cmake --build --preset default -j "$(nproc)"
BIN=$root/build/default/bin

DEMO_DIR=${DEMO_DIR:-$(mktemp -d /tmp/z5demo-XXXXXX)}
export Z5_MACHINE=$DEMO_DIR/machine
PACKAGE=$DEMO_DIR/demo-package

echo
echo "== A demo machine in $Z5_MACHINE"
"$BIN/z5machine" init "$Z5_MACHINE" --demo

echo
echo "== The example package, as an administrator receives it: $PACKAGE"
cp -r examples/demo-package "$PACKAGE"
# The link makes the package install itself: the list beside the program is the package's list.
ln -sf "$BIN/z5pavinstall" "$PACKAGE/Z5PAVInstall"

echo
echo "== Checking the install list before installing"
"$BIN/z5machine" check "$PACKAGE/Z5PAVINSTALL.LST" || true

# Windows when a display is there, the console otherwise (see docs/front-ends.md).
if [ -z "${Z5_UI:-}" ]; then
  if [ -n "${DISPLAY:-}" ]; then export Z5_UI=gui; else export Z5_UI=console; fi
fi
echo
echo "== Installing with the $Z5_UI front end"
status=0
"$PACKAGE/Z5PAVInstall" </dev/null || status=$?
echo
echo "z5pavinstall ended with status $status (1: the package holds one entry that fails on purpose)"

LOG='C:\Windows\Z5PAVINSTALL.LOG'
section=$("$BIN/z5machine" ini sections "$LOG" | tail -n 1)
echo
echo "== The install log of this run: [$section] in $LOG ($Z5_MACHINE/drive_c/Windows/Z5PAVINSTALL.LOG)"
"$BIN/z5machine" ini section "$LOG" "$section"

echo
echo "== Its failures (the result lines that report an error)"
"$BIN/z5machine" ini section "$LOG" "$section" | grep -E '错误|失败|放弃' || echo "(none)"

echo
echo "== The package's records in the account set"
"$BIN/z5machine" records

echo
echo "The demo machine stays in $DEMO_DIR. To look around:"
echo "  export Z5_MACHINE=$Z5_MACHINE"
echo "  $BIN/z5machine records; $BIN/z5machine catalog list"
if [ "$status" -ne 1 ]; then
  echo "unexpected status $status (the demo package installs with exactly one failing entry)" >&2
  exit 1
fi

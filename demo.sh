#!/usr/bin/env bash
# Installs what is missing, builds, and makes a demo machine. Later steps install the example
# package on it and show the install log and the records.
set -euo pipefail
cd "$(dirname "$0")"

./scripts/install-deps.sh
cmake --preset default >/dev/null
cmake --build --preset default -j "$(nproc)"

BIN=build/default/bin
DEMO_MACHINE=${DEMO_MACHINE:-$(mktemp -d /tmp/z5demo-XXXXXX)/machine}
"$BIN/z5machine" init "$DEMO_MACHINE"
echo
echo "Demo machine: $DEMO_MACHINE"
echo "  export Z5_MACHINE=$DEMO_MACHINE"

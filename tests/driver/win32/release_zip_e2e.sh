#!/bin/sh
# The release zip under Wine (code page 936): unzipped into the prefix as an administrator unzips
# it, its z5machine.exe sets the demo product up (init --demo), and its z5pavinstall.exe, copied
# as Z5PAVInstall.exe beside the demo package's list, installs that package silently: status 1
# (the entry that fails on purpose) and a log section that ends with its end time.
#   release_zip_e2e.sh STATE_DIR ZIP SOURCE_DIR
# STATE_DIR is a Wine state of cmake/wine-run.sh that the test owns (the product's keys and
# folders in it are removed first).
set -eu
state=$1 zip=$2 src=$3
bin=/nonexistent # the DLLs' folder until the zip is unzipped
. "$src/tests/driver/win32/host_product.sh"
remove_product
# The Wine server of this prefix ends with the test.
trap 'rm -rf "$out"; WINEPREFIX="$state/prefix" wineserver -k 2>/dev/null || true' EXIT

release=$drive/Z5PAV-RELEASE
rm -rf "$release"
mkdir -p "$release"
unzip -q "$zip" -d "$release"
bin=$(echo "$release"/*/)
bin=${bin%/}
[ -f "$bin/z5pavinstall.exe" ] || fail "no z5pavinstall.exe in the zip's folder"

run "$bin/z5machine.exe" init --demo >"$out/init" 2>&1 || fail "init --demo: $(cat "$out/init")"
put_package "$drive/Z5PKG/DEMO" "$bin/z5pavinstall.exe"
status=0
Z5_UI=silent run 'C:\Z5PKG\DEMO\Z5PAVInstall.exe' >"$out/run" 2>&1 || status=$?
[ "$status" -eq 1 ] || fail "the install ended with status $status, not 1: $(cat "$out/run")"
log=$logdir/Z5PAVINSTALL.LOG
[ -f "$log" ] || fail "no install log in $logdir"
iconv -f GBK -t UTF-8 "$log" >"$out/log" || fail "the install log is not GBK text"
expect "NOSUCHFILE.TXT" "$out/log"
tail -n 1 "$out/log" | tr -d '\r' | grep -q '^End Time=' || fail "the log does not end with End Time="
echo "the release zip installs the demo package: ok"

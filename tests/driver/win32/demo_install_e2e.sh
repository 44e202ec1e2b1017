#!/bin/sh
# The Windows programs end to end under Wine (code page 936), on the host as an administrator
# would use them: z5machine init --demo sets the demo product up on this computer, a copy of the
# installer named Z5PAVInstall.exe in the demo package's folder installs that package silently,
# and z5machine records and the registry show what it did.
#   demo_install_e2e.sh STATE_DIR BIN_DIR SOURCE_DIR
# STATE_DIR is the Wine state of cmake/wine-run.sh. The test owns the demo product's keys and
# folders in that prefix and removes them first, so each run starts from a computer without the
# product.
set -eu
state=$1 bin=$2 src=$3
. "$src/tests/driver/win32/host_product.sh"
remove_product

# The demo product on the host; a second set-up refuses the product that is now there.
run "$bin/z5machine.exe" init --demo >"$out/init" 2>&1 || fail "init --demo: $(cat "$out/init")"
login=$drive/ProgramData/Z5PAV/login.ini
[ -f "$login" ] || fail "no login profile in %ProgramData%\\Z5PAV"
expect "UserName=DEMO" "$login"
grep -q "$(printf 'PropsString=Database=sqlite:C:\\\\Z5\\\\ACCT\\\\DEMO.DB;.*\r$')" "$login" ||
  fail "login.ini: no CRLF line with the demo account set"
[ -f "$drive/Z5/ACCT/DEMO.DB" ] || fail "no account set C:\\Z5\\ACCT\\DEMO.DB"
if run "$bin/z5machine.exe" init --demo >"$out/again" 2>&1; then fail "a second init --demo ran"; fi
expect "already" "$out/again"

# The package with a copy of the installer (and libpq.dll) beside its list, run silently: every
# entry but the one that fails on purpose.
pkg=$drive/Z5PKG/DEMO
put_package "$pkg" "$bin/z5pavinstall.exe"
status=0
Z5_UI=silent run 'C:\Z5PKG\DEMO\Z5PAVInstall.exe' >"$out/run" 2>&1 || status=$?
[ "$status" -eq 1 ] || fail "the install ended with status $status, not 1: $(cat "$out/run")"
[ ! -s "$out/run" ] || fail "a silent run wrote: $(cat "$out/run")"
cmp -s "$pkg/FILES/DEMOGUIDE.TXT" "$drive/Z5/CLIENT/DEMOGUIDE.TXT" || fail "DEMOGUIDE.TXT not copied"
cmp -s "$pkg/FILES/Z5DEMOSVR.DLL" "$drive/Z5/MIDDLEWARE/Z5DEMOSVR.DLL" ||
  fail "Z5DEMOSVR.DLL not copied"
[ -f "$drive/ProgramData/Z5PAV/shared/props.db" ] || fail "no shared properties store"

# The install log: this run's one section in the ANSI code page (GBK, so not UTF-8), ending with
# the end time.
log=$logdir/Z5PAVINSTALL.LOG
[ -f "$log" ] || fail "no install log in $logdir"
iconv -f GBK -t UTF-8 "$log" >"$out/log" || fail "the install log is not GBK text"
if iconv -f UTF-8 -t UTF-8 "$log" >/dev/null 2>&1; then fail "the install log is UTF-8"; fi
[ "$(grep -c 'Installation Log\]' "$out/log")" -eq 1 ] || fail "not one section in the log"
expect "读取Vorante Z/5 的安装信息" "$out/log"
expect "NOSUCHFILE.TXT" "$out/log"
tail -n 1 "$out/log" | tr -d '\r' | grep -q '^End Time=' || fail "the log does not end with End Time="

# The records of the account set and the product's keys.
run "$bin/z5machine.exe" records >"$out/records" 2>&1 || fail "records: $(cat "$out/records")"
for line in "DemoPack, version QRA_5.0" "DEMOCTL.OCX" "DEMOREPORT.RPT" "Z5DEMOSVR.DLL" \
  "component package Z5Middleware"; do
  expect "$line" "$out/records"
done
run reg query 'HKLM\SOFTWARE\VORANTE\VXMIDDLEWARE\QRA' >"$out/reg" 2>&1 || fail "no middleware key"
expect "C:\\Z5\\MIDDLEWARE" "$out/reg"
expect "5.0" "$out/reg"
run "$bin/z5machine.exe" catalog list >"$out/catalog" 2>&1 || fail "catalog: $(cat "$out/catalog")"
expect "Z5DEMOSVR.DLL" "$out/catalog"

# With the login's language English the copy, which has no catalogs beside it, finds those that
# init copied into the program's data folder: the new section is in English.
run "$bin/z5machine.exe" login --props 'Database=sqlite:C:\Z5\ACCT\DEMO.DB;Language=EN;Z5Version=QRA' \
  >"$out/login" 2>&1 || fail "login: $(cat "$out/login")"
Z5_UI=silent run 'C:\Z5PKG\DEMO\Z5PAVInstall.exe' >"$out/run" 2>&1 || true
# (Two runs within one second name their sections "... Installation Log]" and "... Log (2)]".)
iconv -f GBK -t UTF-8 "$log" | awk '/^\[.* Installation Log/ { n++ } n == 2' >"$out/english"
expect "Reading the Vorante Z/5 install information" "$out/english"

# A list named on the command line by a path with Chinese characters: the installer reads its
# arguments as the system's UTF-16 command line, not in the ANSI code page, so it finds the list
# (a misread path would end the run with status 2) and the log's section names it.
chinese=$drive/Z5PKG/演示包
mkdir -p "$chinese"
cp -r "$src/examples/demo-package/." "$chinese/"
status=0
Z5_UI=silent run 'C:\Z5PKG\DEMO\Z5PAVInstall.exe' 'C:\Z5PKG\演示包\Z5PAVINSTALL.LST' >"$out/run" 2>&1 ||
  status=$?
[ "$status" -eq 1 ] || fail "the list in 演示包 ended with status $status, not 1: $(cat "$out/run")"
iconv -f GBK -t UTF-8 "$log" | awk '/^\[.* Installation Log/ { n++ } n == 3' >"$out/chinese"
expect 'Read Config File : C:\Z5PKG\演示包\Z5PAVINSTALL.LST' "$out/chinese"
echo "demo install on the host: ok"

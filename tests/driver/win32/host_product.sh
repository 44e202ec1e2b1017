# Sourced by the end-to-end scripts of the Windows programs under Wine: their common steps.
# Needs $state (the Wine state of cmake/wine-run.sh), $bin (where the DLLs are) and $src (the
# source tree); sets $drive, $logdir and $out (a temporary folder removed on exit).
run() { "$src/cmake/wine-run.sh" "$state" "$bin" "$@"; }
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
expect() {  # expect TEXT FILE: FILE holds the line part TEXT
  grep -qF -- "$1" "$2" || {
    cat "$2" >&2
    fail "no \"$1\" in $(basename "$2")"
  }
}

run cmd /c exit 0 >/dev/null 2>&1 || true # makes the prefix on first use
drive=$state/prefix/drive_c
# The Windows folder of the install log: a 64-bit system's folder of 32-bit system files takes
# the Windows folder's place.
logdir=$drive/windows
[ -d "$drive/windows/syswow64" ] && logdir=$drive/windows/syswow64
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

# A computer without the product: its keys, folders, login profile and install log removed.
remove_product() {
  run reg delete 'HKLM\SOFTWARE\VORANTE' /f >/dev/null 2>&1 || true
  rm -rf "$drive/Z5" "$drive/ProgramData/Z5PAV" "$drive/Z5PKG" "$logdir/Z5PAVINSTALL.LOG"*
}

# put_package FOLDER INSTALLER: the demo package in FOLDER (below drive C:) with a copy of
# INSTALLER named Z5PAVInstall.exe and libpq.dll beside its list, as an administrator lays it out.
put_package() {
  mkdir -p "$1"
  cp -r "$src/examples/demo-package/." "$1/"
  cp "$2" "$1/Z5PAVInstall.exe"
  cp "$bin/libpq.dll" "$1/"
}

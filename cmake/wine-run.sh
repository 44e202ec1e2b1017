#!/bin/sh
# Runs a Windows program under Wine for the build and its tests:
#   wine-run.sh STATE_DIR DLL_DIR PROGRAM [ARGUMENTS...]
# STATE_DIR holds the private Wine prefix and the locale that makes the ANSI code page 936;
# DLL_DIR is searched for DLLs (libpq.dll). Creates both on first use.
set -eu
state=$1 dlls=$2
shift 2

export WINEPREFIX="$state/prefix"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
export WINEPATH="$dlls"
# glibc here has no zh_CN locale; Wine takes its code page from the locale.
export LOCPATH="$state/locale"
export LC_ALL=zh_CN.UTF-8
unset DISPLAY LANGUAGE

if [ ! -f "$state/ready" ]; then
  mkdir -p "$state"
  (
    # Parallel first runs wait for one set-up.
    flock 9
    if [ ! -f "$state/ready" ]; then
      mkdir -p "$LOCPATH"
      PATH=$PATH:/usr/sbin localedef -i zh_CN -f UTF-8 "$LOCPATH/zh_CN.UTF-8" 2>/dev/null ||
        [ -d "$LOCPATH/zh_CN.UTF-8" ]
      wineboot -i >/dev/null 2>&1 || true
      touch "$state/ready"
    fi
  ) 9>"$state/lock"
fi
exec wine "$@"

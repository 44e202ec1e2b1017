#!/bin/sh
# Runs a Windows test program under Wine on a private X server (xvfb-run), with the ANSI code page
# 936: the window tests. Its own Wine prefix in STATE_DIR keeps it apart from the test runs that
# have no display (their wineserver starts Wine's desktop without one).
#   run-with-display.sh STATE_DIR SCREENSHOT_DIR PROGRAM [ARGUMENTS...]
set -eu
state=$1 pictures=$2
shift 2
export WINEPREFIX="$state/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
export LOCPATH="$state/locale" LC_ALL=zh_CN.UTF-8
unset LANGUAGE
mkdir -p "$state" "$pictures"
(
  flock 9
  if [ ! -f "$state/ready" ]; then
    mkdir -p "$LOCPATH"
    PATH=$PATH:/usr/sbin localedef -i zh_CN -f UTF-8 "$LOCPATH/zh_CN.UTF-8" 2>/dev/null ||
      [ -d "$LOCPATH/zh_CN.UTF-8" ]
    wineboot -i >/dev/null 2>&1 || true
    # A Wine desktop of its own, which draws the windows' frames and titles as Windows does (the
    # private X server has no window manager to draw them).
    wine reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d Default /f >/dev/null 2>&1
    wine reg add 'HKCU\Software\Wine\Explorer\Desktops' /v Default /d 1024x768 /f >/dev/null 2>&1
    wineserver -w
    touch "$state/ready"
  fi
) 9>"$state/lock"
# The pictures' folder as Wine names it (the host's root is drive Z:).
Z5_SCREENSHOTS="Z:$(printf '%s' "$(cd "$pictures" && pwd)" | tr / '\\')"
export Z5_SCREENSHOTS
# Wine's desktop holds the X server's connection: it ends (wineserver -w) before the server does.
status=0
xvfb-run -a -s "-screen 0 1024x768x24" sh -c 'wine "$@"; s=$?; wineserver -w; exit $s' wine "$@" ||
  status=$?
# BMP pictures become PNG where ImageMagick is present.
if command -v convert >/dev/null 2>&1; then
  for bmp in "$pictures"/*.bmp; do
    [ -e "$bmp" ] && convert "$bmp" "${bmp%.bmp}.png" && rm -f "$bmp"
  done
fi
exit $status

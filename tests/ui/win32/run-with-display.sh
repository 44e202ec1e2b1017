#!/bin/sh
# Runs a Windows test program under Wine on a private X server (xvfb-run), with the ANSI code page
# 936: the window tests. Its own Wine prefix in STATE_DIR keeps it apart from the test runs that
# have no display (their wineserver starts Wine's desktop without one).
#   run-with-display.sh STATE_DIR SCREENSHOT_DIR PROGRAM [ARGUMENTS...]
set -eu
state=$1 pictures=$2
shift 2
wine_run="$(dirname "$0")/../../../cmake/wine-run.sh"
mkdir -p "$state" "$pictures"
# The prefix and the locale as for every test run; then a Wine desktop of its own, which draws the
# windows' frames and titles as Windows does (the X server has no window manager to draw them).
if [ ! -f "$state/desktop-ready" ]; then
  "$wine_run" "$state" /nonexistent reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d Default /f
  "$wine_run" "$state" /nonexistent reg add 'HKCU\Software\Wine\Explorer\Desktops' /v Default \
    /d 1024x768 /f
  WINEPREFIX="$state/prefix" wineserver -w
  touch "$state/desktop-ready"
fi >/dev/null 2>&1
export WINEPREFIX="$state/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
export LOCPATH="$state/locale" LC_ALL=zh_CN.UTF-8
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

#!/bin/sh
# Draws the installer's emblem (a package with an arrow into it, as the progress window shows it)
# into program.ico at 16, 32, 48 and 256 pixels. Needs ImageMagick; run again after a change and
# commit the icon.
set -eu
cd "$(dirname "$0")"
convert -size 256x256 xc:none -stroke '#6E4A1E' -strokewidth 8 \
  -fill '#D9A45B' -draw 'polygon 32,115 0,83 85,83' -draw 'polygon 224,115 255,83 171,83' \
  -draw 'polygon 32,115 224,115 224,252 32,252' \
  -fill '#B9823C' -draw 'polygon 32,115 128,141 128,252 32,252' \
  -stroke '#2F6FD0' -strokewidth 1 -fill '#2F6FD0' \
  -draw 'rectangle 103,6 153,77' -draw 'polygon 64,77 192,77 128,133' \
  -define icon:auto-resize=256,48,32,16 program.ico

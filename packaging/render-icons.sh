#!/usr/bin/env bash
# Renders the program's icon, icons/cardine.svg, into the PNG sizes the
# desktops' hicolor theme looks for (icons/<size>/cardine.png). Run after
# editing the drawing and commit both; the build does not run this.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
for size in 16 22 24 32 48 64 128 256 512; do
  mkdir -p "$here/icons/$size"
  rsvg-convert -w "$size" -h "$size" "$here/icons/cardine.svg" -o "$here/icons/$size/cardine.png"
done

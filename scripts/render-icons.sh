#!/usr/bin/env bash
# Renders the drawings under src/resources/svg into the images that
# src/resources/cardine.qrc compiles in, at the size each drawing declares.
# Run after editing a drawing and commit both; the build does not run this.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
res=$root/src/resources
src=$res/svg

cd "$src"
find . -name '*.svg' | sort | while read -r svg; do
  out=$res/${svg#./}
  out=${out%.svg}.png
  mkdir -p "$(dirname "$out")"
  rsvg-convert "$svg" -o "$out"
done

# The spinner is one drawing turned by an eighth of a turn per frame.
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
for i in 0 1 2 3 4 5 6 7; do
  sed "s/@ANGLE@/$((i * 45))/" anim/loading.svg.in > "$tmp/frame$i.svg"
  rsvg-convert "$tmp/frame$i.svg" -o "$tmp/frame$i.png"
done
mkdir -p "$res/anim"
convert -delay 10 -loop 0 -dispose Background "$tmp"/frame[0-7].png "$res/anim/loading.gif"

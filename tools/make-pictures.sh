#!/usr/bin/env bash
# Makes the README's pictures from a headless run of tools/pictures.keys:
#   docs/screenshot.png  one frame, as captured (640 x 480, true colour)
#   docs/preview.gif     the run at a quarter of the frames, half size, 128 colours
#   docs/preview.mp4     the whole run, 60 frames a second (the program's --video)
# Needs the release build with --video (made if missing) and ImageMagick.
set -euo pipefail
cd "$(dirname "$0")/.."

SCREENSHOT_FRAME=146
PREVIEW_STEP=4         # every 4th frame: 15 pictures a second
PREVIEW_DELAY=7        # hundredths of a second a picture: 4 frames of 1/60 s
PREVIEW_COLOURS=128

exe=build/release/bin/lumaris
if [ ! -x "$exe" ]; then
  cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DLUMARIS_VIDEO=ON >/dev/null
  cmake --build build/release -j "$(nproc 2>/dev/null || echo 2)" --target lumaris
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
frames=$(grep -v '^#' tools/pictures.keys | awk '{ n += $1 } END { print n }')
list=$(seq -s, "$PREVIEW_STEP" "$PREVIEW_STEP" "$frames"),$SCREENSHOT_FRAME
mkdir -p "$work/shots" "$work/small" docs
"$exe" --headless --input tools/pictures.keys --capture "$work/shots" --capture-frames "$list" \
  --video docs/preview.mp4

cp "$work/shots/$(printf %06d "$SCREENSHOT_FRAME").png" docs/screenshot.png
for frame in $(seq "$PREVIEW_STEP" "$PREVIEW_STEP" "$frames"); do
  name=$(printf %06d "$frame").png
  convert "$work/shots/$name" -resize 50% "$work/small/$name"
done
# One palette for all pictures and no dithering, so the unchanging background
# is the same in every picture and each stores only what moved.
small=("$work"/small/*.png)
samples=()
for ((i = 0; i < ${#small[@]}; i += 6)); do samples+=("${small[i]}"); done
convert "${samples[@]}" -append +dither -colors "$PREVIEW_COLOURS" -unique-colors "$work/palette.png"
convert -delay "$PREVIEW_DELAY" -loop 0 "${small[@]}" +dither -remap "$work/palette.png" \
  -layers OptimizeTransparency docs/preview.gif
ls -l docs/screenshot.png docs/preview.gif docs/preview.mp4

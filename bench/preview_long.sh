#!/usr/bin/env bash
# How long a preview of a 2-hour 1080p film takes: a one-minute 1080p25
# H.264 + AAC clip joined 120 times (stream copy) into a two-hour Matroska
# file, then `norvale --headless --preview` for a device it already fits
# ("Apple / iPhone 7 and later", H.264: copied from the key frame before the
# stretch) and for two it must be encoded for (an older Android phone's
# small H.264 format, and the iPhone's HEVC format). Prints the wall time of each and what the preview holds. The film
# takes about 1.5 GB in a temporary folder.
#
# Usage: bench/preview_long.sh [BUILD_DIR]   (default: build-bench beside
# this folder; ninja -C BUILD_DIR norvale)
set -euo pipefail
shopt -s inherit_errexit

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
build=$(cd "${1:-$here/../build-bench}" && pwd)
norvale=$build/app/norvale
[[ -x $norvale ]] || { echo "missing $norvale: run ninja -C $build norvale" >&2; exit 2; }
# shellcheck source=bench/common.sh
source "$here/common.sh"
bench_work_folder preview-long

ffmpeg -nostdin -v error -f lavfi -i "testsrc2=s=1920x1080:r=25" -f lavfi -i "sine=frequency=220" -t 60 \
  -c:v libx264 -preset veryfast -b:v 1500k -g 250 -profile:v high -c:a aac -b:a 128k "file:$work/minute.mkv"
for ((i = 0; i < 120; i++)); do echo "file 'minute.mkv'"; done >"$work/list.txt"
ffmpeg -nostdin -v error -f concat -safe 0 -i "$work/list.txt" -c copy "file:$work/film.mkv"
printf 'film: %s, %s s\n' "$(du -h "$work/film.mkv" | cut -f1)" \
  "$(ffprobe -v error -show_entries format=duration -of csv=p=0 "$work/film.mkv")"

run() { # $1: what; the rest: norvale's choices
  local what=$1 start end
  shift
  rm -rf "$work/out"
  start=$(now_ns)
  "$norvale" --headless --preview --output "$work/out" "$@" "$work/film.mkv" >"$work/log" 2>&1 ||
    { cat "$work/log"; return 1; }
  end=$(now_ns)
  printf '%s: %.1f s; %s; the preview is %s s long\n' "$what" "$(echo "($end - $start) / 1000000000" | bc -l)" \
    "$(grep -m1 -- ' -> ' "$work/log")" \
    "$(ffprobe -v error -show_entries format=duration -of csv=p=0 "$work/out/film (preview).mp4")"
}
run "copied (H.264 for the iPhone)" --device "iPhone 7 and later"
run "encoded (H.264, 480x360, for an older Android phone)" --device "Android phone (older, SD)" --kbps 500
run "encoded (HEVC for the iPhone)" --device "iPhone 7 and later" --video-codec "HEVC (H.265)"

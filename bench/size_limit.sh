#!/usr/bin/env bash
# Fitting under a size limit, end to end: six 20 s clips made to behave like
# real footage of different difficulty, each converted by
# `norvale --headless --jobs 1` for the shipped "Apple / iPhone 7 and later"
# H.264 format under three limits, and once without a limit (the format's own
# one-pass quality encode) for the time to compare with. For each run: the
# size reached as a share of the limit (goal: 90-100 %, never over), the CPU
# time of Norvale and its converters against the run without a limit, the
# picture Norvale chose, and SSIM against the source (the output scaled back
# to the source's size).
#
# Usage: bench/size_limit.sh [BUILD_DIR]
#   BUILD_DIR   a build with norvale built (default: build-bench beside this
#               folder): ninja -C BUILD_DIR norvale
# Environment: LIMITS (default "2M 5M 10M"), SECONDS_EACH (20), CLIPS (the
# clip names below, space-separated, to run fewer).
# Needs GNU time as /usr/bin/time (apt-get install time). About 15 minutes on
# 2 cores.
set -euo pipefail
shopt -s inherit_errexit

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
build=$(cd "${1:-$here/../build-bench}" && pwd)
limits=${LIMITS:-"2M 5M 10M"}
seconds=${SECONDS_EACH:-20}
norvale=$build/app/norvale
gnu_time=/usr/bin/time
[[ -x $norvale ]] || { echo "missing $norvale: run ninja -C $build norvale" >&2; exit 2; }
[[ -x $gnu_time ]] || { echo "GNU time is needed: apt-get install time" >&2; exit 2; }
# shellcheck source=bench/common.sh
source "$here/common.sh"
bench_work_folder size-limit

# The clips, 1280x720 at 30 fps with a tone, stored nearly losslessly so the
# source's own artefacts do not count against the output:
#   zoom     a fractal zoom: fine detail that keeps changing
#   grain    a still test picture under heavy film grain (fresh noise a frame)
#   pan      the same picture moving sideways, lightly grained
#   slides   a picture that changes every 5 s and stands still between
#   motion   a cellular automaton scrolling fast: hard motion everywhere
#   cartoon  flat colours with sharp edges (Conway's life, scaled up)
declare -A recipe=(
  [zoom]="mandelbrot=s=1280x720:r=30"
  [grain]="testsrc2=s=1280x720:r=30,noise=alls=18:allf=t+u"
  [pan]="testsrc2=s=2560x720:r=30,crop=1280:720:x='mod(t*200,1280)':y=0,noise=alls=6:allf=t"
  [slides]="testsrc2=s=1280x720:r=1/5,fps=30"
  [motion]="cellauto=s=1280x720:r=30:rule=110:scroll=1"
  [cartoon]="life=s=320x180:r=30:mold=10:ratio=0.2:death_color=#0c2040:life_color=#f0c020,scale=1280:720:flags=neighbor"
)
clips=${CLIPS:-"zoom grain pan slides motion cartoon"}

cpu() { # CPU seconds of a finished command, from GNU time's user and system
  awk '{ printf "%.1f", $1 + $2 }' "$1"
}
ssim() { # SSIM of $1 against $2, $1 scaled to $2's size
  ffmpeg -nostdin -i "file:$1" -i "file:$2" -lavfi "[0:v]scale=1280:720:flags=bicubic[a];[a][1:v]ssim" -f null - \
    2>&1 | sed -n 's/.*All:\([0-9.]*\).*/\1/p'
}

printf '| clip | limit | size / limit | CPU s | CPU vs no limit | picture | SSIM | SSIM no limit |\n'
printf '|---|---|---|---|---|---|---|---|\n'
for clip in $clips; do
  src=$work/$clip.mkv
  ffmpeg -nostdin -v error -y -f lavfi -i "${recipe[$clip]}" -f lavfi -i "sine=frequency=300" -t "$seconds" \
    -pix_fmt yuv420p -c:v libx264 -preset ultrafast -qp 4 -c:a flac "file:$src"
  out=$work/out-$clip-none
  "$gnu_time" -f "%U %S" -o "$work/time" "$norvale" --headless --device "iPhone 7 and later" --max-size none \
    --jobs 1 --output "$out" "$src" >/dev/null
  base_cpu=$(cpu "$work/time")
  base_ssim=$(ssim "$out/$clip.mp4" "$src")
  for limit in $limits; do
    out=$work/out-$clip-$limit
    if ! "$gnu_time" -f "%U %S" -o "$work/time" "$norvale" --headless --device "iPhone 7 and later" \
      --max-size "$limit" --jobs 1 --output "$out" "$src" >"$work/log" 2>&1; then
      printf '| %s | %s | refused | | | | | |\n' "$clip" "$limit"
      continue
    fi
    bytes=$(stat -c %s "$out/$clip.mp4")
    limit_bytes=$(numfmt --from=si "$limit")
    picture=$(ffprobe -v error -select_streams v:0 -show_entries stream=width,height -of csv=p=0:s=x "$out/$clip.mp4")
    printf '| %s | %s | %.1f %% | %s | %.2f× | %s | %s | %s |\n' "$clip" "$limit" \
      "$(echo "100 * $bytes / $limit_bytes" | bc -l)" "$(cpu "$work/time")" \
      "$(echo "$(cpu "$work/time") / $base_cpu" | bc -l)" "$picture" "$(ssim "$out/$clip.mp4" "$src")" "$base_ssim"
  done
done

#!/usr/bin/env bash
# Makes the quality corpus: eight clips built with ffmpeg's own sources to
# behave like the footage that is hard for an encoder (or, for the slides,
# the footage where a wasted key frame shows). bench/quality_vs_peer.sh
# converts them for a device and compares the result with a peer's.
#
# Usage: bench/quality_corpus.sh [FOLDER]
#   FOLDER  where the clips go (default: $TMPDIR/norvale-quality-corpus).
#           A clip already there is kept, so a rerun only makes what is
#           missing; delete the folder to start again.
# Needs ffmpeg (Debian 12's 5.1). About 6 minutes of CPU on this machine,
# most of it the fractal. Each clip is made alone, at nice 10.
#
# The clips (10 s each, 4k60 5 s; stereo sound, a different tone in each):
#   fractal    zoom into the Mandelbrot set's edge: detail everywhere, new
#              detail every frame. Rendered at 960x540 (1080p costs 2.4 s a
#              frame) and scaled to 1920x1080 with lanczos; 30 fps, H.264.
#   pan        a camera pan over a still (a Mandelbrot frame blended with a
#              gradient) with temporal sensor noise on top; 1080p30, H.264.
#   grain      slowly moving colour gradients under heavy film grain
#              (noise=alls=28:allf=t+u); 1920x1080 at 24 fps, H.264.
#   chaos      Conway's life from a random soup with mould colours, 640x360
#              scaled 3x with nearest neighbour: most blocks change every
#              frame, nothing moves as a whole; 1080p30, H.264.
#   slides     testsrc pictures (bars, digits, a gradient) that change every
#              3.4 s and stand still in between; 1080p30, H.264.
#   interlaced testsrc2 at 1080p50 woven into 1080i25 fields, top field
#              first, as broadcast MPEG-2 (15 Mbit/s, ilme/ildct) with MP2
#              sound in MPEG-TS.
#   4k60       moving gradients with a testsrc2 panel sliding across and light
#              noise, 3840x2160 at 60 fps, H.264 High 5.2 (5 s: 300 frames
#              of 4K are what the other clips have of 1080p).
#   portrait   a hand-held phone shot: a still seen through a shaking 1920x1080
#              window with sensor noise, stored landscape with a 90 degree
#              rotation tag as phones store it (shown 1080x1920), H.264 + AAC.
# Progressive clips are H.264 High at CRF 14 (veryfast) under a camera's
# rate (50 Mbit/s, 100 at 4K60): close to the picture the filters drew where
# that fits, and no 300 Mbit/s noise that only the decoder would feel. Their
# headers say level 5.1 (4K60: 5.2), as action cameras and many system
# cameras write it, so no phone or 1080p format takes them as they are:
# Norvale would copy a clip that fits, and the corpus is there to measure
# encodes. Sound is AAC 192k, 48 kHz.
set -euo pipefail

folder=${1:-${TMPDIR:-/tmp}/norvale-quality-corpus}
mkdir -p "$folder"
folder=$(cd "$folder" && pwd)
command -v ffmpeg >/dev/null || { echo "ffmpeg is needed: apt-get install ffmpeg" >&2; exit 2; }

ff() { nice -n 10 ffmpeg -hide_banner -nostdin -v error -y "$@"; }
camera=(-crf 14)

# A stereo tone (two frequencies) for DURATION seconds as the second input.
tone() { echo "aevalsrc=0.2*sin(2*PI*$1*t)|0.2*sin(2*PI*$(($1 * 5 / 4))*t):s=48000:d=$2"; }

# Progressive H.264 source: the lavfi picture graph $2 and tone $3 into $1.
make_h264() {
  local out=$1 graph=$2 hz=$3 seconds=${4:-10} rate=${5:-50M} level=${6:-5.1}
  ff -f lavfi -i "$graph" -f lavfi -i "$(tone "$hz" "$seconds")" -t "$seconds" \
    -c:v libx264 -preset veryfast "${camera[@]}" -maxrate "$rate" -bufsize "$rate" -pix_fmt yuv420p \
    -bsf:v "h264_metadata=level=$level" -c:a aac -b:a 192k \
    -movflags +faststart -f mp4 "file:$out.part"
  mv -- "$out.part" "$out"
}

# The still that the pan and the phone shot look at: a detailed Mandelbrot
# frame blended with a colour gradient, 2880x1620.
still() {
  local png=$folder/.still.png
  if [[ ! -s $png ]]; then
    ff -f lavfi -i "mandelbrot=size=1440x810:maxiter=256:start_scale=0.02,scale=2880:1620:flags=lanczos,format=rgb24[m];gradients=size=2880x1620:nb_colors=4:seed=7,format=rgb24[g];[m][g]blend=all_mode=overlay,format=rgb24" \
      -frames:v 1 -update 1 -f image2 "file:$png.part"
    mv -- "$png.part" "$png"
  fi
  echo "$png"
}

clip() {
  local name=$1 path=$folder/$1
  [[ -s $path ]] && return 0
  echo "making $name" >&2
  case $name in
    fractal.mp4)
      make_h264 "$path" "mandelbrot=size=960x540:rate=30:maxiter=256:end_pts=300:end_scale=0.01,scale=1920:1080:flags=lanczos" 330 ;;
    pan.mp4)
      local png
      png=$(still)
      ff -loop 1 -framerate 30 -i "file:$png" -f lavfi -i "$(tone 370 10)" -t 10 \
        -vf "crop=1920:1080:x='(iw-ow)*t/10':y='(ih-oh)*(1-cos(PI*t/10))/2',noise=alls=14:allf=t,format=yuv420p" \
        -c:v libx264 -preset veryfast "${camera[@]}" -maxrate 50M -bufsize 50M \
        -bsf:v h264_metadata=level=5.1 -c:a aac -b:a 192k -movflags +faststart -f mp4 "file:$path.part"
      mv -- "$path.part" "$path" ;;
    grain.mp4)
      make_h264 "$path" "gradients=size=1920x1080:rate=24:nb_colors=5:seed=3:speed=0.02,noise=alls=28:allf=t+u" 415 ;;
    chaos.mp4)
      make_h264 "$path" "life=size=640x360:rate=30:ratio=0.35:mold=8:seed=11:life_color=#ffcc00:death_color=#101040:mold_color=#ff3300,scale=1920:1080:flags=neighbor" 466 ;;
    slides.mp4)
      make_h264 "$path" "testsrc=size=1920x1080:rate=10/34,fps=30" 523 ;;
    interlaced.ts)
      ff -f lavfi -i "testsrc2=size=1920x1080:rate=50,noise=alls=6:allf=t,tinterlace=mode=interleave_top,setfield=tff" \
        -f lavfi -i "$(tone 294 10)" -t 10 \
        -c:v mpeg2video -b:v 15M -maxrate 20M -bufsize 9781248 -g 12 -bf 2 -flags +ilme+ildct -top 1 \
        -pix_fmt yuv420p -c:a mp2 -b:a 384k -f mpegts "file:$path.part"
      mv -- "$path.part" "$path" ;;
    4k60.mp4)
      make_h264 "$path" "gradients=size=3840x2160:rate=60:nb_colors=6:seed=5:speed=0.03[g];testsrc2=size=1280x720:rate=60[t];[g][t]overlay=x='(W-w)*t/5':y='(H-h)/2',noise=alls=6:allf=t" 587 5 100M 5.2 ;;
    portrait.mp4)
      local png
      png=$(still)
      ff -loop 1 -framerate 30 -i "file:$png" -f lavfi -i "$(tone 349 10)" -t 10 \
        -vf "crop=1920:1080:x='(iw-ow)/2+60*sin(5*t)+30*sin(13*t)':y='(ih-oh)/2+40*sin(7*t)+20*sin(17*t)',noise=alls=10:allf=t,format=yuv420p" \
        -c:v libx264 -preset veryfast "${camera[@]}" -maxrate 50M -bufsize 50M -profile:v high \
        -bsf:v h264_metadata=level=5.1 -c:a aac -b:a 192k \
        -f mp4 "file:$path.encoded"
      # ffmpeg 5.1 writes the rotation only when it copies the stream.
      ff -i "file:$path.encoded" -map 0 -c copy -metadata:s:v:0 rotate=90 -movflags +faststart -f mp4 "file:$path.part"
      rm -- "$path.encoded"
      mv -- "$path.part" "$path" ;;
    *) echo "unknown clip $name" >&2; return 2 ;;
  esac
}

for name in fractal.mp4 pan.mp4 grain.mp4 chaos.mp4 slides.mp4 interlaced.ts 4k60.mp4 portrait.mp4; do
  clip "$name"
done
echo "$folder"

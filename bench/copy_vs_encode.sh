#!/usr/bin/env bash
# Copying against encoding, end to end: the same phone-like clips (H.264 High,
# 640x360, 30 fps, AAC 48 kHz stereo) converted by `norvale --headless --jobs 2`
# for the shipped "Samsung / Galaxy phone (S and A series)" H.264 format, which
# they already fit (so Norvale copies them), and for the very same format with
# a filter chain that does nothing ("@VIDEOFILTERS@,null"), which makes
# Norvale encode them exactly as it did before it could copy. Both formats
# are written into a profiles.txt in the run's own folder, which Norvale reads
# first. Reports the wall time of each run, the CPU time of Norvale and its
# converters together, and the ratio; and, to show what the copying run spends
# beyond the copy itself, the same copies made by plain ffmpeg.
#
# Usage: bench/copy_vs_encode.sh [BUILD_DIR]
#   BUILD_DIR   a build with norvale built (default: build-bench beside this
#               folder): ninja -C BUILD_DIR norvale
# Environment: CLIPS (default 24), CLIP_SECONDS (4), SIZE (640x360), JOBS (2),
# REPEATS (3; the median run is shown). Needs GNU time as /usr/bin/time: apt-get install time.
# Takes about two minutes on 2 cores, nearly all of it the encodes.
set -euo pipefail
shopt -s nullglob inherit_errexit

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
build=$(cd "${1:-$here/../build-bench}" && pwd)
clips=${CLIPS:-24}
seconds=${CLIP_SECONDS:-4}
size=${SIZE:-640x360}
jobs=${JOBS:-2}
repeats=${REPEATS:-3}

norvale=$build/app/norvale
shipped=$here/../profiles.txt
gnu_time=/usr/bin/time
[[ -x $norvale ]] || { echo "missing $norvale: run ninja -C $build norvale" >&2; exit 2; }
[[ -x $gnu_time ]] || { echo "GNU time is needed: apt-get install time" >&2; exit 2; }
command -v ffmpeg >/dev/null || { echo "ffmpeg is needed: apt-get install ffmpeg" >&2; exit 2; }

manufacturer="Samsung"
device="Galaxy phone (S and A series)"
encode_device="Galaxy phone, always encoded"

# shellcheck source=bench/common.sh
source "$here/common.sh"
bench_work_folder copy
mkdir -p "$work/clips"
cd "$work"

# The shipped format as it is, and the same line under another device name
# with a do-nothing filter after the plan's chain.
line=$(grep -F "$manufacturer|$device|mp4|H.264|AAC|" "$shipped")
[[ -n $line ]] || { echo "the shipped profiles.txt has no $manufacturer / $device H.264 format" >&2; exit 2; }
{
  printf '%s\n' "$line"
  printf '%s\n' "$line" | sed -e "s/|$device|/|$encode_device|/" -e 's/"@VIDEOFILTERS@"/"@VIDEOFILTERS@,null"/'
} >"$work/profiles.txt"
grep -qF '@VIDEOFILTERS@,null' "$work/profiles.txt" || { echo "the format has no -vf \"@VIDEOFILTERS@\"" >&2; exit 2; }

echo "Making $clips clips of $seconds s (H.264 High, $size, 30 fps, AAC 48 kHz stereo in MP4)..." >&2
sources=()
for ((i = 1; i <= clips; i++)); do
  clip=$work/clips/phone$i.mp4
  ffmpeg -nostdin -v error -y -f lavfi -i "testsrc2=size=$size:rate=30:duration=$seconds" \
    -f lavfi -i "sine=frequency=$((200 + 50 * i)):duration=$seconds:sample_rate=48000" -ac 2 -shortest \
    -c:v libx264 -preset veryfast -profile:v high -level:v 4.0 -pix_fmt yuv420p -c:a aac -b:a 128k \
    -movflags +faststart "file:$clip"
  sources+=("$clip")
done
clip_kb=$(du -ck "${sources[@]}" | awk 'END { print $1 }')

# Prints "wall_ms cpu_ms copied" for one headless run for the given device.
time_norvale() {
  local which=$1 out=$work/out
  rm -rf -- "$out"
  local start end
  start=$(now_ns)
  "$gnu_time" -f "%U %S" -o "$work/time.txt" \
    "$norvale" --headless --manufacturer "$manufacturer" --device "$which" --format mp4 \
    --video-codec H.264 --audio-codec AAC \
    --output "$out" --overwrite --jobs "$jobs" "${sources[@]}" >"$work/norvale.log" 2>&1 || {
    echo "norvale for $which failed:" >&2
    cat "$work/norvale.log" >&2
    exit 1
  }
  end=$(now_ns)
  local made=("$out"/*.mp4)
  ((${#made[@]} == clips)) || { echo "norvale made ${#made[@]} of $clips files" >&2; exit 1; }
  local copied user sys
  copied=$(grep -c "copied, no quality lost" "$work/norvale.log" || true)
  read -r user sys <"$work/time.txt"
  echo "$(((end - start) / 1000000)) $(awk -v u="$user" -v s="$sys" 'BEGIN { printf "%d", (u + s) * 1000 }') $copied"
}

# The copy alone, as plain ffmpeg with the arguments the worker runs, $jobs at
# a time: what the copying run costs beyond it is Norvale's per-job work (two
# ffprobe runs, the queue's ticks). Prints "wall_ms".
time_plain_copy() {
  local out=$work/plain start end running=0
  rm -rf -- "$out"
  mkdir -p "$out"
  start=$(now_ns)
  for ((i = 1; i <= clips; i++)); do
    ffmpeg -hide_banner -nostdin -v error -y -i "file:${sources[i - 1]}" -map 0:V:0 -map 0:a:0 -c copy \
      -movflags +faststart -f mp4 "file:$out/phone$i.mp4" &
    if ((++running >= jobs)); then
      wait -n
      ((running--))
    fi
  done
  wait
  end=$(now_ns)
  local made=("$out"/*.mp4)
  ((${#made[@]} == clips)) || { echo "plain ffmpeg made ${#made[@]} of $clips files" >&2; exit 1; }
  echo "$(((end - start) / 1000000))"
}


echo "Measuring ($repeats runs each, median shown)..." >&2
read -r copy_wall copy_cpu copy_rows <<<"$(repeat time_norvale "$device")"
read -r enc_wall enc_cpu enc_rows <<<"$(repeat time_norvale "$encode_device")"
plain_wall=$(repeat time_plain_copy)
# The copying run must really have copied, the other really encoded.
((copy_rows > 0)) || { echo "no row says it was copied" >&2; exit 1; }
((enc_rows == 0)) || { echo "the encoding run copied $enc_rows files" >&2; exit 1; }

cpu=$(lscpu | awk -F: '/^Model name/ { gsub(/^ +/, "", $2); print $2; exit }')
fmt_s() { awk -v v="$1" 'BEGIN { printf "%.2f", v / 1000 }'; }
echo
echo "Machine: $(nproc) cores ($cpu); $(ffmpeg -version | head -1 | cut -d' ' -f1-3)"
echo "Clips: $clips x $seconds s, H.264 High $size 30 fps + AAC 48 kHz stereo, $((clip_kb / 1024)) MB in all"
echo "Target: $manufacturer / $device, mp4 H.264 AAC; norvale --headless --jobs $jobs"
echo
echo "| Run | Wall (s) | CPU, Norvale and converters (s) |"
echo "|---|---:|---:|"
echo "| copied (the shipped format) | $(fmt_s "$copy_wall") | $(fmt_s "$copy_cpu") |"
echo "| encoded (same format, \`@VIDEOFILTERS@,null\`) | $(fmt_s "$enc_wall") | $(fmt_s "$enc_cpu") |"
echo "| plain \`ffmpeg -c copy\`, $jobs at a time (no Norvale) | $(fmt_s "$plain_wall") | – |"
echo
echo "Encode / copy: $(awk -v e="$enc_wall" -v c="$copy_wall" 'BEGIN { printf "%.1f", e / c }')x wall time," \
  "$(awk -v e="$enc_cpu" -v c="$copy_cpu" 'BEGIN { printf "%.1f", e / c }')x CPU time"

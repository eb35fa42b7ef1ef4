#!/usr/bin/env bash
# Norvale's output for one device against a peer converter's, clip by clip
# on the quality corpus (bench/quality_corpus.sh): CPU time of the converter
# process (user + system), file size, and SSIM and PSNR of each output against
# the source, and whether Norvale's output keeps to the format's profile,
# level and bit-rate cap. Prints a Markdown table and the totals.
#
# Usage:
#   bench/quality_vs_peer.sh [options] --device 'MANUFACTURER|DEVICE|KBPS|RESOLUTION' -- PEER ARGS...
# PEER ARGS is the peer's command, one word per argument (no shell runs it);
# @INPUT@ and @OUTPUT@ are replaced by the clip and the output file, e.g.
#   -- HandBrakeCLI --preset 'Apple 1080p30 Surround' -i @INPUT@ -o @OUTPUT@
# (HandBrake is Debian's handbrake-cli: apt-get install handbrake-cli.)
# KBPS and RESOLUTION may be left empty for the device's default format.
# Options:
#   --build DIR      a build with bench_profile_args (default build-bench
#                    beside this folder): ninja -C DIR bench_profile_args
#   --profiles FILE  the profiles.txt Norvale's command comes from (default:
#                    the shipped one), e.g. an older one to measure "before"
#   --corpus DIR     the clips (default $TMPDIR/norvale-quality-corpus; made
#                    with bench/quality_corpus.sh when missing)
#   --clips 'A B'    clip file names (default: all eight)
#   --work DIR       keeps the results of each command on each clip, so a
#                    rerun encodes only what changed (default
#                    $TMPDIR/norvale-quality-work)
#   --peer-ext EXT   the peer output's extension (default mp4)
#   --format 'EXT|VIDEO CODEC'  only the device's formats of this file type
#                    and video codec (e.g. 'mkv|HEVC (H.265)'), where the
#                    device's default is another one; the lines are used
#                    as they are
#
# Method: each encode runs alone at nice 10 under GNU time, Norvale's first.
# Norvale's command is exactly the worker's (bench_profile_args: the probe,
# the plan's filters, a copy where the source fits). SSIM and PSNR compare
# each output with the source as the output shows it: turned upright,
# deinterlaced with bwdif where the source is interlaced, at the output's
# frame rate and scaled (bicubic) to the output's size, both in 8-bit 4:2:0.
# The cap check reads every video packet's size and decode time: no stretch
# of the stream may carry more than bufsize + maxrate x its length.
set -euo pipefail
shopt -s inherit_errexit

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
build=$here/../build-bench
profiles=$here/../profiles.txt
corpus=${TMPDIR:-/tmp}/norvale-quality-corpus
work=${TMPDIR:-/tmp}/norvale-quality-work
clips=(fractal.mp4 pan.mp4 grain.mp4 chaos.mp4 slides.mp4 interlaced.ts 4k60.mp4 portrait.mp4)
device=""
format=""
peer_ext=mp4
peer=()
while (($#)); do
  case $1 in
    --build) build=$2; shift 2 ;;
    --profiles) profiles=$2; shift 2 ;;
    --corpus) corpus=$2; shift 2 ;;
    --clips) read -r -a clips <<<"$2"; shift 2 ;;
    --work) work=$2; shift 2 ;;
    --device) device=$2; shift 2 ;;
    --peer-ext) peer_ext=$2; shift 2 ;;
    --format) format=$2; shift 2 ;;
    --) shift; peer=("$@"); break ;;
    *) echo "unknown option $1 (see the comment at the top of $0)" >&2; exit 2 ;;
  esac
done
IFS='|' read -r manufacturer device_name kbps resolution <<<"$device"
[[ -n $manufacturer && -n $device_name ]] || { echo "--device 'MANUFACTURER|DEVICE|KBPS|RESOLUTION' is needed" >&2; exit 2; }
((${#peer[@]})) || { echo "the peer's command is needed after --" >&2; exit 2; }
command -v "${peer[0]}" >/dev/null || { echo "${peer[0]} is not installed (HandBrake: apt-get install handbrake-cli)" >&2; exit 2; }
profile_args=$(cd "$build" && pwd)/bench/bench_profile_args
[[ -x $profile_args ]] || { echo "missing $profile_args: ninja -C $build bench_profile_args" >&2; exit 2; }
[[ -x /usr/bin/time ]] || { echo "GNU time is needed: apt-get install time" >&2; exit 2; }
profiles=$(cd "$(dirname "$profiles")" && pwd)/$(basename "$profiles")
[[ -d $corpus ]] || "$here/quality_corpus.sh" "$corpus" >/dev/null
mkdir -p "$work/cache" "$work/tmp" "$work/home"
if [[ -n $format ]]; then
  # The device's lines of that file type and codec, unchanged, alone.
  IFS='|' read -r format_ext format_codec <<<"$format"
  awk -F'|' -v m="$manufacturer" -v d="$device_name" -v e="$format_ext" -v c="$format_codec" \
    '$1 == m && $2 == d && $3 == e && $4 == c' "$profiles" >"$work/tmp/profiles.txt"
  [[ -s $work/tmp/profiles.txt ]] || { echo "no $format format for $manufacturer / $device_name in $profiles" >&2; exit 2; }
  profiles=$work/tmp/profiles.txt
fi

# --- measuring one output ---

# Field order of a file's first video stream.
field_order() { ffprobe -v error -select_streams v:0 -show_entries stream=field_order -of csv=p=0 "file:$1"; }

# "SSIM PSNR" of output $1 against source $2.
quality() {
  local out=$1 src=$2 w h rate deint=""
  IFS=, read -r w h rate < <(ffprobe -v error -select_streams v:0 -show_entries stream=width,height,avg_frame_rate \
    -of csv=p=0 "file:$out")
  case $(field_order "$src") in tt | bb | tb | bt) deint="bwdif=mode=send_frame," ;; esac
  local graph="[0:v]setpts=PTS-STARTPTS,format=yuv420p,split[o1][o2];"
  graph+="[1:v]${deint}setpts=PTS-STARTPTS,fps=$rate,scale=$w:$h:flags=bicubic,format=yuv420p,split[r1][r2];"
  graph+="[o1][r1]ssim[s];[o2][r2]psnr[p]"
  local log
  log=$(nice -n 10 ffmpeg -hide_banner -nostdin -i "file:$out" -i "file:$src" -filter_complex "$graph" \
    -map '[s]' -f null - -map '[p]' -f null - 2>&1) || { echo "measuring $out failed: $log" >&2; return 1; }
  local ssim psnr
  ssim=$(sed -n 's/.*SSIM .* All:\([0-9.]*\).*/\1/p' <<<"$log" | tail -1)
  psnr=$(sed -n 's/.*PSNR .* average:\([0-9.inf]*\).*/\1/p' <<<"$log" | tail -1)
  echo "${ssim:-0} ${psnr:-0}"
}

# The value after option $1 in the argument vector given after it.
option_value() {
  local option=$1 i
  shift
  local args=("$@")
  for ((i = 0; i + 1 < ${#args[@]}; i++)); do
    [[ ${args[i]} == "$option" ]] && { echo "${args[i + 1]}"; return 0; }
  done
  return 0
}

kbits() { awk -v v="$1" 'BEGIN { n = v + 0; if (v ~ /[kK]$/) n *= 1; else if (v ~ /[mM]$/) n *= 1000; else n /= 1000; print n }'; }

# "profile@level" of a file's video, as ffprobe names them.
profile_level() {
  local codec profile level
  IFS=, read -r codec profile level < <(ffprobe -v error -select_streams v:0 \
    -show_entries stream=codec_name,profile,level -of csv=p=0 "file:$1")
  case $codec in
    h264) level=$(awk -v l="$level" 'BEGIN { printf "%.1f", l / 10 }') ;;
    hevc) level=$(awk -v l="$level" 'BEGIN { printf "%.1f", l / 30 }') ;;
  esac
  echo "$codec $profile@$level"
}

# The largest share of the buffer any stretch of the video needs at rate
# MAXRATE kbit/s: over 1.00 means the stream does not fit BUFSIZE kbit.
cap_use() {
  local file=$1 maxrate=$2 bufsize=$3
  ffprobe -v error -select_streams v:0 -show_entries packet=dts_time,duration_time,size -of csv=p=0 "file:$file" |
    awk -F, -v r="$maxrate" -v b="$bufsize" '
      $1 != "N/A" {
        t = $1 + 0; d = ($2 == "N/A" ? 0 : $2 + 0); bits = $3 * 8 / 1000
        # Before this packet: the least of (bits so far - r * start time).
        low = (n++ == 0 || total - r * t < low) ? total - r * t : low
        total += bits
        over = total - r * (t + d) - low
        if (over > worst) worst = over
      }
      END { printf "%.2f", (worst > 0 ? worst : 0) / b }'
}

# Runs the argument vector $@ alone under GNU time; prints its CPU seconds.
cpu_run() {
  local log=$work/tmp/run.log
  if ! nice -n 10 /usr/bin/time -f "%U %S" -o "$work/tmp/time.txt" "$@" >"$log" 2>&1; then
    echo "failed: $*" >&2
    tail -5 "$log" >&2
    return 1
  fi
  awk '{ printf "%.2f", $1 + $2 }' "$work/tmp/time.txt"
}

# One side on one clip, from the cache when the same command already ran on
# the same clip: "cpu size ssim psnr profile@level cap".
measure() {
  local side=$1 clip=$2 src=$corpus/$2 out=$work/tmp/$1.$3
  shift 3
  local argv=("$@") key cached
  # The output's path differs between runs; the command's words do not.
  key=$({
    printf '%s\0' "$clip" "$(stat -c '%s %Y' "$src")"
    printf '%s\0' "${argv[@]}" | sed "s|$work|WORK|g"
  } | sha1sum | cut -c1-16)
  cached=$work/cache/$key
  if [[ ! -s $cached ]]; then
    echo "  $side: $clip" >&2
    rm -f -- "$out"
    local cpu size ssim psnr pl cap="-"
    cpu=$(cpu_run "${argv[@]}")
    size=$(stat -c %s "$out")
    read -r ssim psnr < <(quality "$out" "$src")
    pl=$(profile_level "$out" | tr ' ' '_')
    local maxrate bufsize
    maxrate=$(option_value -maxrate "${argv[@]}")
    bufsize=$(option_value -bufsize "${argv[@]}")
    if [[ -n $maxrate && -n $bufsize ]]; then
      cap=$(cap_use "$out" "$(kbits "$maxrate")" "$(kbits "$bufsize")")
    fi
    echo "$cpu $size $ssim $psnr $pl $cap" >"$cached.part"
    mv -- "$cached.part" "$cached"
    rm -f -- "$out"
  fi
  cat "$cached"
}

# --- the run ---

echo "Norvale: $manufacturer / $device_name ${kbps:+$kbps kbit/s }${resolution} from $profiles" >&2
echo "Peer: ${peer[*]}" >&2
rows=()
for clip in "${clips[@]}"; do
  src=$corpus/$clip
  [[ -s $src ]] || { echo "no clip $src: run bench/quality_corpus.sh $corpus" >&2; exit 2; }
  HOME=$work/home XDG_CONFIG_HOME=$work/home/.config "$profile_args" "$profiles" "$manufacturer" "$device_name" "$kbps" "$resolution" "$src" \
    "$work/tmp/norvale.out" >"$work/tmp/argv" || { echo "bench_profile_args failed for $clip" >&2; exit 1; }
  mapfile -d '' -t norvale_argv <"$work/tmp/argv"
  peer_argv=()
  for word in "${peer[@]}"; do
    word=${word//@INPUT@/$src}
    peer_argv+=("${word//@OUTPUT@/$work/tmp/peer.$peer_ext}")
  done
  read -r n_cpu n_size n_ssim n_psnr n_pl n_cap < <(measure norvale "$clip" out "${norvale_argv[@]}")
  read -r p_cpu p_size p_ssim p_psnr p_pl _ < <(measure peer "$clip" "$peer_ext" "${peer_argv[@]}")
  [[ -n ${n_cpu:-} && -n ${p_cpu:-} ]] || { echo "measuring $clip failed" >&2; exit 1; }
  rows+=("$clip $n_cpu $p_cpu $n_size $p_size $n_ssim $p_ssim $n_psnr $p_psnr $n_pl $n_cap $p_pl")
done

printf '%s\n' "${rows[@]}" | awk '
  function mb(b) { return sprintf("%.2f", b / 1e6) }
  BEGIN {
    print "| Clip | CPU s (Norvale / peer) | MB (Norvale / peer) | SSIM (Norvale / peer) | PSNR dB (Norvale / peer) | Norvale profile@level, cap use | Peer profile@level |"
    print "|---|---:|---:|---:|---:|---|---|"
  }
  {
    printf "| %s | %.1f / %.1f | %s / %s | %.4f / %.4f | %.2f / %.2f | %s, %s | %s |\n",
      $1, $2, $3, mb($4), mb($5), $6, $7, $8, $9, $10, $11, $12
    nc += $2; pc += $3; ns += $4; ps += $5; nq += $6; pq += $7; n++
    d = $6 - $7; if (n == 1 || d < worst) { worst = d; worstClip = $1 }
    if ($11 != "-" && $11 + 0 > 1.0) over++
  }
  END {
    printf "| **%d clips** | **%.1f / %.1f (%.2fx)** | **%s / %s (%.2fx)** | **%.4f / %.4f** | | %s | |\n",
      n, nc, pc, nc / pc, mb(ns), mb(ps), ns / ps, nq / n, pq / n, (over ? over " over the cap" : "all within the cap")
    printf "\nCPU %.2fx, size %.2fx, mean SSIM %.4f vs %.4f, worst clip %s (%+.4f)\n",
      nc / pc, ns / ps, nq / n, pq / n, worstClip, worst
  }'

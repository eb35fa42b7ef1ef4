#!/usr/bin/env bash
# What Norvale adds to the converter's own work, end to end: the same short
# clips converted with plain ffmpeg (one after another, then all at once) and
# with `norvale --headless --jobs 1|2|4`, with the very same ffmpeg arguments
# (bench_profile_args prints what the worker would run). Reports wall time,
# Norvale's own CPU time and peak memory (its threads only, sampled from
# /proc), and the totals GNU time sees (Norvale and its converters together).
#
# Usage: bench/headless_overhead.sh [BUILD_DIR]
#   BUILD_DIR   a build with the `benchmarks` target built (default: build-bench
#               beside this folder):
#                 cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
#                 ninja -C build-bench benchmarks
# Environment: CLIPS (default 6), CLIP_SECONDS (2), REPEATS (3; the median
# run is shown). Needs GNU time as /usr/bin/time: apt-get install time.
# Takes about a minute on 2 cores.
set -euo pipefail
shopt -s nullglob inherit_errexit

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
build=$(cd "${1:-$here/../build-bench}" && pwd)
clips=${CLIPS:-6}
seconds=${CLIP_SECONDS:-2}
repeats=${REPEATS:-3}

norvale=$build/app/norvale
args_tool=$build/bench/bench_profile_args
profiles=$build/app/profiles.txt
gnu_time=/usr/bin/time
for needed in "$norvale" "$args_tool" "$profiles"; do
  [[ -e $needed ]] || { echo "missing $needed: run ninja -C $build benchmarks" >&2; exit 2; }
done
[[ -x $gnu_time ]] || { echo "GNU time is needed: apt-get install time" >&2; exit 2; }
command -v ffmpeg >/dev/null || { echo "ffmpeg is needed: apt-get install ffmpeg" >&2; exit 2; }

# shellcheck source=bench/common.sh
source "$here/common.sh"
bench_small_target
bench_work_folder overhead
mkdir -p "$work/clips" "$work/args"
# Neither side may pick up a profiles.txt from where the script was started.
cd "$work"

# A builtin sleep: the poller must not fork a process every few milliseconds.
exec {sleep_fd}<> <(:)
nap() { read -r -t "$1" -u "$sleep_fd" || true; }

ticks=$(getconf CLK_TCK)

echo "Making $clips clips of $seconds s (640x360, 25 fps, MPEG-4 + MP2 in AVI)..." >&2
sources=()
for ((i = 1; i <= clips; i++)); do
  clip=$work/clips/clip$i.avi
  bench_clip "$clip" "$seconds" $((200 + 50 * i))
  sources+=("$clip")
  "$args_tool" "$profiles" "$manufacturer" "$device" "$kbps" "$resolution" \
    "$clip" "$work/plain/clip$i.mp4" >"$work/args/clip$i"
done

# Runs clip i's converter command exactly as the profile gives it.
run_plain() { run_argv "$work/args/clip$1"; }

plain_sequential() {
  for ((i = 1; i <= clips; i++)); do run_plain "$i"; done
}

plain_parallel() {
  local pids=()
  for ((i = 1; i <= clips; i++)); do
    run_plain "$i" &
    pids+=($!)
  done
  local failed=0
  for pid in "${pids[@]}"; do wait "$pid" || failed=1; done
  return "$failed"
}

# Prints "wall_s" for a plain run.
time_plain() {
  rm -rf -- "$work/plain"
  mkdir -p "$work/plain"
  local start end
  start=$(now_ns)
  "$1"
  end=$(now_ns)
  local made=("$work"/plain/*.mp4)
  ((${#made[@]} == clips)) || { echo "plain ffmpeg made ${#made[@]} of $clips files" >&2; exit 1; }
  echo "$(((end - start) / 1000000))"
}

# Prints "wall_ms own_cpu_ms own_peak_kB total_cpu_ms total_peak_kB" for one
# headless run with the given number of jobs.
time_norvale() {
  local jobs=$1 out=$work/out-$1
  rm -rf -- "$out"
  local start end
  start=$(now_ns)
  "$gnu_time" -f "%e %U %S %M" -o "$work/time.txt" \
    "$norvale" --headless --manufacturer "$manufacturer" --device "$device" --kbps "$kbps" \
    --resolution "$resolution" --output "$out" --overwrite --jobs "$jobs" "${sources[@]}" \
    >"$work/norvale.log" 2>&1 &
  local timer=$!
  # Norvale is GNU time's only child.
  local pid=""
  while [[ -z $pid ]] && kill -0 "$timer" 2>/dev/null; do
    # The file holds no line end, so read reports end of file even on success.
    read -r pid _ 2>/dev/null <"/proc/$timer/task/$timer/children" || true
    [[ -n $pid ]] || nap 0.002
  done
  local own_ticks=0 peak=0 line rest fields key value
  while [[ -n $pid ]] && [[ -r /proc/$pid/stat ]]; do
    # Still readable while a zombie, with the final times; the memory lines
    # go with the exit, so the highest value seen is kept.
    if read -r line 2>/dev/null <"/proc/$pid/stat"; then
      rest=${line##*) }
      read -r -a fields <<<"$rest"
      own_ticks=$((fields[11] + fields[12]))
    fi
    while read -r key value _; do
      if [[ $key == VmHWM: ]] && ((value > peak)); then peak=$value; fi
    done 2>/dev/null <"/proc/$pid/status" || true
    nap 0.02
  done
  local status=0
  wait "$timer" || status=$?
  end=$(now_ns)
  if ((status != 0)); then
    echo "norvale --jobs $jobs failed ($status):" >&2
    cat "$work/norvale.log" >&2
    exit 1
  fi
  local made=("$out"/*.mp4)
  ((${#made[@]} == clips)) || { echo "norvale made ${#made[@]} of $clips files" >&2; exit 1; }
  local elapsed user sys maxrss
  read -r elapsed user sys maxrss <"$work/time.txt"
  local total_ms
  total_ms=$(awk -v u="$user" -v s="$sys" 'BEGIN { printf "%d", (u + s) * 1000 }')
  echo "$(((end - start) / 1000000)) $((own_ticks * 1000 / ticks)) $peak $total_ms $maxrss"
}

# Start-up and shutdown alone: the profiles, the settings, the Qt core objects.
time_startup() {
  local start end
  start=$(now_ns)
  "$norvale" --headless --list-devices >/dev/null
  end=$(now_ns)
  echo "$(((end - start) / 1000000))"
}


echo "Measuring ($repeats runs each, median shown)..." >&2
startup=$(repeat time_startup)
seq_ms=$(repeat time_plain plain_sequential)
par_ms=$(repeat time_plain plain_parallel)
declare -A norvale_runs
for jobs in 1 2 4; do norvale_runs[$jobs]=$(repeat time_norvale "$jobs"); done

cpu=$(lscpu | awk -F: '/^Model name/ { gsub(/^ +/, "", $2); print $2; exit }')
echo
echo "Machine: $(nproc) cores ($cpu); $(ffmpeg -version | head -1 | cut -d' ' -f1-3)"
echo "Clips: $clips x $seconds s, 640x360 -> $manufacturer / $device, $kbps kbit/s, $resolution"
echo "Norvale start-up and exit (--list-devices): $startup ms"
echo
echo "| Run | Wall (s) | Norvale's own CPU (s) | Norvale's own peak RSS (MB) | CPU with converters (s) | Peak RSS, any process (MB) |"
echo "|---|---:|---:|---:|---:|---:|"
fmt_s() { awk -v v="$1" 'BEGIN { printf "%.2f", v / 1000 }'; }
fmt_mb() { awk -v v="$1" 'BEGIN { printf "%.1f", v / 1024 }'; }
echo "| ffmpeg, one after another | $(fmt_s "$seq_ms") | – | – | – | – |"
echo "| ffmpeg, $clips at once | $(fmt_s "$par_ms") | – | – | – | – |"
for jobs in 1 2 4; do
  read -r wall own peak total maxrss <<<"${norvale_runs[$jobs]}"
  echo "| norvale --headless --jobs $jobs | $(fmt_s "$wall") | $(fmt_s "$own") | $(fmt_mb "$peak") | $(fmt_s "$total") | $(fmt_mb "$maxrss") |"
done
read -r wall1 _ <<<"${norvale_runs[1]}"
echo
echo "Added per job with --jobs 1 (norvale minus ffmpeg one after another, divided by $clips): $(fmt_s $(((wall1 - seq_ms) / clips))) s"

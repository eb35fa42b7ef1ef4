#!/usr/bin/env bash
# A batch through `norvale --headless --jobs 2` against GNU parallel -j2
# running the very same converter argument vectors (bench_profile_args prints
# what a worker would run), on two sets of clips: 24 of 4 s and 48 of 1 s.
# Norvale also reads every source and every output back (its check before
# "Done"), through its own long-running probe helper. A third run gives
# parallel that reading the way Norvale did it before the helper: ffprobe,
# ffmpeg, ffprobe per clip. The first ratio shows what the engine adds.
#
# Usage: bench/batch_vs_parallel.sh [BUILD_DIR]  (default: build-bench beside
#        this folder; needs the norvale and bench_profile_args targets)
# Needs GNU parallel (apt-get install parallel). Environment: REPEATS (1).
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
build=$(cd "${1:-$here/../build-bench}" && pwd)
repeats=${REPEATS:-1}
norvale=$build/app/norvale
args_tool=$build/bench/bench_profile_args
profiles=$here/../profiles.txt
for needed in "$norvale" "$args_tool"; do
  [[ -x $needed ]] || { echo "missing $needed: build the norvale and bench_profile_args targets" >&2; exit 2; }
done
command -v parallel >/dev/null || { echo "GNU parallel is needed: apt-get install parallel" >&2; exit 2; }

# shellcheck source=bench/common.sh
source "$here/common.sh"
bench_small_target
bench_work_folder batch
cd "$work"

now_ms() { echo $(($(now_ns) / 1000000)); }

probe() { ffprobe -v error -print_format json -show_format -show_streams "file:$1" >/dev/null; }
# The same for clip N (its argument file), with the source read before and
# the output read back after, as Norvale does.
run_checked() {
  local dir=${1%/args/*} name=${1##*/}
  probe "$dir/clips/$name.avi"
  run_argv "$1"
  probe "$dir/plain/$name.mp4"
}
export -f run_argv probe run_checked

# set_name count seconds
bench_set() {
  local name=$1 count=$2 seconds=$3
  local dir=$work/$name
  mkdir -p "$dir/clips" "$dir/args"
  local sources=() i
  for ((i = 1; i <= count; i++)); do
    local clip=$dir/clips/clip$i.avi
    bench_clip "$clip" "$seconds" $((200 + 10 * i))
    sources+=("$clip")
    "$args_tool" "$profiles" "$manufacturer" "$device" "$kbps" "$resolution" "$clip" "$dir/plain/clip$i.mp4" \
      >"$dir/args/clip$i"
  done
  local best_plain="" best_checked="" best_norvale="" r start end
  for ((r = 1; r <= repeats; r++)); do
    rm -rf -- "$dir/plain" && mkdir -p "$dir/plain"
    start=$(now_ms)
    parallel -j2 run_argv ::: "$dir"/args/clip*
    end=$(now_ms)
    ((end - start < ${best_plain:-999999999})) && best_plain=$((end - start))

    rm -rf -- "$dir/plain" && mkdir -p "$dir/plain"
    start=$(now_ms)
    parallel -j2 run_checked ::: "$dir"/args/clip*
    end=$(now_ms)
    ((end - start < ${best_checked:-999999999})) && best_checked=$((end - start))

    rm -rf -- "$dir/out"
    start=$(now_ms)
    "$norvale" --headless --manufacturer "$manufacturer" --device "$device" --kbps "$kbps" \
      --resolution "$resolution" --output "$dir/out" --jobs 2 "${sources[@]}" >"$dir/norvale.log" 2>&1 ||
      { echo "norvale failed:" >&2; tail -5 "$dir/norvale.log" >&2; exit 1; }
    end=$(now_ms)
    ((end - start < ${best_norvale:-999999999})) && best_norvale=$((end - start))
    local made
    made=$(find "$dir/out" -name '*.mp4' | wc -l)
    ((made == count)) || { echo "norvale made $made of $count files" >&2; exit 1; }
  done
  awk -v n="$name" -v p="$best_plain" -v c="$best_checked" -v v="$best_norvale" 'BEGIN {
    printf "%-10s parallel ffmpeg %6.2f s | parallel probe+ffmpeg+probe %6.2f s | norvale %6.2f s | ratio %.3f (against ffmpeg alone), %.3f (against probe+ffmpeg+probe)\n",
      n, p / 1000, c / 1000, v / 1000, v / p, v / c }'
}

bench_set "24x4s" 24 4
bench_set "48x1s" 48 1

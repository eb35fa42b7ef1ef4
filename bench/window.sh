#!/usr/bin/env bash
# The window's figures in docs/benchmarks.md ("A long queue in the window"):
#   1. bench_window: ten thousand files queued, ten workers converting with
#      the tests' stand-in converter; the cost of one progress report, the
#      event loop's longest gap, memory per queued row, time to queue them;
#   2. the window's start to its first paint (bench_window_start, which runs
#      the program's own RunWindow);
#   3. `norvale --headless --list-devices` from start to exit (hyperfine when
#      installed: apt-get install hyperfine);
#   4. an idle window with an empty queue: how often each of its threads
#      woke up in IDLE_SECONDS (context switches from /proc/PID/task/*/status).
#
# Usage: bench/window.sh [BUILD_DIR]
#   BUILD_DIR   a build with the window benchmarks built (default: build-bench
#               beside this folder):
#                 ninja -C BUILD_DIR bench_window bench_window_start norvale
#               (the window benchmarks exist only in a build with the tests,
#               whose stand-in converter they use)
# Environment: ROWS (10000), RUN_SECONDS (15), STARTS (10), IDLE_SECONDS (10).
# Runs on Qt's offscreen platform unless QT_QPA_PLATFORM says otherwise.
set -euo pipefail
shopt -s nullglob inherit_errexit

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
build=$(cd "${1:-$here/../build-bench}" && pwd)
rows=${ROWS:-10000}
run_seconds=${RUN_SECONDS:-15}
starts=${STARTS:-10}
idle_seconds=${IDLE_SECONDS:-10}
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}

norvale=$build/app/norvale
for needed in "$build/bench/bench_window" "$build/bench/bench_window_start" "$norvale"; do
  [[ -x $needed ]] || { echo "missing $needed: ninja -C $build bench_window bench_window_start norvale" >&2; exit 2; }
done

# Every process here gets a home of its own: no real settings, no saved
# queue to offer, no running Norvale to hand files to.
scratch=$(mktemp -d "${TMPDIR:-/tmp}/norvale-window-bench.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
# shellcheck source=bench/common.sh
source "$here/common.sh"
own_home() {
  bench_home "$scratch/$1"
  export NORVALE_INSTANCE_TAG=bench-$1
}

echo "== 1. $rows queued rows, ten workers reporting for $run_seconds s"
"$build/bench/bench_window" "$rows" "$run_seconds"

echo
echo "== 2. window start to first paint ($starts runs, seconds)"
for ((i = 0; i < starts; i++)); do
  NORVALE_BENCH_T0=$EPOCHREALTIME "$build/bench/bench_window_start"
done | sort -n | awk '{ t[NR] = $1 } END { printf "median %.3f  min %.3f  max %.3f\n", t[int((NR + 1) / 2)], t[1], t[NR] }'

echo
echo "== 3. norvale --headless --list-devices, start to exit"
(
  own_home list
  if command -v hyperfine >/dev/null; then
    hyperfine --style basic --warmup 3 --runs 30 -N "$norvale --headless --list-devices"
  else
    for ((i = 0; i < 30; i++)); do
      start=$EPOCHREALTIME
      "$norvale" --headless --list-devices >/dev/null
      echo "$start $EPOCHREALTIME"
    done | awk '{ t[NR] = $2 - $1 } END { n = asort(t); printf "median %.4f s  min %.4f s  max %.4f s\n", t[int((n + 1) / 2)], t[1], t[n] }'
  fi
)

echo
echo "== 4. idle window, empty queue: wake-ups per thread in $idle_seconds s"
(
  own_home idle
  "$norvale" >/dev/null 2>&1 &
  pid=$!
  # Context switches (voluntary + involuntary) of each thread, by task id.
  snapshot() {
    local task line total name
    for task in /proc/"$pid"/task/*; do
      total=0
      while read -r line; do
        case $line in
          voluntary_ctxt_switches:* | nonvoluntary_ctxt_switches:*) total=$((total + ${line##*:})) ;;
        esac
      done <"$task/status" || continue
      read -r name <"$task/comm" || continue
      echo "${task##*/} $name $total"
    done
  }
  sleep 3  # the start settles
  before=$(snapshot)
  sleep "$idle_seconds"
  after=$(snapshot)
  kill -TERM "$pid"
  wait "$pid" || true
  join <(sort <<<"$before") <(sort <<<"$after") |
    awk -v s="$idle_seconds" '{ d = $5 - $3; sum += d; printf "  %-8s %-16s %6d  (%d since its start)\n", $1, $2, d, $5 }
                              END { printf "  all threads: %d wake-ups in %d s (%.1f per second)\n", sum, s, sum / s }'
)

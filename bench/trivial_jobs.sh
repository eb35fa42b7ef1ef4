#!/usr/bin/env bash
# Jobs per second through the headless mode when the jobs themselves cost
# nothing: what the engine's own hand-overs and waits allow. The converter
# and the media probe helper are stand-ins that answer at once (a converter
# that writes one byte and exits, a norvale-probe that describes every file
# as a 1 s clip), so what is timed is Norvale: queueing, dispatch, the
# worker's steps, process start-up, the acknowledgement and the next
# dispatch. The program is copied into the work folder, because the probe
# helper is looked for beside it.
#
# Usage: bench/trivial_jobs.sh [BUILD_DIR]   (default: build-bench beside
#        this folder; needs the norvale target built)
# Environment: JOBS (default 200), WORKERS (4), REPEATS (3; the best run and
# the median are shown).
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
build=$(cd "${1:-$here/../build-bench}" && pwd)
jobs=${JOBS:-200}
workers=${WORKERS:-4}
repeats=${REPEATS:-3}
built=$build/app/norvale
[[ -x $built ]] || { echo "missing $built: build the norvale target" >&2; exit 2; }

# shellcheck source=bench/common.sh
source "$here/common.sh"
export BENCH_COUNTS=
bench_trivial_world trivial "$built"
sources=()
for ((i = 1; i <= jobs; i++)); do sources+=("clips/clip$i.avi"); done

rates=()
for ((r = 1; r <= repeats; r++)); do
  rm -rf -- out
  start=$(now_ns)
  "$norvale" --headless --manufacturer Bench --device Trivial --jobs "$workers" --output out "${sources[@]}" \
    >run.log 2>&1 || { echo "norvale failed:" >&2; tail -5 run.log >&2; exit 1; }
  end=$(now_ns)
  made=$(find out -type f | wc -l)
  ((made == jobs)) || { echo "made $made of $jobs files" >&2; tail -5 run.log >&2; exit 1; }
  rates+=("$(awk -v n="$jobs" -v ns=$((end - start)) 'BEGIN { printf "%.0f", n / (ns / 1e9) }')")
done
sorted=$(printf '%s\n' "${rates[@]}" | sort -n)
echo "jobs=$jobs workers=$workers runs: ${rates[*]} jobs/s; median $(sed -n "$(((repeats + 1) / 2))p" <<<"$sorted"), best $(tail -1 <<<"$sorted")"

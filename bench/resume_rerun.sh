#!/usr/bin/env bash
# What a run started again with --resume costs when its files are already
# converted: JOBS sources converted once with --resume, then the same run
# again (every file found in the output folder's record), and again without
# the record (every file checked in place: the source and the output probed).
# The converter and the probe helper are stand-ins that answer at once and
# count their calls (as bench/trivial_jobs.sh), so what is timed is Norvale's
# own work per file and the counts say how many probes and conversions each
# run started. The program is copied into the work folder, because the probe
# helper is looked for beside it.
#
# Usage: bench/resume_rerun.sh [BUILD_DIR]   (default: build-bench beside
#        this folder; needs the norvale target built)
# Environment: JOBS (default 1000), WORKERS (4), REPEATS (3; the median is
# shown for the reruns).
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
build=$(cd "${1:-$here/../build-bench}" && pwd)
jobs=${JOBS:-1000}
workers=${WORKERS:-4}
repeats=${REPEATS:-3}
built=$build/app/norvale
[[ -x $built ]] || { echo "missing $built: build the norvale target" >&2; exit 2; }

# shellcheck source=bench/common.sh
source "$here/common.sh"
export BENCH_COUNTS
bench_trivial_world resume "$built"
BENCH_COUNTS=$work/counts
mkdir -p "$BENCH_COUNTS"
find "$work/clips" -type f -print0 | sort -z >list

count() { [[ -f $BENCH_COUNTS/$1 ]] && wc -c <"$BENCH_COUNTS/$1" | tr -d ' ' || echo 0; }

# One run with --resume: prints "seconds probes conversions already-converted".
run() {
  rm -f -- "$BENCH_COUNTS"/*
  local start end
  start=$(now_ns)
  "$norvale" --headless --manufacturer Bench --device Trivial --jobs "$workers" --output out --resume \
    --null --files-from list >run.log 2>&1 || { echo "norvale failed:" >&2; tail -5 run.log >&2; exit 1; }
  end=$(now_ns)
  local skipped
  skipped=$(sed -n 's/.* converted, \([0-9]*\) already converted,.*/\1/p' run.log)
  awk -v ns=$((end - start)) -v p="$(count probes)" -v c="$(count conversions)" -v s="${skipped:-0}" \
    'BEGIN { printf "%.2f %d %d %d\n", ns / 1e9, p, c, s }'
}

first=$(run)
made=$(find out -type f -name '*.mp4' | wc -l)
((made == jobs)) || { echo "made $made of $jobs files" >&2; exit 1; }
recorded=$(repeat run)
fallback() {
  rm -f out/.norvale-manifest.jsonl
  run
}
unrecorded=$(repeat fallback)
((made == $(find out -type f -name '*.mp4' | wc -l))) || { echo "a rerun wrote new outputs" >&2; exit 1; }

echo "files=$jobs workers=$workers (seconds, probes started, conversions started, already converted)"
echo "first run, --resume:             $first"
echo "rerun, --resume, with the record: $recorded"
echo "rerun, --resume, record removed:  $unrecorded"

#!/usr/bin/env bash
# The Slurm recipe of docs/scale-out.md on a real Slurm: Debian's slurm-wlm
# and munge, munged, slurmctld and slurmd started for this one machine with
# their configuration, state and logs in a temporary folder. The job script
# is taken out of the document itself, so the document cannot drift from
# what is tested; only its library= and out= lines are pointed at clips made
# here, and the CPUs and memory per task are given on sbatch's command line
# to fit this machine.
#
# Checks: the array converts every source exactly once, into its task's
# share, and the reports list every source once; one task run again alone
# succeeds and leaves its share as it was; a task cancelled while converting
# and run again ends with exactly its share, no "_1" copies and no partial
# files. Every daemon started here is stopped at the end.
#
# Usage: scripts/slurm-test.sh [BUILD_DIR]   (default: $NORVALE_BUILD_DIR or
#        build; needs the norvale target built)
# Skips (exit 0, with a message) where the daemons cannot be started: not
# root, the packages cannot be installed, or Slurm does not come up.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$(cd "${1:-${NORVALE_BUILD_DIR:-$root/build}}" && pwd)"
skip() {
  echo "slurm-test: SKIPPED: $*"
  exit 0
}
fail() {
  echo "slurm-test: FAILED: $*" >&2
  exit 1
}

[[ -x $build/app/norvale ]] || fail "missing $build/app/norvale: build the norvale target"

# shellcheck source=scripts/slurm-local.sh
source "$root/scripts/slurm-local.sh"
trap slurm_local_down EXIT
slurm_local_up || skip "$slurm_local_error"

# The library: 16 clips of a few seconds, two for each of the 8 shares.
library=$work/library
mkdir -p "$library"
for ((i = 0; i < 16; i++)); do
  name=$(printf 'clip %02d.avi' "$i")
  ffmpeg -nostdin -v error -f lavfi -i testsrc=s=320x240:r=25:d=4 -f lavfi -i sine=d=4 -shortest \
    -c:v mpeg4 -c:a mp2 "$library/$name" || fail "could not make $name"
done
mapfile -d '' -t sources < <(find "$library" -type f -print0 | sort -z)

# The job script out of the document, its two lines pointed here.
script_for() { slurm_local_job_script "$library" "$1"; }
script_for "$work/out" >"$work/run/job.sh"
[[ $(grep -c "^library=$library\$\|^out=$work/out\$" "$work/run/job.sh") -eq 2 ]] ||
  fail "the document's job script has no library= and out= lines"
shares=$(sed -n 's/^shares=\([0-9]*\)$/\1/p' "$work/run/job.sh")
[[ $shares == 8 ]] || fail "the document's job script does not say shares=8"

export PATH=$build/app:$PATH HOME=$work/home
submit() {
  sbatch --parsable --chdir="$work/run" --cpus-per-task=1 --mem-per-cpu=200M "$@"
}
wait_job() { slurm_local_wait "$1" || fail "job $1 did not end within 10 minutes"; }
# Every task of job $1 ended with exit status 0.
all_completed() {
  local states
  states=$(scontrol -o show job "$1" | grep -o 'JobState=[A-Z_]* .*ExitCode=[0-9:]*' | awk '{ print $1 }' | sort -u)
  [[ $states == JobState=COMPLETED ]] || {
    scontrol -o show job "$1" >&2
    cat "$work"/run/norvale-"$1"_*.log >&2 || true
    fail "job $1: $states"
  }
}
# The share of task $1: the sources at positions K, K+8, ...
share_of() {
  local k
  for ((k = $1; k < ${#sources[@]}; k += shares)); do basename "${sources[k]}" .avi; done | sort
}
outputs_in() { find "$1" -maxdepth 1 -type f ! -name '.*' ! -name report.jsonl -printf '%f\n' | sed 's/\.[^.]*$//' | sort; }
partial_files() { find "$1" -name '.*.part-*' | wc -l; }

echo "== the array converts every source exactly once"
job=$(submit job.sh)
wait_job "$job"
all_completed "$job"
for ((task = 0; task < shares; task++)); do
  [[ $(outputs_in "$work/out/$task") == "$(share_of "$task")" ]] ||
    fail "task $task wrote [$(outputs_in "$work/out/$task" | tr '\n' ' ')], its share is [$(share_of "$task" | tr '\n' ' ')]"
  [[ $(partial_files "$work/out/$task") -eq 0 ]] || fail "task $task left partial files"
done
reported=$(cat "$work"/out/*/report.jsonl | jq -r 'select(.status == "converted" or .status == "copied") | .source' | sort)
[[ $reported == "$(printf '%s\n' "${sources[@]}" | sort)" ]] || fail "the reports do not list every source once: $reported"
[[ $(cat "$work"/out/*/report.jsonl | wc -l) -eq ${#sources[@]} ]] || fail "the reports have more lines than sources"

echo "== one task run again alone keeps its share as it was"
before=$(find "$work/out/3" -type f ! -name report.jsonl -printf '%f %i %s %T@\n' | sort)
again=$(submit --array=3 job.sh)
wait_job "$again"
all_completed "$again"
after=$(find "$work/out/3" -type f ! -name report.jsonl -printf '%f %i %s %T@\n' | sort)
[[ $before == "$after" ]] || fail "task 3 run again changed its folder: [$before] -> [$after]"
grep -q "^0 converted, 2 already converted, 0 failed, 0 not queued$" "$work/run/norvale-${again}_3.log" ||
  fail "task 3 run again: $(tail -3 "$work/run/norvale-${again}_3.log")"

echo "== a task cancelled while converting, run again, ends with exactly its share"
script_for "$work/out2" >"$work/run/job2.sh"
cancelled=$(submit --array=5 job2.sh)
# Cancelled once its first file has ended (its report line is written) and
# the second converts: one CPU per task gives --jobs 1.
for ((i = 0; i < 3000; i++)); do
  [[ -s $work/out2/5/report.jsonl ]] && break
  sleep 0.05
done
scancel "$cancelled"
wait_job "$cancelled"
[[ $(partial_files "$work/out2/5") -eq 0 ]] || fail "the cancelled task left partial files"
done_before=$(outputs_in "$work/out2/5" | grep -c . || true)
echo "slurm-test: cancelled with $done_before of 2 files converted"
rerun=$(submit --array=5 job2.sh)
wait_job "$rerun"
all_completed "$rerun"
[[ $(outputs_in "$work/out2/5") == "$(share_of 5)" ]] ||
  fail "task 5 run again holds [$(outputs_in "$work/out2/5" | tr '\n' ' ')], its share is [$(share_of 5 | tr '\n' ' ')]"
[[ $(partial_files "$work/out2/5") -eq 0 ]] || fail "task 5 run again left partial files"
echo "slurm-test: run again: $(grep 'converted, ' "$work/run/norvale-${rerun}_5.log" | tail -1)"
grep -q "^$((2 - done_before)) converted, $done_before already converted, 0 failed" "$work/run/norvale-${rerun}_5.log" ||
  grep -q "^2 converted, 0 failed" "$work/run/norvale-${rerun}_5.log" ||
  fail "task 5 run again: $(tail -3 "$work/run/norvale-${rerun}_5.log")"

echo "slurm-test: passed"

#!/usr/bin/env bash
# The Slurm job array of docs/scale-out.md on a Slurm of one node (this
# machine; scripts/slurm-local.sh) against one `norvale --headless --jobs N`
# run over the same files: what the recipe's split costs where there is
# only one machine to split over. FILES clips of 4 s (320x240 MPEG-4 with
# MP2 sound) are converted for Apple / iPad, the recipe's device. The array
# runs its 8 tasks with one CPU each (sbatch --cpus-per-task=1, so each
# task's --jobs is 1; as many at once as the machine has CPUs); the single
# run gets --jobs equal to the CPUs. Times are from submission until the
# last task has left the queue, and from start to exit.
#
# Usage: bench/slurm_vs_jobs.sh [BUILD_DIR]   (default: build beside this
#        folder; needs the norvale target built). Root only (it starts
#        munged, slurmctld and slurmd).
# Environment: FILES (default 32), REPEATS (3; the median is shown).
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
files=${FILES:-32}
repeats=${REPEATS:-3}
[[ -x $build/app/norvale ]] || { echo "missing $build/app/norvale: build the norvale target" >&2; exit 2; }

# shellcheck source=scripts/slurm-local.sh
source "$root/scripts/slurm-local.sh"
trap slurm_local_down EXIT
slurm_local_up || { echo "cannot start Slurm: $slurm_local_error" >&2; exit 2; }
export PATH=$build/app:$PATH HOME=$work/home

library=$work/library
mkdir -p "$library"
for ((i = 0; i < files; i++)); do
  ffmpeg -nostdin -v error -f lavfi -i testsrc=s=320x240:r=25:d=4 -f lavfi -i sine=d=4 -shortest \
    -c:v mpeg4 -c:a mp2 "$library/$(printf 'clip %02d.avi' "$i")"
done
slurm_local_job_script "$library" "$work/out" >"$work/run/job.sh"

now_ns() { date +%s%N; }
seconds() { awk -v ns="$1" 'BEGIN { printf "%.1f", ns / 1e9 }'; }
median() { sort -n | awk '{ a[NR] = $0 } END { print a[int((NR + 1) / 2)] }'; }

cluster=()
single=()
for ((r = 0; r < repeats; r++)); do
  rm -rf -- "$work/out" "$work/single"
  start=$(now_ns)
  job=$(sbatch --parsable --chdir="$work/run" --cpus-per-task=1 --mem-per-cpu=200M "$work/run/job.sh")
  slurm_local_wait "$job" || { echo "the array did not end" >&2; exit 1; }
  cluster+=("$(seconds $(($(now_ns) - start)))")
  made=$(find "$work/out" -type f -name '*.mp4' | wc -l)
  ((made == files)) || { echo "the array made $made of $files files" >&2; exit 1; }

  start=$(now_ns)
  find "$library" -type f -print0 | sort -z |
    norvale --headless --manufacturer Apple --device "iPad" --output "$work/single" --jobs "$(nproc)" \
      --null --files-from - >"$work/single.log" 2>&1 || { tail -3 "$work/single.log" >&2; exit 1; }
  single+=("$(seconds $(($(now_ns) - start)))")
done
echo "files=$files cpus=$(nproc) runs: array ${cluster[*]} s, one run ${single[*]} s"
echo "median: array of 8 tasks $(printf '%s\n' "${cluster[@]}" | median) s," \
  "one run with --jobs $(nproc) $(printf '%s\n' "${single[@]}" | median) s"

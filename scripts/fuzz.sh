#!/usr/bin/env bash
# Builds the libFuzzer targets (fuzz/) with clang into build-fuzz/ (or
# $NORVALE_FUZZ_BUILD_DIR) and runs each for $NORVALE_FUZZ_SECONDS seconds
# (default 60) on a copy of its seed corpus, so the repository stays as it
# is. Fails when any target finds a crash; the input that caused it is kept
# in <build>/artifacts/<target>/. Arguments name the targets to run (default:
# all), e.g. scripts/fuzz.sh fuzz_settings.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${NORVALE_FUZZ_BUILD_DIR:-$root/build-fuzz}"
seconds="${NORVALE_FUZZ_SECONDS:-60}"

# The project's own packages, then clang and its libFuzzer runtime, which the
# ordinary build and ./test.sh do not need; only what is missing is installed.
"$root/scripts/setup.sh" clang libclang-rt-14-dev

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  targets=(fuzz_settings fuzz_profiles fuzz_converter_output fuzz_command_line)
fi

if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DNORVALE_FUZZ=ON -DNORVALE_BUILD_TESTS=OFF
fi
cmake --build "$build" --target "${targets[@]}"

work="$(mktemp -d "${TMPDIR:-/tmp}/norvale-fuzz.XXXXXX")"
trap 'rm -rf "$work"' EXIT

failed=()
for target in "${targets[@]}"; do
  name="${target#fuzz_}"
  echo "== $target ($seconds s)"
  corpus="$work/$name"
  mkdir -p "$corpus"
  cp -r "$root/fuzz/corpus/$name/." "$corpus/"
  artifacts="$build/artifacts/$target"
  mkdir -p "$artifacts"
  # -timeout: one input that takes this long counts as a hang (a failure).
  if ! "$build/fuzz/$target" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$artifacts/" "$corpus" 2>"$work/$name.log"; then
    tail -n 60 "$work/$name.log"
    failed+=("$target")
  else
    grep -E "^(Done|stat::number_of_executed_units|stat::peak_rss_mb)" "$work/$name.log" || true
  fi
done

if [ ${#failed[@]} -gt 0 ]; then
  echo "Fuzzing found faults in: ${failed[*]} (inputs in $build/artifacts/)" >&2
  exit 1
fi
echo "Fuzzing found nothing."

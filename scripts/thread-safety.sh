#!/usr/bin/env bash
# Builds the libraries with clang's thread-safety check as an error into
# build-tsa/ (or $NORVALE_TSA_BUILD_DIR): every field marked GUARDED_BY must
# be touched with its lock held, every function marked REQUIRES called so,
# and every lock taken released (platform/ThreadAnnotations.h). GCC reads the
# same marks as nothing, so this build is their only check. Build only: the
# tests run in the ordinary build.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${NORVALE_TSA_BUILD_DIR:-$root/build-tsa}"

# The project's own packages, then clang, which the ordinary build does not
# need; only what is missing is installed.
"$root/scripts/setup.sh" clang

launcher=()
if command -v ccache >/dev/null; then launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache); fi
if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug "${launcher[@]}" \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_CXX_FLAGS="-Wthread-safety" -DNORVALE_WERROR=ON -DNORVALE_BUILD_TESTS=OFF
fi
cmake --build "$build" --target \
  norvale_platform norvale_platform_fakes norvale_instance_platform \
  norvale_core norvale_engine \
  norvale_ui norvale_ui_instance norvale_dialogs norvale_qtui
echo "Thread-safety check passed."

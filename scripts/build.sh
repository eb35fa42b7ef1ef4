#!/usr/bin/env bash
# Configures (once) and builds Norvale incrementally into build/ (or $NORVALE_BUILD_DIR).
# Extra arguments are passed to the first cmake configure.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${NORVALE_BUILD_DIR:-$root/build}"
if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE="${NORVALE_BUILD_TYPE:-RelWithDebInfo}" "$@"
fi
cmake --build "$build"

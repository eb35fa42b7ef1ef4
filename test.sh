#!/usr/bin/env bash
# Sets up what is missing, builds, and runs the whole test suite through ctest.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
"$root/scripts/setup.sh"
"$root/scripts/build.sh"
build="${NORVALE_BUILD_DIR:-$root/build}"
cd "$build"
exec ctest --output-on-failure -j2 "$@"

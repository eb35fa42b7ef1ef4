#!/usr/bin/env bash
# Fails when a tracked C++ file differs from what clang-format (.clang-format
# at the top) would make of it, and names each such place.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/setup.sh" clang-format
cd "$root"
git ls-files -z -- '*.cpp' '*.h' | xargs -0 --no-run-if-empty clang-format --dry-run -Werror

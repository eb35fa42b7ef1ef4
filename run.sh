#!/usr/bin/env bash
# Sets up what is missing, builds, and starts Norvale with the given arguments.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
"$root/scripts/setup.sh"
"$root/scripts/build.sh" >&2
exec "${NORVALE_BUILD_DIR:-$root/build}/app/norvale" "$@"

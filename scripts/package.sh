#!/usr/bin/env bash
# Builds the Debian package dist/norvale_<version>_<arch>.deb: a Release build
# for /usr in a folder of its own (build-package, or $NORVALE_PACKAGE_BUILD_DIR)
# with Debian's compiler flags (hardening included), made into a package by
# CPack (settings in data/package.cmake). Prints the package's path last.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${NORVALE_PACKAGE_BUILD_DIR:-$root/build-package}"
dist="$root/dist"

# dpkg-dev: dpkg-buildflags and dpkg-shlibdeps (the Depends); file: CPack
# finds the programs to strip and to ask dpkg-shlibdeps about with it.
"$root/scripts/setup.sh" dpkg-dev file help2man

# Debian's flags as its own packages get them, without -g (the package is
# stripped anyway) and -O2 (the Release build's -O3 decides).
export DEB_BUILD_MAINT_OPTIONS="hardening=+all"
export DEB_CXXFLAGS_MAINT_STRIP="-g -O2"
cxxflags="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)"
ldflags="$(dpkg-buildflags --get LDFLAGS)"

# Tests stay out (the test build checks the code); -Werror too, so that a new
# compiler's new warning cannot stop a package build. Installing does not
# build everything: only what is installed is built below.
cmake -S "$root" -B "$build" -G Ninja \
  -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
  -DCMAKE_CXX_FLAGS="$cxxflags" -DCMAKE_EXE_LINKER_FLAGS="$ldflags" \
  -DNORVALE_BUILD_TESTS=OFF -DNORVALE_WERROR=OFF -DNORVALE_MAN_PAGE=ON \
  -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON "$@" >/dev/null
cmake --build "$build" --target norvale norvale_man_page norvale_package_changelog

mkdir -p "$dist"
(cd "$build" && cpack -G DEB -D CPACK_OUTPUT_FILE_PREFIX="$dist" >/dev/null)
version=$(sed -n 's/^project(Norvale VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
deb="$dist/norvale_${version}_$(dpkg --print-architecture).deb"
[ -f "$deb" ] || { echo "package.sh: CPack did not write $deb" >&2; exit 1; }
echo "$deb"

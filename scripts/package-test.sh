#!/usr/bin/env bash
# Builds the Debian package and tries it as a user gets it: lints it, installs
# it with apt-get, runs the installed program (a real headless conversion),
# checks the desktop entry, AppStream record and man page it installed, then
# purges it and checks that none of its files is left. Installs and removes
# the package "norvale" on this machine (with sudo when not root); one already
# installed is replaced.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/setup.sh" lintian appstream desktop-file-utils man-db

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
export DEBIAN_FRONTEND=noninteractive
work=$(mktemp -d)
cleanup() {
  rm -rf "$work"
  # A failed check must not leave the package behind.
  if dpkg-query -W -f='${Status}' norvale 2>/dev/null | grep -q "ok installed"; then
    "${sudo_cmd[@]}" apt-get purge -y -q norvale >/dev/null || true
  fi
}
trap cleanup EXIT
fail() {
  echo "package-test: $*" >&2
  exit 1
}

"$root/scripts/package.sh" | tee "$work/package.log"
deb=$(tail -n 1 "$work/package.log")

# Errors fail; warnings are shown (data/debian/lintian-overrides holds the
# tags that are understood and accepted).
lintian --fail-on error "$deb"

if dpkg-query -W -f='${Status}' norvale 2>/dev/null | grep -q "ok installed"; then
  "${sudo_cmd[@]}" apt-get purge -y -q norvale >/dev/null
fi
"${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "$deb" >/dev/null
dpkg -L norvale >"$work/files"

# The installed program, in a home of its own, so nobody's settings change.
mkdir -p "$work/home" "$work/runtime" "$work/out"
chmod 700 "$work/runtime"
run() {
  env -i PATH=/usr/bin:/bin HOME="$work/home" XDG_RUNTIME_DIR="$work/runtime" LANG=C.UTF-8 /usr/bin/norvale "$@"
}
version=$(run --version)
[[ $version == "Norvale "* ]] || fail "norvale --version printed '$version'"
run --headless --list-devices >"$work/devices" || fail "norvale --list-devices failed"
IFS='|' read -r maker device <"$work/devices" || fail "norvale --list-devices listed no device"
# MPEG-4 Part 2 in AVI, which no listed device takes as it is: a real
# conversion, not a copy.
ffmpeg -v error -nostdin -f lavfi -i testsrc=duration=1:size=160x120:rate=10 \
  -f lavfi -i sine=duration=1 -c:v mpeg4 -c:a mp2 -shortest "$work/clip.avi"
run --headless --manufacturer "$maker" --device "$device" --output "$work/out" "$work/clip.avi" ||
  fail "the installed norvale did not convert a clip for $maker $device"
[ -n "$(find "$work/out" -type f -size +0)" ] || fail "no converted file in $work/out"

# What the desktop, software centres and man read, as installed.
desktop-file-validate /usr/share/applications/io.github.norvale.Norvale.desktop
appstreamcli validate --no-net /usr/share/metainfo/io.github.norvale.Norvale.metainfo.xml
[ "$(man -w norvale)" = /usr/share/man/man1/norvale.1.gz ] || fail "man does not find norvale(1)"
warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l /usr/share/man/man1/norvale.1.gz 2>&1 >/dev/null)
[ -z "$warnings" ] || fail "man page warnings: $warnings"
bash -c 'source /usr/share/bash-completion/completions/norvale && complete -p norvale' >/dev/null ||
  fail "the bash completion does not load"

"${sudo_cmd[@]}" apt-get purge -y -q norvale >/dev/null
! dpkg-query -W -f='${Status}' norvale 2>/dev/null | grep -q "ok installed" || fail "norvale is still installed"
# Every file of the package is gone, and every folder of its own (shared ones
# such as /usr/share/man stay).
left=()
while IFS= read -r path; do
  [ -e "$path" ] || continue
  [ -d "$path" ] && [[ ${path,,} != *norvale* ]] && continue
  left+=("$path")
done <"$work/files"
[ ${#left[@]} -eq 0 ] || fail "left behind after purge: ${left[*]}"
echo "package-test: $(basename "$deb") builds, lints, installs, converts and purges cleanly"

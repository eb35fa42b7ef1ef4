#!/usr/bin/env bash
# Installs the Debian packages Norvale needs to build, run and test, but only
# those that are missing, so a second run costs one dpkg query. Extra package
# names given as arguments are installed the same way (scripts/fuzz.sh asks
# for clang and its libFuzzer runtime, which ./test.sh does not need).
set -euo pipefail

packages=(
  g++ cmake ninja-build pkg-config
  qt6-base-dev qt6-qpa-plugins qt6-wayland libgl-dev
  qt6-tools-dev qt6-l10n-tools qt6-translations-l10n
  ffmpeg xdg-utils dbus-daemon
  libgtest-dev libgmock-dev locales libbenchmark-dev
  libavformat-dev libavcodec-dev libavutil-dev
  fonts-dejavu-core
  "$@"
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing missing packages: ${missing[*]}"
  sudo_cmd=()
  if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -q
  "${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

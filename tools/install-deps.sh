#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing the client need,
# skipping what is already there.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-webengine-dev qt6-webchannel-dev libqt6webenginecore6-bin libqt6opengl6-dev libgl-dev libx11-dev
  libcurl4-openssl-dev libssl-dev nlohmann-json3-dev libgtest-dev googletest libcups2-dev libzip-dev libexpat1-dev
  xvfb xauth fonts-noto-cjk python3
  clang libclang-rt-14-dev
  python3-xlrd python3-xlwt libfreexl-dev libreoffice-calc-nogui
  util-linux openssl xdotool
  cups cups-client cups-bsd printer-driver-cups-pdf ghostscript poppler-utils zbar-tools
  g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix wine64 wine libgnutls30
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if ((${#missing[@]})); then
  sudo_cmd=()
  [[ $(id -u) -eq 0 ]] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
fi

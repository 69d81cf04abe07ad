#!/usr/bin/env bash
# Cross-builds the Qt-free core, src/platform with its Windows side, xls2json and the core
# tests for 64-bit Windows with Debian's mingw-w64 (GoogleTest built from Debian's sources
# with the same compiler), then runs the tests under Wine in a private, headless prefix
# made for this run. xls2json.exe is compared with LINUX_BUILD's xls2json.
#
# Usage: tools/windows/build-and-test.sh [LINUX_BUILD]
#   LINUX_BUILD  a Linux build of this source (default: build/); its tools/xls2json/xls2json
#   VELMO_WINDOWS_BUILD  where to build (default: build-windows/)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
linux_build=$(realpath "${1:-$root/build}")
build=${VELMO_WINDOWS_BUILD:-$root/build-windows}
toolchain=$root/cmake/mingw-w64-x86_64.cmake
deps=$build/deps
jobs=$(nproc)

linux_xls2json=$linux_build/tools/xls2json/xls2json
if [[ ! -x $linux_xls2json ]]; then
  echo "build-and-test.sh: no $linux_xls2json; build the Linux side first (tools/build.sh)" >&2
  exit 1
fi

# What the core needs beside the toolchain, built or staged once into deps/.
if [[ ! -f $deps/lib/libgtest.a ]]; then
  cmake -S /usr/src/googletest -B "$build/googletest" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=Release -DBUILD_GMOCK=OFF -DCMAKE_INSTALL_PREFIX="$deps" >/dev/null
  cmake --build "$build/googletest" --parallel "$jobs"
  cmake --install "$build/googletest" >/dev/null
fi
# The JSON library is headers only; its package files are copied so that they name deps/.
mkdir -p "$deps/include" "$deps/share/cmake"
ln -sfn /usr/include/nlohmann "$deps/include/nlohmann"
cp -r /usr/share/cmake/nlohmann_json "$deps/share/cmake/"

cmake -S "$root" -B "$build/core" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DVELMO_WINDOWS_PREFIX="$deps" \
  -DCMAKE_BUILD_TYPE=Release -DVELMO_BUILD_GUI=OFF -DVELMO_WITH_CURL=OFF -DVELMO_WITH_XLSX=OFF -DVELMO_BUILD_BENCH=OFF \
  -DVELMO_LINUX_XLS2JSON="$linux_xls2json" >/dev/null
cmake --build "$build/core" --parallel "$jobs"

export WINEPREFIX
WINEPREFIX=$(mktemp -d "${TMPDIR:-/tmp}/velmo-wine.XXXXXX")
wineserver=$(command -v wineserver64 || echo /usr/lib/wine/wineserver64)
cleanup() {
  WINEPREFIX=$WINEPREFIX "$wineserver" -k 2>/dev/null || true
  rm -rf "$WINEPREFIX"
}
trap cleanup EXIT
started=$SECONDS
"$root/tools/windows/wine-run.sh" wineboot --init
# One server for the whole run instead of one per program; wineboot may have left one
# running, which the persistent server then is.
"$wineserver" -p || true
echo "Wine prefix ready in $((SECONDS - started)) s"

ctest --test-dir "$build/core" --output-on-failure --parallel "$jobs"

#!/usr/bin/env bash
# Configures the core, its tests and the fuzz targets with clang and the given sanitizers
# (as -fsanitize takes them) into BUILD, and builds TARGETS (everything by default).
# Usage: tools/sanitize/build.sh SANITIZERS BUILD [TARGET...]
set -euo pipefail
sanitizers=${1:?usage: build.sh SANITIZERS BUILD [TARGET...]}
build=${2:?usage: build.sh SANITIZERS BUILD [TARGET...]}
shift 2
root=$(cd "$(dirname "$0")/../.." && pwd)
# libFuzzer's instrumentation goes along with the address sanitizer only; the thread
# sanitizer does not combine with it.
fuzz=OFF
[[ $sanitizers == *address* ]] && fuzz=ON
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O2 -gline-tables-only" "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -gline-tables-only" \
  -DVELMO_BUILD_GUI=OFF -DVELMO_BUILD_BENCH=OFF -DVELMO_BUILD_TESTS=ON \
  -DVELMO_FUZZ=$fuzz "-DVELMO_SANITIZE=$sanitizers" >/dev/null
targets=()
for target in "$@"; do targets+=(--target "$target"); done
cmake --build "$build" --parallel "$(nproc)" "${targets[@]}"

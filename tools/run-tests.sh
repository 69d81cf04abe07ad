#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the core and GUI tests through
# CTest (GUI ones under Xvfb unless a display is given), then a bounded fuzzing run.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/tools/build.sh"
source "$root/tools/webengine-env.sh"
ensure_display
trap '[[ -n "${XVFB_PID:-}" ]] && kill "$XVFB_PID" 2>/dev/null || true' EXIT
ctest --test-dir "$root/build" --output-on-failure --parallel "$(nproc)"
"$root/fuzz/run.sh" "${VELMO_FUZZ_SECONDS:-120}"

#!/usr/bin/env bash
# Runs the main window benchmark with a display and the WebEngine settings a root
# session needs: run_bench.sh <mainwindow_bench> [options of the benchmark]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
source "$root/tools/webengine-env.sh"
ensure_display
trap '[[ -n "${XVFB_PID:-}" ]] && kill "$XVFB_PID" 2>/dev/null || true' EXIT
"$@"

#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: those of the private CUPS and the
# demo back end, the core and GUI tests through CTest (GUI ones under Xvfb unless a display
# is given, printing to a private CUPS), the Windows build of the core with its tests under
# Wine, the core tests under the address, undefined-behaviour and thread sanitizers, then a
# bounded fuzzing run of each fuzz target.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/tools/build.sh"
source "$root/tools/webengine-env.sh"
cups_dir=$(mktemp -d "${TMPDIR:-/tmp}/velmo-cups.XXXXXX")
cleanup() {
  "$root/tools/cups/stop-cups.sh" "$cups_dir" || true
  rm -rf "$cups_dir"
  if [[ -n "${XVFB_PID:-}" ]]; then kill "$XVFB_PID" 2>/dev/null || true; fi
}
trap cleanup EXIT
ensure_display
# One scheduler for the whole run; every test finds it through CUPS_SERVER and VELMO_CUPS_PDF_DIR.
"$root/tools/cups/start-cups.sh" "$cups_dir"
source "$cups_dir/env"
python3 -B -m unittest discover -s "$root/tools/cups/tests" -q
(cd "$root/tools/demo-server" && python3 -B -m unittest discover -s tests -t . -q)
ctest --test-dir "$root/build" --output-on-failure --parallel "$(nproc)"
"$root/tools/package/check-package.sh" "$root/build"
"$root/tools/sanitize/run-tests.sh"
"$root/tools/windows/build-and-test.sh" "$root/build"
"$root/fuzz/run.sh" "${VELMO_FUZZ_SECONDS:-45}"

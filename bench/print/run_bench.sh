#!/usr/bin/env bash
# Runs the print benchmark on the CUPS of CUPS_SERVER, or on a private one started for it:
# run_bench.sh <print_bench> [options of the benchmark]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
if [[ -z "${CUPS_SERVER:-}" ]]; then
  cups=$(mktemp -d)
  trap '"$root/tools/cups/stop-cups.sh" "$cups"; rm -rf "$cups"' EXIT
  "$root/tools/cups/start-cups.sh" "$cups"
  source "$cups/env"
fi
"$@"

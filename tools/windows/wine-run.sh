#!/usr/bin/env bash
# Runs a Windows program under 64-bit Wine, without a display, in the Wine prefix that
# WINEPREFIX names (tools/windows/build-and-test.sh makes a private one), and exits with
# the program's exit status.
set -euo pipefail
: "${WINEPREFIX:?WINEPREFIX must name a Wine prefix (tools/windows/build-and-test.sh makes one)}"
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
unset DISPLAY WAYLAND_DISPLAY
# Debian installs the loader outside PATH.
wine=$(command -v wine64 || echo /usr/lib/wine/wine64)
exec "$wine" "$@"

#!/usr/bin/env bash
# Makes the .deb from the build folder, unpacks it into a scratch root and starts the
# installed client there, in an empty working folder, until its login dialog shows; then
# asks it to end.
# Needs a display (DISPLAY) and xdotool.
set -euo pipefail
build=${1:?usage: check-package.sh BUILD_DIR}
scratch=$(mktemp -d "${TMPDIR:-/tmp}/velmo-package.XXXXXX")
client=
cleanup() {
  if [[ -n "$client" ]]; then kill "$client" 2>/dev/null || true; wait "$client" 2>/dev/null || true; fi
  rm -rf "$scratch"
}
trap cleanup EXIT

(cd "$build" && cpack -G DEB -B "$scratch/out" >/dev/null)
package=$(ls "$scratch"/out/velmo_*.deb)
dpkg-deb -x "$package" "$scratch/root"
for path in usr/bin/velmo usr/share/applications/velmo.desktop usr/share/icons/hicolor/64x64/apps/velmo.png; do
  [[ -e "$scratch/root/$path" ]] || { echo "check-package.sh: $path missing from $package" >&2; exit 1; }
done
dpkg-deb -f "$package" Depends | grep -q libqt6webenginecore6 ||
  { echo "check-package.sh: the package does not depend on Qt WebEngine" >&2; exit 1; }

mkdir -p "$scratch/work" "$scratch/home"
(cd "$scratch/work" && HOME="$scratch/home" USER="velmo-package-$$" TMPDIR="$scratch" \
  exec "$scratch/root/usr/bin/velmo") &
client=$!
if ! timeout 60 xdotool search --sync --onlyvisible --name '^Brenvik$' >/dev/null; then
  echo "check-package.sh: the installed client showed no login dialog within 60 s" >&2
  exit 1
fi
# Asked to end, as at log-out, it closes the dialog and ends.
kill -TERM "$client"
status=0
timeout 10 tail --pid="$client" -f /dev/null || { echo "check-package.sh: the client did not end when asked" >&2; exit 1; }
wait "$client" || status=$?
client=
[[ $status -eq 0 ]] || { echo "check-package.sh: the client ended with status $status" >&2; exit 1; }
echo "check-package.sh: $(basename "$package") installs, starts and ends when asked"

#!/usr/bin/env bash
# Stops the private CUPS scheduler that tools/cups/start-cups.sh DIR started, if it runs,
# and removes what it placed outside DIR. Keeps the printed PDFs and the logs.
set -euo pipefail
(($# == 1)) || { echo "usage: $0 DIR" >&2; exit 2; }
[[ -d $1 ]] || exit 0
dir=$(cd "$1" && pwd)
# Only a scheduler of this DIR: the number may belong to another process by now. An exited
# one that nobody has reaped yet has no command line any more.
ours() {
  [[ $(tr '\0' ' ' 2>/dev/null < "/proc/$pid/cmdline") == *"-c $dir/etc/cupsd.conf "* ]]
}
if [[ -f $dir/cupsd.pid ]]; then
  pid=$(cat "$dir/cupsd.pid")
  if ours; then
    kill "$pid"
    for _ in $(seq 100); do
      ours || break
      sleep 0.05
    done
    ! ours || kill -KILL "$pid"
  fi
  rm -f "$dir/cupsd.pid" "$dir/env"
fi
if [[ -f $dir/cups-pdf/links ]]; then
  xargs -r -d '\n' rm -f < "$dir/cups-pdf/links"
  rm -f "$dir/cups-pdf/links"
fi

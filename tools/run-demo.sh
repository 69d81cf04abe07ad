#!/usr/bin/env bash
# Installs what is missing, builds, starts the bundled demo back end on 127.0.0.1 and the
# client against it in a working folder of its own (run/), printing to a private CUPS whose
# printers write PDF files into run/cups/pdf/.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
port=${VELMO_DEMO_PORT:-8765}
"$root/tools/build.sh"
source "$root/tools/webengine-env.sh"
server_pid=
cleanup() {
  if [[ -n $server_pid ]]; then kill "$server_pid" 2>/dev/null || true; fi
  "$root/tools/cups/stop-cups.sh" "$root/run/cups" || true
  if [[ -n "${XVFB_PID:-}" ]]; then kill "$XVFB_PID" 2>/dev/null || true; fi
}
trap cleanup EXIT
ensure_display
mkdir -p "$root/run"
if "$root/tools/cups/start-cups.sh" "$root/run/cups"; then
  source "$root/run/cups/env"
else
  echo "run-demo.sh: no private printers; the client prints to this machine's own" >&2
fi

python3 "$root/tools/demo-server/server.py" --port "$port" --service-pages &
server_pid=$!
# The client checks its version as soon as it starts: wait until the back end answers.
for _ in $(seq 100); do
  python3 -c "import urllib.request,sys; urllib.request.urlopen(sys.argv[1], timeout=1)" \
    "http://127.0.0.1:$port/control/ping" 2>/dev/null && break
  kill -0 "$server_pid" 2>/dev/null || { echo "the demo back end did not start (port $port in use?)" >&2; exit 1; }
  sleep 0.1
done

cd "$root/run"
[[ -f VelmoConfig.cfg ]] || python3 "$root/tools/demo-server/server.py" --print-client-config --port "$port" > VelmoConfig.cfg
"$root/build/src/app/velmo"

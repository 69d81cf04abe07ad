# Sourced by the run and test scripts. Chromium refuses its sandbox as root; the product
# itself never sets these.
if [[ $(id -u) -eq 0 ]]; then
  export QTWEBENGINE_DISABLE_SANDBOX=1
  export QTWEBENGINE_CHROMIUM_FLAGS="--no-sandbox --disable-gpu"
fi

# Starts Xvfb when there is no display; sets DISPLAY and XVFB_PID.
ensure_display() {
  if [[ -n "${DISPLAY:-}" ]]; then return; fi
  local n
  for n in $(seq 90 120); do
    [[ -e /tmp/.X11-unix/X$n || -e /tmp/.X$n-lock ]] && continue
    Xvfb ":$n" -screen 0 1600x1000x24 -nolisten tcp >/dev/null 2>&1 &
    XVFB_PID=$!
    export DISPLAY=":$n"
    for _ in $(seq 50); do
      [[ -e /tmp/.X11-unix/X$n ]] && return
      sleep 0.1
    done
  done
  echo "could not start Xvfb" >&2
  exit 1
}

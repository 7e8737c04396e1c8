# Shared by the run, test and bench scripts: paths, build, display, sandbox.
NUVRELA_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
NUVRELA_BUILD=${NUVRELA_BUILD:-$NUVRELA_ROOT/build}

nuvrela_build() {
  # ccache, when present, makes rebuilds of other checkouts of the tree cheap.
  local launcher=()
  if command -v ccache >/dev/null 2>&1; then
    export CCACHE_BASEDIR="$NUVRELA_ROOT" CCACHE_NOHASHDIR=1
    launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  fi
  cmake -S "$NUVRELA_ROOT" -B "$NUVRELA_BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}" >/dev/null
  cmake --build "$NUVRELA_BUILD" -j"$(nproc)"
}

# Starts a private Xvfb when there is no display, and stops it on exit.
nuvrela_ensure_display() {
  if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
    return 0
  fi
  # Xvfb picks a free display number itself and writes it to the given
  # descriptor, so runs started side by side never share a display.
  local numfile
  numfile=$(mktemp)
  Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$numfile" >/dev/null 2>&1 &
  NUVRELA_XVFB_PID=$!
  for _ in $(seq 1 100); do
    [ -s "$numfile" ] && break
    sleep 0.1
  done
  if [ ! -s "$numfile" ]; then
    echo "display: Xvfb did not start" >&2
    rm -f "$numfile"
    return 1
  fi
  export DISPLAY=":$(tr -dc '0-9' <"$numfile")"
  rm -f "$numfile"
  for _ in $(seq 1 50); do
    xdpyinfo >/dev/null 2>&1 && break
    sleep 0.1
  done
  echo "display: started Xvfb on $DISPLAY"
}

nuvrela_stop_display() {
  if [ -n "${NUVRELA_XVFB_PID:-}" ]; then
    kill "$NUVRELA_XVFB_PID" 2>/dev/null || true
  fi
}

# The web engine's sandbox cannot run as root; only then is it turned off.
nuvrela_sandbox_for_root() {
  if [ "$(id -u)" -eq 0 ]; then
    echo "sandbox: running as root, so the web engine sandbox is turned off (QTWEBENGINE_DISABLE_SANDBOX=1)"
    export QTWEBENGINE_DISABLE_SANDBOX=1
  fi
}

nuvrela_runtime_dir() {
  if [ -z "${XDG_RUNTIME_DIR:-}" ] || [ ! -w "${XDG_RUNTIME_DIR}" ]; then
    XDG_RUNTIME_DIR=$(mktemp -d)
    chmod 700 "$XDG_RUNTIME_DIR"
    export XDG_RUNTIME_DIR
  fi
}

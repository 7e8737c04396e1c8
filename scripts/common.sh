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
  local n=90
  while [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ]; do n=$((n + 1)); done
  Xvfb ":$n" -screen 0 1920x1080x24 -nolisten tcp >/dev/null 2>&1 &
  NUVRELA_XVFB_PID=$!
  export DISPLAY=":$n"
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

#!/usr/bin/env bash
# Cost of the new-tab dashboard in the real browser (signed in through the
# test fixture against a dev server, pages from 127.0.0.1):
#   CPU of the browser process and of the X server while the dashboard is
#   shown and animating (goal <= 35 % of one core), while another tab is
#   active and while the window is minimised (goal: nothing drawn, no timer);
#   the time from "+" in the tab strip to the first frame showing the new
#   dashboard (goal: median <= 100 ms).
#
# Environment: BENCH_BIN (default build/bin/nuvrela-bench-dashboard),
# SECONDS_PER_CASE=10, OPENINGS=30, DISPLAY (a private Xvfb is started when unset).
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/../.." && pwd)
bench=${BENCH_BIN:-$root/build/bin/nuvrela-bench-dashboard}
seconds=${SECONDS_PER_CASE:-10}
openings=${OPENINGS:-30}

. "$here/../rendering/bench_common.sh"

[ -x "$bench" ] || die "no bench binary at $bench (cmake --build build --target nuvrela-bench-dashboard)"
ensure_package openbox openbox
ensure_display
# Minimising needs a window manager.
if ! xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; then
    openbox --sm-disable >/dev/null 2>&1 &
    wm_pid=$!
    register_cleanup "stop_pid $wm_pid"
    for ((i = 0; i < 50; i++)); do
        xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
        sleep 0.1
    done
fi
if [ "$(id -u)" -eq 0 ]; then export QTWEBENGINE_DISABLE_SANDBOX=1; fi
if [ -z "${XDG_RUNTIME_DIR:-}" ] || [ ! -w "${XDG_RUNTIME_DIR}" ]; then
    XDG_RUNTIME_DIR=$(mktemp -d); chmod 700 "$XDG_RUNTIME_DIR"; export XDG_RUNTIME_DIR
fi

echo "display $DISPLAY, $(nproc) cores, load average: $(cut -d' ' -f1-3 /proc/loadavg)"
NUVRELA_BENCH_X_PID=$(x_server_pid) "$bench" "$seconds" "$openings" 2> >(grep -v -E '^(qt\.|js:)' >&2)
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"

#!/usr/bin/env bash
# The Google sign-in window, measured on the screen's pixels: from the click
# on "Continue with Google (In-App)" until the consent page (the dev server's,
# its panel colour #0f172a) is painted.
#   cold: a new browser per round (the web engine starts with the click);
#   warm: one browser, the window opened and closed again (a first opening
#         discarded).
# Then the CPU of the browser's process tree while the window stays open and
# nothing happens (goal <= 25 % of one core).
#
# Environment: NUVRELA_BIN, ROUNDS=5, SETTLE_SECONDS=3, IDLE_SECONDS=10,
# DISPLAY (a private Xvfb is started when unset).
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/../.." && pwd)
build=$root/build
nuvrela=${NUVRELA_BIN:-$build/bin/nuvrela}
rounds=${ROUNDS:-5}
settle=${SETTLE_SECONDS:-3}
idle=${IDLE_SECONDS:-10}

. "$here/../rendering/bench_common.sh"

[ -x "$nuvrela" ] || die "no browser binary at $nuvrela (set NUVRELA_BIN)"
command -v xdotool >/dev/null || die "xdotool is not installed"
ensure_bench_target nuvrela-bench-screenwatch "$build"
watch=$build/bin/nuvrela-bench-screenwatch

scratch=$(mktemp -d -t nuvrela-google.XXXXXX)
register_cleanup "rm -rf '$scratch'"
ensure_display
ensure_session_bus
ensure_devserver

pid=
origin_x=0
origin_y=0
# Starts a browser on a fresh profile (no session: the login screen) and
# waits until its entrance has played.
start_browser() {
    local runtime window i
    runtime=$(mktemp -d "$scratch/runtime.XXXXXX"); chmod 700 "$runtime"
    XDG_RUNTIME_DIR=$runtime "$nuvrela" --profile "$(mktemp -d "$scratch/profile.XXXXXX")" \
        >/dev/null 2>"$scratch/browser.log" &
    pid=$!
    register_cleanup "stop_tree $pid"
    window=
    for ((i = 0; i < 300; i++)); do
        window=$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | head -n1 || true)
        [ -n "$window" ] && break
        kill -0 "$pid" 2>/dev/null || die "the browser exited early: $(tail -n 20 "$scratch/browser.log")"
        sleep 0.1
    done
    [ -n "$window" ] || die "no browser window after 30 s"
    eval "$(xdotool getwindowgeometry --shell "$window")"
    origin_x=$X
    origin_y=$Y
    # The Google button sits 83 px below the middle of the 1366 x 768 window
    # (window coordinates 683, 600).
    [ "$WIDTH" = 1366 ] && [ "$HEIGHT" = 768 ] || die "unexpected window size ${WIDTH}x$HEIGHT"
    sleep "$settle"
}

# Clicks the Google button and prints the milliseconds until the consent
# page was painted. The pointer comes to rest on the button first, as a
# person's does, and only the click is timed: "mousemove --sync" to where the
# pointer already is waits for a move that never comes (16 s here), which
# the rounds after the first used to count.
open_window() {
    local out
    xdotool mousemove $((origin_x + 683)) $((origin_y + 600))
    sleep 0.5
    out=$("$watch" --marker 0f172a --marker-share 0.03 --settle-ms 0 --timeout-ms 90000 -- \
        xdotool click 1 2>/dev/null || true)
    sed -n 's/^marker-ms //p' <<<"$out" | awk '{ printf "%d\n", $1 }'
}

# A click on the dimmed area outside the panel closes the window.
close_window() {
    xdotool mousemove --sync $((origin_x + 100)) $((origin_y + 100)) click 1
    sleep 1.5
}

idle_cpu() {
    python3 "$here/../rendering/tree_cpu.py" --root "$pid" --seconds "$idle" | awk '/^tree-percent/ { print $2 }'
}

echo "display $DISPLAY, $(nproc) cores, load average: $(cut -d' ' -f1-3 /proc/loadavg)"
cold=()
for ((r = 1; r <= rounds; r++)); do
    start_browser
    ms=$(open_window)
    [ -n "$ms" ] || die "the consent page was not painted (cold round $r)"
    cold+=("$ms")
    echo "cold round $r: consent page painted ${ms} ms after the click"
    stop_tree "$pid" || true
done

start_browser
first=$(open_window)
[ -n "$first" ] || die "the consent page was not painted (warm-up)"
sleep 2
cpu=$(idle_cpu)
echo "window open and idle for ${idle} s: browser tree CPU ${cpu} % of one core"
close_window
warm=()
for ((r = 1; r <= rounds; r++)); do
    ms=$(open_window)
    [ -n "$ms" ] || die "the consent page was not painted (warm round $r)"
    warm+=("$ms")
    echo "warm round $r: consent page painted ${ms} ms after the click"
    close_window
done
stop_tree "$pid" || true

cold_median=$(median "${cold[@]}")
warm_median=$(median "${warm[@]}")
echo "median cold ${cold_median} ms (goal <= 1500), warm ${warm_median} ms (goal <= 500), idle CPU ${cpu} % (goal <= 25)"
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"

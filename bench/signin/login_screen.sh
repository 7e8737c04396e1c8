#!/usr/bin/env bash
# Cost of the login screen with its particle backdrop (no stored session):
#   (a) animating, window shown, for SECONDS: frames per second and CPU of the
#       browser's process tree as % of one core (goal <= 25 %);
#   (b) the same with the window minimised under a window manager
#       (goal: 0 frames, 0 %).
#
# Environment: NUVRELA_BIN, SECONDS_PER_PHASE=30, SETTLE_SECONDS=4, DISPLAY
# (a private Xvfb is started when unset).
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/../.." && pwd)
nuvrela=${NUVRELA_BIN:-$root/build/bin/nuvrela}
seconds=${SECONDS_PER_PHASE:-30}
settle=${SETTLE_SECONDS:-4}

. "$here/../rendering/bench_common.sh"

[ -x "$nuvrela" ] || die "no browser binary at $nuvrela (set NUVRELA_BIN)"
command -v xdotool >/dev/null || die "xdotool is not installed"

scratch=$(mktemp -d -t nuvrela-login.XXXXXX)
register_cleanup "rm -rf '$scratch'"
ensure_display
ensure_session_bus

ensure_window_manager

runtime=$(mktemp -d "$scratch/runtime.XXXXXX"); chmod 700 "$runtime"
log=$scratch/browser.log
# No session in this profile: the browser opens on the login screen.
start_with_window "the browser" "$log" env NUVRELA_FRAME_STATS=1 XDG_RUNTIME_DIR="$runtime" \
    "$nuvrela" --profile "$scratch/profile"
pid=$PID
window=$WINDOW
sleep "$settle"

fps_mark() { grep -c '^frames-per-second' "$log" || true; }
fps_since() { grep '^frames-per-second' "$log" | tail -n +"$(($1 + 1))" | awk '{print $2}'; }
summarise() {
    local values sorted
    values=$(cat)
    [ -n "$values" ] || { echo "samples 0"; return; }
    sorted=$(sort -g <<<"$values")
    # shellcheck disable=SC2086
    echo "samples $(wc -l <<<"$sorted"), min $(head -n1 <<<"$sorted"), median $(median $sorted), max $(tail -n1 <<<"$sorted")"
}
measure() { tree_and_x_cpu "$pid" "$1"; }

echo "display $DISPLAY, $(nproc) cores, load average: $(cut -d' ' -f1-3 /proc/loadavg)"
mark=$(fps_mark)
read -r a_cpu a_x < <(measure "$seconds")
a_fps=$(fps_since "$mark" | summarise)
echo "(a) login screen animating, ${seconds} s: frames per second: $a_fps"
echo "    browser tree CPU $a_cpu % of one core, X server $a_x %"

xdotool windowminimize "$window"
sleep 2
state=$(xprop -id "$window" WM_STATE 2>/dev/null | awk -F': ' '/window state/ {print $2}')
mark=$(fps_mark)
read -r b_cpu b_x < <(measure "$seconds")
b_frames=$(fps_since "$mark" | awk '{ s += $1 } END { print s + 0 }')
echo "(b) minimised (WM_STATE ${state:-unknown}), ${seconds} s: frames presented $b_frames"
echo "    browser tree CPU $b_cpu % of one core, X server $b_x %"

echo
verdict() { if [ "$1" = 1 ]; then echo met; else echo MISSED; fi; }
echo "goal (a) <= 25 % of one core while animating: $(verdict "$(awk -v c="$a_cpu" 'BEGIN { print (c <= 25) }')") ($a_cpu %)"
echo "goal (b) 0 frames while minimised: $(verdict "$(awk -v f="$b_frames" 'BEGIN { print (f == 0) }')") ($b_frames)"
echo "goal (b) ~0 % CPU while minimised: $b_cpu %"

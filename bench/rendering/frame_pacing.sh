#!/usr/bin/env bash
# Frame pacing, idle cost and minimised cost of the browser, each with a
# local page served on 127.0.0.1:
#   (a) a continuously animating page for ANIM_SECONDS: frames per second
#       (goal: never above 60);
#   (b) a static page, pointer still, after SETTLE_SECONDS: CPU of the whole
#       browser process tree over IDLE_SECONDS as % of one core (goal <= 1 %),
#       and the X server's CPU separately;
#   (c) the animating page with the window minimised under a window manager:
#       frames per second while minimised (goal: 0).
#
# Environment: NUVRELA_BIN, PHASES="a b c", ANIM_SECONDS=15, IDLE_SECONDS=60, SETTLE_SECONDS=5,
# MIN_SECONDS=10, DISPLAY (a private Xvfb is started when unset).
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/../.." && pwd)
nuvrela=${NUVRELA_BIN:-$root/build/bin/nuvrela}
anim_seconds=${ANIM_SECONDS:-15}
idle_seconds=${IDLE_SECONDS:-60}
settle_seconds=${SETTLE_SECONDS:-5}
min_seconds=${MIN_SECONDS:-10}
phases=" ${PHASES:-a b c} "
build=${BENCH_BUILD_DIR:-$root/build-bench}

. "$here/bench_common.sh"

[ -x "$nuvrela" ] || die "no browser binary at $nuvrela (set NUVRELA_BIN)"
command -v xdotool >/dev/null || die "xdotool is not installed"
ensure_package openbox openbox

scratch=$(mktemp -d -t nuvrela-pacing.XXXXXX)
register_cleanup "rm -rf '$scratch'"
ensure_display
# The browser starts signed in, as a returning user's does.
ensure_signed_in

# --- local page server --------------------------------------------------------
port=$(free_port)
python3 -m http.server --bind 127.0.0.1 --directory "$here/pages" "$port" >"$scratch/server.log" 2>&1 &
server_pid=$!
register_cleanup "stop_pid $server_pid"
for ((i = 0; i < 50; i++)); do
    python3 -c "import urllib.request as u; u.urlopen('http://127.0.0.1:$port/static.html', timeout=1)" \
        >/dev/null 2>&1 && break
    sleep 0.1
done
base="http://127.0.0.1:$port"

# --- browser control ----------------------------------------------------------
BROWSER_PID=
BROWSER_LOG=
BROWSER_WINDOW=

# start_browser NAME PAGE: launches the browser on one page with frame
# statistics on, and waits for its window and for the page to be fetched.
start_browser() {
    local name=$1 page=$2 profile runtime i
    profile=$(mktemp -d "$scratch/profile.XXXXXX")
    runtime=$(mktemp -d "$scratch/runtime.XXXXXX"); chmod 700 "$runtime"
    BROWSER_LOG=$scratch/$name.log
    local served_before
    served_before=$(grep -c "GET /$page" "$scratch/server.log" || true)
    NUVRELA_FRAME_STATS=1 XDG_RUNTIME_DIR=$runtime "$nuvrela" --profile "$profile" "$base/$page" \
        >/dev/null 2>"$BROWSER_LOG" &
    BROWSER_PID=$!
    register_cleanup "stop_tree $BROWSER_PID"
    BROWSER_WINDOW=
    for ((i = 0; i < 300; i++)); do
        BROWSER_WINDOW=$(xdotool search --onlyvisible --pid "$BROWSER_PID" 2>/dev/null | head -n1 || true)
        [ -n "$BROWSER_WINDOW" ] && break
        kill -0 "$BROWSER_PID" 2>/dev/null || die "$name: the browser exited early (see below)
$(tail -n 20 "$BROWSER_LOG")"
        sleep 0.1
    done
    [ -n "$BROWSER_WINDOW" ] || die "$name: no browser window after 30 s"
    for ((i = 0; i < 300; i++)); do
        [ "$(grep -c "GET /$page" "$scratch/server.log" || true)" -gt "$served_before" ] && return 0
        sleep 0.1
    done
    die "$name: the page $page was never requested"
}

stop_browser() {
    [ -n "$BROWSER_PID" ] && stop_tree "$BROWSER_PID"
    BROWSER_PID=
}

# Number of frame-statistics lines printed so far.
fps_mark() { grep -c '^frames-per-second' "$BROWSER_LOG" || true; }
# The frames-per-second values printed after mark $1.
fps_since() { grep '^frames-per-second' "$BROWSER_LOG" | tail -n +"$(($1 + 1))" | awk '{print $2}'; }
summarise_fps() {
    local values
    values=$(cat)
    if [ -z "$values" ]; then
        echo "samples 0"
        return
    fi
    local sorted
    sorted=$(sort -g <<<"$values")
    # shellcheck disable=SC2086
    echo "samples $(wc -l <<<"$sorted"), min $(head -n1 <<<"$sorted"), median $(median $sorted), max $(tail -n1 <<<"$sorted")"
}

# Measures the tree's and the X server's CPU over $1 seconds; prints
# "<tree %> <x %> <elapsed s> <processes seen> <processes ended> <per-command breakdown>".
measure_cpu() {
    local out
    out=$(python3 "$here/tree_cpu.py" --root "$BROWSER_PID" --seconds "$1" --other "x=$(x_server_pid)")
    awk '/^tree-percent/ { t = $2; n = $4; e = $6; s = $8 }
         /^other x/ { x = $3 }
         /^by-command/ { b = b (b ? ", " : "") $2 " " $3 "%" }
         END { printf "%s %s %s %s %s %s\n", t, x, s, n, e, b }' <<<"$out"
}

echo "display $DISPLAY, $(nproc) cores, load average: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "nuvrela: $nuvrela; pages from $base"
echo

# --- (a) continuous animation -------------------------------------------------
a_max= b_cpu= c_max=
if [[ $phases == *" a "* ]]; then
start_browser animated animated.html
sleep 2
mark=$(fps_mark)
read -r a_cpu a_xcpu a_elapsed a_procs a_ended a_by < <(measure_cpu "$anim_seconds")
a_fps=$(fps_since "$mark" | summarise_fps)
a_max=$(fps_since "$mark" | sort -g | tail -n1)
echo "(a) animating page, ${a_elapsed} s: frames per second: $a_fps"
echo "    browser tree CPU $a_cpu % of one core ($a_procs processes, $a_ended ended), X server $a_xcpu %"
echo "    by process: $a_by"
stop_browser
fi

# --- (b) idle cost ------------------------------------------------------------
if [[ $phases == *" b "* ]]; then
start_browser static static.html
xdotool mousemove --window "$BROWSER_WINDOW" 600 400 2>/dev/null || true
sleep "$settle_seconds"
mark=$(fps_mark)
read -r b_cpu b_xcpu b_elapsed b_procs b_ended b_by < <(measure_cpu "$idle_seconds")
b_frames=$(fps_since "$mark" | awk '{ s += $1 } END { print s + 0 }')
echo "(b) static page, pointer still, ${b_elapsed} s after ${settle_seconds} s settle:"
echo "    browser tree CPU $b_cpu % of one core ($b_procs processes, $b_ended ended), X server $b_xcpu %, frames presented $b_frames"
echo "    by process: $b_by"
stop_browser
fi

# --- (c) minimised ------------------------------------------------------------
if [[ $phases == *" c "* ]]; then
if xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; then
    echo "(c) a window manager is already running on $DISPLAY; using it"
else
    openbox --sm-disable >"$scratch/openbox.log" 2>&1 &
    wm_pid=$!
    register_cleanup "stop_pid $wm_pid"
    for ((i = 0; i < 50; i++)); do
        xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
        sleep 0.1
    done
fi
start_browser minimised animated.html
sleep "$settle_seconds"
mark=$(fps_mark)
sleep 5
c_visible=$(fps_since "$mark" | summarise_fps)
xdotool windowminimize "$BROWSER_WINDOW"
sleep 1
state=$(xprop -id "$BROWSER_WINDOW" WM_STATE 2>/dev/null | awk -F': ' '/window state/ {print $2}')
map_state=$(xwininfo -id "$BROWSER_WINDOW" 2>/dev/null | awk -F': ' '/Map State/ {print $2}')
sleep 1
mark=$(fps_mark)
read -r c_cpu c_xcpu c_elapsed c_procs c_ended c_by < <(measure_cpu "$min_seconds")
c_fps=$(fps_since "$mark" | summarise_fps)
c_max=$(fps_since "$mark" | sort -g | tail -n1)
echo "(c) animating page, visible 5 s: frames per second: $c_visible"
echo "    minimised (WM_STATE ${state:-unknown}, map state ${map_state:-unknown}), ${c_elapsed} s: frames per second: $c_fps"
echo "    browser tree CPU while minimised $c_cpu % of one core ($c_procs processes, $c_ended ended), X server $c_xcpu %"
echo "    by process: $c_by"
stop_browser
fi

echo
verdict() { if [ "$1" = 1 ]; then echo met; else echo MISSED; fi; }
[ -n "$a_max" ] && echo "goal (a) never above 60 fps: $(verdict "$(awk -v m="$a_max" 'BEGIN { print (m <= 60) }')") (max $a_max)"
[ -n "$b_cpu" ] && echo "goal (b) idle <= 1 % of one core: $(verdict "$(awk -v c="$b_cpu" 'BEGIN { print (c <= 1) }')") ($b_cpu %)"
[ -n "$c_max" ] && echo "goal (c) 0 fps while minimised: $(verdict "$(awk -v m="$c_max" 'BEGIN { print (m == 0) }')") (max $c_max)"
exit 0

#!/usr/bin/env bash
# CPU of the animated screens left alone and in use, beside Chromium's
# new-tab page, in one run (pages and accounts on 127.0.0.1):
#   each program is started, left without input, and its process tree's CPU
#   time (utime + stime from /proc, all threads, helpers included) is taken
#   from REST_FROM to REST_TO seconds after its start (goal for the
#   dashboard and the login screen: <= 5 % of one core); then the pointer
#   moves over its window every 0.25 s for ACTIVE_SECONDS and the CPU is
#   taken again (goal: <= 20 %). The X server's CPU is shown separately.
#   Cases, in this order: the new-tab dashboard (signed in: splash, then a
#   blank tab), the login screen (signed out), Chromium's new-tab page.
#
# Environment: NUVRELA_BIN, CHROMIUM_BIN (default: chromium, installed on
# demand), CASES="dashboard login chromium", ROUNDS=1, REST_FROM=35,
# REST_TO=65, ACTIVE_SECONDS=20, QT_QUICK_BACKEND (unset: OpenGL, on this
# machine Mesa's llvmpipe; "software": Qt's own CPU renderer), DISPLAY (a
# private Xvfb is started when unset).
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/../.." && pwd)
nuvrela=${NUVRELA_BIN:-$root/build/bin/nuvrela}
chromium=${CHROMIUM_BIN:-chromium}
cases=" ${CASES:-dashboard login chromium} "
rounds=${ROUNDS:-1}
rest_from=${REST_FROM:-35}
rest_to=${REST_TO:-65}
active_seconds=${ACTIVE_SECONDS:-20}
build=${BENCH_BUILD_DIR:-$root/build}

. "$here/bench_common.sh"

[ -x "$nuvrela" ] || die "no browser binary at $nuvrela (set NUVRELA_BIN)"
ensure_package xdotool xdotool
if [[ $cases == *" chromium "* ]] && [ "$chromium" = chromium ]; then
    ensure_package chromium chromium
fi

scratch=$(mktemp -d -t nuvrela-rest.XXXXXX)
register_cleanup "rm -rf '$scratch'"
ensure_display
# The dashboard needs a signed-in start; this runs the script again inside a
# private keyring session.
ensure_signed_in

ensure_window_manager

LOG=

# start NAME COMMAND...: launches a program, notes the moment and waits for
# its window.
start() {
    local name=$1
    shift
    LOG=$scratch/$name.log
    start_with_window "$name" "$LOG" "$@"
}

stop() {
    [ -n "$PID" ] && stop_tree "$PID"
    PID=
}

# Sleeps until $1 seconds after the start.
until_after_start() {
    local left
    left=$(awk -v s="$STARTED" -v t="$1" -v now="$(date +%s.%N)" 'BEGIN { d = s + t - now; print (d > 0 ? d : 0) }')
    sleep "$left"
}

# CPU over $1 seconds: "<tree %> <X %>".
measure() { tree_and_x_cpu "$PID" "$1"; }

frames_mark() { grep -c '^frames-per-second' "$LOG" || true; }
frames_since() { { grep '^frames-per-second' "$LOG" || true; } | tail -n +"$(($1 + 1))" | awk '{ s += $2 } END { print s + 0 }'; }

# Moves the pointer over the window in small steps until killed.
wiggle() {
    local x y i=0
    read -r x y < <(xdotool getwindowgeometry "$WINDOW" | awk '/Position/ { split($2, p, ","); print p[1], p[2] }')
    while :; do
        xdotool mousemove $((x + 300 + (i % 40) * 5)) $((y + 300 + (i % 7) * 3)) 2>/dev/null || true
        i=$((i + 1))
        sleep 0.25
    done
}

# run_case NAME: one start of one case; prints its figures.
run_case() {
    local name=$1 runtime mark rest_cpu rest_x active_cpu active_x rest_frames active_frames wiggler
    runtime=$(mktemp -d "$scratch/runtime.XXXXXX"); chmod 700 "$runtime"
    # The pointer rests outside every window until the active phase.
    xdotool mousemove 0 0 2>/dev/null || true
    case $name in
        dashboard)
            ensure_signed_in
            start dashboard env NUVRELA_FRAME_STATS=1 XDG_RUNTIME_DIR="$runtime" \
                "$nuvrela" --profile "$(mktemp -d "$scratch/profile.XXXXXX")" ;;
        login)
            ensure_signed_out
            start login env NUVRELA_FRAME_STATS=1 XDG_RUNTIME_DIR="$runtime" \
                "$nuvrela" --profile "$(mktemp -d "$scratch/profile.XXXXXX")" ;;
        chromium)
            local sandbox=()
            [ "$(id -u)" -ne 0 ] || sandbox=(--no-sandbox)
            start chromium "$chromium" "${sandbox[@]}" --user-data-dir="$(mktemp -d "$scratch/chromium.XXXXXX")" \
                --no-first-run --no-default-browser-check --password-store=basic --disable-sync \
                --window-size=1280,800 chrome://newtab ;;
    esac
    until_after_start "$rest_from"
    mark=$(frames_mark)
    read -r rest_cpu rest_x < <(measure "$((rest_to - rest_from))")
    rest_frames=$(frames_since "$mark")
    mark=$(frames_mark)
    wiggle &
    wiggler=$!
    read -r active_cpu active_x < <(measure "$active_seconds")
    kill "$wiggler" 2>/dev/null || true
    wait "$wiggler" 2>/dev/null || true
    active_frames=$(frames_since "$mark")
    stop
    [ "$name" = chromium ] && rest_frames=- && active_frames=-
    printf '%-10s rest %6.2f %% (X %5.2f %%, %s frames)   active %6.2f %% (X %5.2f %%, %s frames)   load %s\n' \
        "$name" "$rest_cpu" "$rest_x" "$rest_frames" "$active_cpu" "$active_x" "$active_frames" \
        "$(cut -d' ' -f1 /proc/loadavg)"
    echo "$name $rest_cpu $active_cpu" >>"$scratch/figures"
}

echo "display $DISPLAY, $(nproc) cores, load average: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "renderer: ${QT_QUICK_BACKEND:-OpenGL (default)}; rest ${rest_from}-${rest_to} s after start, active ${active_seconds} s"
echo "% of one core, whole process tree"
for ((r = 1; r <= rounds; r++)); do
    for name in dashboard login chromium; do
        [[ $cases == *" $name "* ]] && run_case "$name"
    done
done

echo
echo "medians over $rounds round(s):"
verdict() { if [ "$1" = 1 ]; then echo met; else echo MISSED; fi; }
for name in dashboard login chromium; do
    [[ $cases == *" $name "* ]] || continue
    # shellcheck disable=SC2046
    rest=$(median $(awk -v n="$name" '$1 == n { print $2 }' "$scratch/figures"))
    # shellcheck disable=SC2046
    active=$(median $(awk -v n="$name" '$1 == n { print $3 }' "$scratch/figures"))
    if [ "$name" = chromium ]; then
        printf '%-10s rest %6s %%   active %6s %%\n' "$name" "$rest" "$active"
    else
        printf '%-10s rest %6s %% (goal <= 5: %s)   active %6s %% (goal <= 20: %s)\n' "$name" \
            "$rest" "$(verdict "$(awk -v c="$rest" 'BEGIN { print (c <= 5) }')")" \
            "$active" "$(verdict "$(awk -v c="$active" 'BEGIN { print (c <= 20) }')")"
    fi
done
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"

#!/usr/bin/env bash
# Cost of three glass panels (GlassContainer) over a page-like backdrop, per
# scenario of GlassBench.qml, each for SECONDS after a short warm-up, pointer
# still: frames per second, backdrop re-samples per second (one per panel per
# re-blur), CPU of the harness process (all threads) and of the X server, as
# % of one core, and the harness's CPU per presented frame, which varies less
# than the frame rate when other work shares the machine. Render settings are the browser's (basic loop, 16 ms pacing,
# OpenGL).
#
# Environment: SECONDS_PER_SCENARIO=30, WARMUP=3,
#   SCENARIOS="static animated-behind animated-elsewhere animated-outside animated-no-panels",
#   BENCH_BUILD_DIR=<root>/build-bench, DISPLAY (a private Xvfb is started when unset).
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/../.." && pwd)
build=${BENCH_BUILD_DIR:-$root/build-bench}
seconds=${SECONDS_PER_SCENARIO:-30}
warmup=${WARMUP:-3}
scenarios=${SCENARIOS:-static animated-behind animated-elsewhere animated-outside animated-no-panels}
harness=$build/bin/nuvrela-bench-glass

. "$here/bench_common.sh"

ensure_bench_target nuvrela-bench-glass "$build"
scratch=$(mktemp -d -t nuvrela-glass.XXXXXX)
register_cleanup "rm -rf '$scratch'"
ensure_display
ensure_session_bus
xpid=$(x_server_pid)
# Keep the pointer outside the 1280x800 window so no panel is hovered.
xdotool mousemove 1910 1070 2>/dev/null || true

echo "display $DISPLAY, $(nproc) cores, load average: $(cut -d' ' -f1-3 /proc/loadavg)"
printf '%-20s %8s %8s %14s %10s %14s %8s\n' scenario fps max-fps re-samples/s "CPU %" "CPU ms/frame" "X %"
for scenario in $scenarios; do
    out=$scratch/$scenario.out
    XDG_RUNTIME_DIR=$scratch "$harness" --scenario "$scenario" --seconds "$seconds" --warmup "$warmup" \
        >"$out" 2>"$scratch/$scenario.err" &
    pid=$!
    register_cleanup "stop_pid $pid"
    for ((i = 0; i < 300; i++)); do
        grep -q '^measuring' "$out" && break
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    grep -q '^measuring' "$out" || die "$scenario: the harness did not start: $(tail -n 5 "$scratch/$scenario.err")"
    xcpu=$(python3 "$here/tree_cpu.py" --root "$pid" --seconds "$seconds" --other "x=$xpid" | awk '/^other x/ { print $3 }')
    wait "$pid" || die "$scenario: the harness failed: $(tail -n 5 "$scratch/$scenario.err")"
    line=$(grep '^result' "$out") || die "$scenario: no result"
    value() { sed -n "s/.* $1=\([^ ]*\).*/\1/p" <<<"$line"; }
    per_frame=$(awk -v c="$(value cpu-percent)" -v f="$(value fps)" 'BEGIN { if (f > 0) printf "%.1f", c * 10 / f; else print "-" }')
    printf '%-20s %8s %8s %14s %10s %14s %8s\n' "$scenario" "$(value fps)" "$(value max-fps)" \
        "$(value resamples-per-second)" "$(value cpu-percent)" "$per_frame" "$xcpu"
    if [ "$(value blur-sources)" = 0 ] && [ "$scenario" != animated-no-panels ]; then
        echo "  warning: no backdrop sampler was observed; re-samples are not counted" >&2
    fi
done

#!/usr/bin/env bash
# Time from a click to the first frame showing the shield dialog and the
# settings dialog, with three loopback pages open behind them (goal: median
# <= 100 ms each). Signed in through the test fixture against a dev server
# the bench starts.
#
# Environment: BENCH_BIN (default build/bin/nuvrela-bench-dialogs),
# ROUNDS=30, DISPLAY (a private Xvfb is started when unset).
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/../.." && pwd)
bench=${BENCH_BIN:-$root/build/bin/nuvrela-bench-dialogs}
rounds=${ROUNDS:-30}

. "$here/../rendering/bench_common.sh"

[ -x "$bench" ] || die "no bench binary at $bench (cmake --build build --target nuvrela-bench-dialogs)"
ensure_display
if [ "$(id -u)" -eq 0 ]; then export QTWEBENGINE_DISABLE_SANDBOX=1; fi
if [ -z "${XDG_RUNTIME_DIR:-}" ] || [ ! -w "${XDG_RUNTIME_DIR}" ]; then
    XDG_RUNTIME_DIR=$(mktemp -d); chmod 700 "$XDG_RUNTIME_DIR"; export XDG_RUNTIME_DIR
fi

echo "display $DISPLAY, $(nproc) cores, load average: $(cut -d' ' -f1-3 /proc/loadavg)"
"$bench" "$rounds" 2> >(grep -v -E '^(qt\.|js:)' >&2)
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"

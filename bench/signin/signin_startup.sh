#!/usr/bin/env bash
# Start-up of the signed-out and the signed-in browser, timed from outside on
# the screen's pixels (nuvrela-bench-screenwatch, see bench/startup/README.md):
#   login    no stored session: the first painted frame is the login screen
#   stored   a session in the keychain: the first painted frame (the login
#            screen for a moment, or the splash), and with an address given,
#            the first painted frame again and the page painted behind the
#            splash
#   floor    a bare Qt Quick window, for scale
# Each run uses a fresh profile. The script runs itself again inside a
# private keyring session (tests/unit/core/sessionstore/run-with-keyring.sh) unless
# NUVRELA_KEYRING_READY says it already is in one.
# Environment: RUNS=5, NUVRELA_BIN,
# BENCH_BUILD_DIR=<root>/build-bench, DISPLAY (a private Xvfb when unset).
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/../.." && pwd)
runs=${RUNS:-5}
nuvrela=${NUVRELA_BIN:-$root/build/bin/nuvrela}
build=${BENCH_BUILD_DIR:-$root/build-bench}
watch=$build/bin/nuvrela-bench-screenwatch
floor=$build/bin/nuvrela-bench-floor
marker=1b998b

. "$here/../rendering/bench_common.sh"

[ -x "$nuvrela" ] || die "no browser binary at $nuvrela (set NUVRELA_BIN)"
ensure_bench_target nuvrela-bench-screenwatch "$build"
ensure_bench_target nuvrela-bench-floor "$build"

scratch=$(mktemp -d -t nuvrela-signin-start.XXXXXX)
register_cleanup "rm -rf '$scratch'"
ensure_display
ensure_devserver
ensure_keyring

mkdir -p "$scratch/www"
cat >"$scratch/www/page.html" <<HTML
<!doctype html><html><head><title>Bench page</title></head>
<body style="margin:0;background:#$marker"></body></html>
HTML
port=$(free_port)
python3 -m http.server "$port" --bind 127.0.0.1 --directory "$scratch/www" >/dev/null 2>&1 &
register_cleanup "stop_pid $!"
url=http://127.0.0.1:$port/page.html

field() { awk -v n="$1" '$1 == n {print $2; found=1} END {if (!found) print "fail"}' <<<"$2"; }
run() { # screenwatch options, then browser arguments after --
    local home out; home=$(mktemp -d "$scratch/run.XXXXXX"); mkdir -m 700 "$home/runtime"
    out=$(XDG_RUNTIME_DIR=$home/runtime "$watch" --timeout-ms 120000 "$@" 2>>"$scratch/nuvrela.log") || true
    rm -rf "$home"
    echo "$out"
}
login_run() { field painted-ms "$(run --settle-ms 0 -- "$nuvrela" --profile "$(mktemp -d "$scratch/p.XXXXXX")")"; }
stored_run() { login_run; }
# With an address given: the first painted frame (which must not wait for
# the web engine) and the page painted behind the splash, from one run.
page_run() {
    local out
    out=$(run --settle-ms 0 --marker "$marker" -- "$nuvrela" --profile "$(mktemp -d "$scratch/p.XXXXXX")" "$url")
    echo "$(field painted-ms "$out") $(field marker-ms "$out")"
}
floor_run() { field painted-ms "$(run --settle-ms 0 -- "$floor")"; }

declare -A samples
add() { [ "$2" != fail ] && samples[$1]+=" $2" || true; }

echo "display $DISPLAY, $(nproc) cores, load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "nuvrela: $nuvrela ($(git -C "$root" rev-parse --short HEAD 2>/dev/null || echo unknown))"
floor_run >/dev/null; login_run >/dev/null   # warm-up: libraries into the page cache

# First every run without a session (the keyring is empty), then every run
# with one.
for ((i = 1; i <= runs; i++)); do
    add floor "$(floor_run)"
    add login "$(login_run)"
done
ensure_signed_in
for ((i = 1; i <= runs; i++)); do
    add stored "$(stored_run)"
    read -r first page < <(page_run)
    add stored-url "$first"
    add page "$page"
done

echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "first painted frame in ms, fresh profile (samples; median):"
for key in floor login stored stored-url page; do
    case $key in
        floor) label="bare Qt Quick window" ;;
        login) label="no stored session: login screen" ;;
        stored) label="stored session: first frame" ;;
        stored-url) label="stored session, address: first frame" ;;
        page) label="stored session: page painted (after splash)" ;;
    esac
    # shellcheck disable=SC2086
    printf '%-46s %-40s %8s\n' "$label" "${samples[$key]:-}" "$(median ${samples[$key]:-})"
done

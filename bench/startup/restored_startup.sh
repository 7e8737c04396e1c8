#!/usr/bin/env bash
# Start-up of the signed-in browser with a session to bring back, beside the
# same start without one, timed from outside on the screen's pixels
# (nuvrela-bench-screenwatch, see README.md):
#   empty     a profile whose last run was killed with one new tab open:
#             nothing to bring back; the first painted frame
#   restored  the same, killed with TABS (20) page tabs open, the last one
#             active: the first painted frame, the restored active page
#             painted, and that page against the shell's first frame after
#             the splash (the browser's "startup-trace splash-complete")
#   address   nothing to bring back, the page's address given at the start:
#             the same figures for a page that is not a restored one
# The profiles are left by the browser itself (started with the addresses,
# killed with SIGKILL once the database holds its tabs) and copied afresh
# for every run, so every run finds a run that did not end. Runs of the two
# kinds alternate. The script runs itself again inside a private keyring
# session unless NUVRELA_KEYRING_READY says it already is in one.
# Environment: RUNS=5, TABS=20, NUVRELA_BIN, BENCH_BUILD_DIR=<root>/build,
# DISPLAY (a private Xvfb when unset).
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/../.." && pwd)
runs=${RUNS:-5}
tabs=${TABS:-20}
nuvrela=${NUVRELA_BIN:-$root/build/bin/nuvrela}
build=${BENCH_BUILD_DIR:-$root/build}
watch=$build/bin/nuvrela-bench-screenwatch
marker=1b998b

. "$here/../rendering/bench_common.sh"

[ -x "$nuvrela" ] || die "no browser binary at $nuvrela (set NUVRELA_BIN)"
command -v sqlite3 >/dev/null || die "sqlite3 is not installed"
ensure_bench_target nuvrela-bench-screenwatch "$build"

scratch=$(mktemp -d -t nuvrela-restored-start.XXXXXX)
register_cleanup "rm -rf '$scratch'"
ensure_display
ensure_devserver
ensure_keyring
ensure_signed_in

mkdir -p "$scratch/www"
cat >"$scratch/www/page.html" <<HTML
<!doctype html><html><head><title>Bench page</title></head>
<body style="margin:0;background:#$marker"></body></html>
HTML
port=$(free_port)
python3 -m http.server "$port" --bind 127.0.0.1 --directory "$scratch/www" >/dev/null 2>&1 &
register_cleanup "stop_pid $!"
url=http://127.0.0.1:$port/page.html

# Tabs the account's database holds, and how many of them carry the title
# of a loaded page.
kept_tabs() {
    local db
    db=$(ls "$1"/accounts/*/default.sqlite 2>/dev/null | head -n1) || true
    [ -n "$db" ] || { echo "0 0"; return; }
    sqlite3 -readonly "file:$db?mode=ro" \
        "SELECT count(*), coalesce(sum(title = 'Bench page'), 0) FROM BrowserTab;" 2>/dev/null | tr '|' ' ' ||
        echo "0 0"
}

# Leaves in $1 a profile whose run was killed with $2 page tabs open (0: one
# new tab). The browser is given the addresses, as from another program.
seed() {
    local profile=$1 count=$2 addresses=() n pid i kept loaded
    for ((n = 1; n <= count; n++)); do addresses+=("$url?tab=$n"); done
    "$nuvrela" --profile "$profile" "${addresses[@]}" 2>>"$scratch/seed.log" &
    pid=$!
    for ((i = 0; i < 1200; i++)); do
        read -r kept loaded < <(kept_tabs "$profile")
        if [ "$count" -eq 0 ] && [ "$kept" -ge 1 ]; then break; fi
        if [ "$count" -gt 0 ] && [ "$kept" -eq "$count" ] && [ "$loaded" -eq "$count" ]; then break; fi
        sleep 0.1
    done
    [ "$i" -lt 1200 ] || die "the browser did not keep $count tabs in $profile (see $scratch/seed.log)"
    sleep 1 # past the keeper's write interval: the last write is the one read back
    local tree; tree=$(descendants_of "$pid")
    kill -KILL "$pid"
    wait "$pid" 2>/dev/null || true
    # shellcheck disable=SC2086
    [ -z "$tree" ] || kill -KILL $tree 2>/dev/null || true
    read -r kept loaded < <(kept_tabs "$profile")
    echo "seeded $profile: $kept tabs kept, $loaded loaded" >&2
}

field() { awk -v n="$1" '$1 == n {print $2; found=1} END {if (!found) print "fail"}' <<<"$2"; }
trace() { awk -v n="$1" '$1 == "startup-trace" && $2 == n {print $3; found=1} END {if (!found) print "fail"}' "$2"; }

# One start on a fresh copy of $1; prints the first painted frame, the page
# painted, the splash's end (all ms since launch) and the page against the
# splash's end ("-" where not awaited).
run() {
    local template=$1 awaited=$2 home out log painted page splash extra=()
    [ "$awaited" = address ] && extra=("$url") && awaited=page
    home=$(mktemp -d "$scratch/run.XXXXXX")
    mkdir -m 700 "$home/runtime"
    cp -a "$template" "$home/profile"
    log=$home/stderr
    local options=(--settle-ms 0 --timeout-ms 120000)
    [ "$awaited" = page ] && options+=(--marker "$marker")
    out=$(XDG_RUNTIME_DIR=$home/runtime NUVRELA_STARTUP_TRACE=1 \
        "$watch" "${options[@]}" -- "$nuvrela" --profile "$home/profile" "${extra[@]}" 2>"$log") || true
    painted=$(field painted-ms "$out")
    page=-
    splash=-
    local delta=-
    if [ "$awaited" = page ]; then
        page=$(field marker-ms "$out")
        splash=$(trace splash-complete "$log")
        if [ "$page" != fail ] && [ "$splash" != fail ]; then
            delta=$(awk -v p="$page" -v s="$splash" 'BEGIN { printf "%.0f", p - s }')
        fi
    fi
    cat "$log" >>"$scratch/nuvrela.log"
    rm -rf "$home"
    echo "$painted $page $splash $delta"
}

echo "display $DISPLAY, $(nproc) cores, load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "nuvrela: $nuvrela ($(git -C "$root" rev-parse --short HEAD 2>/dev/null || echo unknown)), $tabs tabs"
seed "$scratch/empty" 0
seed "$scratch/restored" "$tabs"
run "$scratch/empty" frame >/dev/null # warm-up: libraries into the page cache

declare -A samples
add() { [ "$2" != fail ] && [ "$2" != - ] && samples[$1]+=" $2" || true; }
for ((i = 1; i <= runs; i++)); do
    read -r painted _ _ _ < <(run "$scratch/empty" frame)
    add empty-frame "$painted"
    read -r rpainted page splash delta < <(run "$scratch/restored" page)
    add restored-frame "$rpainted"
    add restored-page "$page"
    add restored-splash "$splash"
    add restored-delta "$delta"
    read -r apainted apage _ adelta < <(run "$scratch/empty" address)
    add address-frame "$apainted"
    add address-page "$apage"
    add address-delta "$adelta"
    echo "round $i: empty first frame $painted ms;" \
        "restored first frame $rpainted, splash done $splash, page painted $page (page - splash: $delta) ms;" \
        "address given: page painted $apage (page - splash: $adelta) ms"
done

echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "ms since launch, median of $runs (samples):"
for key in empty-frame restored-frame restored-splash restored-page restored-delta address-frame address-page address-delta; do
    case $key in
        empty-frame) label="no session to restore: first painted frame" ;;
        restored-frame) label="$tabs tabs restored: first painted frame" ;;
        restored-splash) label="$tabs tabs restored: splash done (trace)" ;;
        restored-page) label="$tabs tabs restored: active page painted" ;;
        restored-delta) label="$tabs tabs restored: page after splash done" ;;
        address-frame) label="address given: first painted frame" ;;
        address-page) label="address given: page painted" ;;
        address-delta) label="address given: page after splash done" ;;
    esac
    # shellcheck disable=SC2086
    printf '%-46s %8s   (%s)\n' "$label" "$(median ${samples[$key]:-})" "${samples[$key]:-}"
done

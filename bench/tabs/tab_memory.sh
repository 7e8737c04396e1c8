#!/usr/bin/env bash
# Memory of open tabs beside Chromium, in one run: each browser is started
# with small local pages on its command line (served on 127.0.0.1, one
# distinct address per tab), left SETTLE_SECONDS after the last page was
# fetched, and the PSS of its whole process tree is summed from
# /proc/<pid>/smaps_rollup (goals: ten tabs <= 0.75 x Chromium's, one tab
# <= 0.65 x). The browser process's own share is shown beside the total.
#
# Environment: NUVRELA_BIN, NUVRELA_ENV (extra NAME=value words for the
# browser's environment, to compare settings), CHROMIUM_BIN (default:
# chromium, installed on demand), COUNTS="1 10", ROUNDS=1, SETTLE_SECONDS=20,
# DISPLAY (a private Xvfb is started when unset).
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/../.." && pwd)
nuvrela=${NUVRELA_BIN:-$root/build/bin/nuvrela}
chromium=${CHROMIUM_BIN:-chromium}
counts=${COUNTS:-1 10}
rounds=${ROUNDS:-1}
settle=${SETTLE_SECONDS:-20}
build=${BENCH_BUILD_DIR:-$root/build}
rendering=$root/bench/rendering

. "$rendering/bench_common.sh"

[ -x "$nuvrela" ] || die "no browser binary at $nuvrela (set NUVRELA_BIN)"
ensure_package xdotool xdotool
[ "$chromium" != chromium ] || ensure_package chromium chromium

scratch=$(mktemp -d -t nuvrela-tabmem.XXXXXX)
register_cleanup "rm -rf '$scratch'"
ensure_display
# Our browser starts signed in (runs the script again in a keyring session).
ensure_signed_in

port=$(free_port)
python3 -m http.server --bind 127.0.0.1 --directory "$rendering/pages" "$port" >"$scratch/server.log" 2>&1 &
register_cleanup "stop_pid $!"
for ((i = 0; i < 50; i++)); do
    python3 -c "import urllib.request as u; u.urlopen('http://127.0.0.1:$port/static.html', timeout=1)" \
        >/dev/null 2>&1 && break
    sleep 0.1
done

PID=
# measure NAME COUNT ROUND COMMAND...: starts the browser with COUNT pages,
# waits for them and the settling time, prints and records the PSS.
measure() {
    local name=$1 count=$2 round=$3 i urls=() out tag
    shift 3
    tag="$name-$count-$round"
    for ((i = 1; i <= count; i++)); do urls+=("http://127.0.0.1:$port/static.html?$tag-$i"); done
    "$@" "${urls[@]}" >/dev/null 2>"$scratch/$tag.log" &
    PID=$!
    register_cleanup "stop_tree $PID"
    for ((i = 0; i < 600; i++)); do
        [ "$(grep -c "GET /static.html?$tag-" "$scratch/server.log" || true)" -ge "$count" ] && break
        kill -0 "$PID" 2>/dev/null || die "$name exited early: $(tail -n 20 "$scratch/$tag.log")"
        sleep 0.1
    done
    [ "$(grep -c "GET /static.html?$tag-" "$scratch/server.log" || true)" -ge "$count" ] \
        || die "$name: not every page was fetched in 60 s"
    sleep "$settle"
    out=$(python3 "$rendering/tree_pss.py" --root "$PID")
    stop_tree "$PID"
    local total own procs
    total=$(awk '/^tree-pss-kib/ { print $2 }' <<<"$out")
    procs=$(awk '/^tree-pss-kib/ { print $4 }' <<<"$out")
    own=$(awk '/^root-pss-kib/ { print $2 }' <<<"$out")
    printf '%-9s %2d tab(s): PSS %7.1f MiB (browser process %6.1f MiB, %d processes)   load %s\n' \
        "$name" "$count" "$(awk -v k="$total" 'BEGIN { print k / 1024 }')" "$(awk -v k="$own" 'BEGIN { print k / 1024 }')" \
        "$procs" "$(cut -d' ' -f1 /proc/loadavg)"
    echo "$name $count $total $own" >>"$scratch/figures"
}

sandbox=()
[ "$(id -u)" -ne 0 ] || sandbox=(--no-sandbox)
echo "display $DISPLAY, $(nproc) cores, load average: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "pages from http://127.0.0.1:$port, ${settle} s after the last page was fetched"
for ((r = 1; r <= rounds; r++)); do
    for count in $counts; do
        runtime=$(mktemp -d "$scratch/runtime.XXXXXX"); chmod 700 "$runtime"
        # shellcheck disable=SC2086
        measure nuvrela "$count" "$r" env ${NUVRELA_ENV:-} XDG_RUNTIME_DIR="$runtime" "$nuvrela" --profile "$(mktemp -d "$scratch/profile.XXXXXX")"
        measure chromium "$count" "$r" "$chromium" "${sandbox[@]}" --user-data-dir="$(mktemp -d "$scratch/chromium.XXXXXX")" \
            --no-first-run --no-default-browser-check --password-store=basic --disable-sync --window-size=1280,800
    done
done

echo
echo "medians over $rounds round(s):"
verdict() { if [ "$1" = 1 ]; then echo met; else echo MISSED; fi; }
for count in $counts; do
    # shellcheck disable=SC2046
    ours=$(median $(awk -v c="$count" '$1 == "nuvrela" && $2 == c { print $3 / 1024 }' "$scratch/figures"))
    # shellcheck disable=SC2046
    own=$(median $(awk -v c="$count" '$1 == "nuvrela" && $2 == c { print $4 / 1024 }' "$scratch/figures"))
    # shellcheck disable=SC2046
    theirs=$(median $(awk -v c="$count" '$1 == "chromium" && $2 == c { print $3 / 1024 }' "$scratch/figures"))
    goal=0.75
    [ "$count" != 1 ] || goal=0.65
    ratio=$(awk -v a="$ours" -v b="$theirs" 'BEGIN { printf "%.2f", a / b }')
    echo "$count tab(s): nuvrela $ours MiB (browser process $own), chromium $theirs MiB, ratio $ratio (goal <= $goal: $(verdict "$(awk -v r="$ratio" -v g="$goal" 'BEGIN { print (r <= g) }')"))"
done
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"

#!/usr/bin/env bash
# Start-up race: Nuvrela against Falkon, measured from outside the programs.
#
# Each run launches the program with a fresh profile and times the interval
# from launch until its top-level window is viewable on the X display (seen
# by nuvrela-bench-mapwait, an X client listening for map notifications),
# then ends the program. Runs alternate between the two browsers so both
# see the same machine load. Afterwards Nuvrela's own first-frame figure is
# taken from separate --exit-after-first-frame runs, with a fresh profile each
# time and with one profile reused (warm caches).
#
# Environment:
#   RUNS=10                       runs per browser (one extra discarded warm-up each)
#   NUVRELA_BIN=<build>/bin/nuvrela
#   BENCH_BUILD_DIR=<root>/build-bench   where the helper is built
#   DISPLAY                       used as is when set; otherwise a private Xvfb is started
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/../.." && pwd)
runs=${RUNS:-10}
nuvrela=${NUVRELA_BIN:-$root/build/bin/nuvrela}
build=${BENCH_BUILD_DIR:-$root/build-bench}
mapwait=$build/bin/nuvrela-bench-mapwait

. "$here/../rendering/bench_common.sh"

[ -x "$nuvrela" ] || die "no browser binary at $nuvrela (set NUVRELA_BIN)"
ensure_bench_target nuvrela-bench-mapwait "$build"
ensure_package falkon falkon

scratch=$(mktemp -d -t nuvrela-startup.XXXXXX)
register_cleanup "rm -rf '$scratch'"
ensure_display
ensure_session_bus

# A fresh home for each run, in the scratch folder so cleanup removes it.
fresh_dir() { mktemp -d "$scratch/run.XXXXXX"; }

# Prints the window-mapped time in ms of one launch, or "fail".
time_nuvrela() {
    local profile runtime out
    profile=$(fresh_dir)
    runtime=$(fresh_dir); chmod 700 "$runtime"
    out=$(XDG_RUNTIME_DIR=$runtime "$mapwait" --timeout-ms 30000 -- "$nuvrela" --profile "$profile" \
        2>>"$scratch/nuvrela.log") || true
    rm -rf "$profile" "$runtime"
    awk '/^window-mapped-ms/ {print $2; found=1} END {if (!found) print "fail"}' <<<"$out"
}

time_falkon() {
    local home out
    home=$(fresh_dir); chmod 700 "$home"
    mkdir -p "$home/config" "$home/data" "$home/cache" "$home/runtime"; chmod 700 "$home/runtime"
    out=$(HOME=$home XDG_CONFIG_HOME=$home/config XDG_DATA_HOME=$home/data XDG_CACHE_HOME=$home/cache \
        XDG_RUNTIME_DIR=$home/runtime "$mapwait" --timeout-ms 30000 -- falkon \
        2>>"$scratch/falkon.log") || true
    rm -rf "$home"
    awk '/^window-mapped-ms/ {print $2; found=1} END {if (!found) print "fail"}' <<<"$out"
}

# first_frame_nuvrela [PROFILE]: a fresh profile unless one is given.
first_frame_nuvrela() {
    local profile=${1:-} runtime out
    [ -n "$profile" ] || profile=$(fresh_dir)
    runtime=$(fresh_dir); chmod 700 "$runtime"
    out=$(XDG_RUNTIME_DIR=$runtime timeout 30 "$nuvrela" --profile "$profile" --exit-after-first-frame \
        2>>"$scratch/nuvrela.log") || true
    [ -n "${1:-}" ] || rm -rf "$profile"
    rm -rf "$runtime"
    awk '/^first-frame-ms/ {print $2; found=1} END {if (!found) print "fail"}' <<<"$out"
}

echo "display $DISPLAY, $(nproc) cores, load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "nuvrela: $nuvrela"
echo "falkon:  $(command -v falkon) ($(dpkg-query -W -f='${Version}' falkon 2>/dev/null || echo unknown))"
echo "warm-up (discarded): nuvrela $(time_nuvrela) ms, falkon $(time_falkon) ms"
echo
printf '%-5s %18s %18s\n' run "nuvrela mapped ms" "falkon mapped ms"
nuvrela_times=()
falkon_times=()
for ((i = 1; i <= runs; i++)); do
    n=$(time_nuvrela)
    f=$(time_falkon)
    printf '%-5s %18s %18s\n' "$i" "$n" "$f"
    [ "$n" != fail ] && nuvrela_times+=("$n")
    [ "$f" != fail ] && falkon_times+=("$f")
done

# First frame with a fresh profile each run, and for comparison with one
# profile kept across runs (caches warm after a discarded first start).
echo
printf '%-5s %24s %24s\n' run "first-frame-ms (fresh)" "first-frame-ms (reused)"
kept_profile=$(fresh_dir)
first_frame_nuvrela "$kept_profile" >/dev/null
frame_times=()
warm_times=()
for ((i = 1; i <= runs; i++)); do
    ff=$(first_frame_nuvrela)
    fw=$(first_frame_nuvrela "$kept_profile")
    printf '%-5s %24s %24s\n' "$i" "$ff" "$fw"
    [ "$ff" != fail ] && frame_times+=("$ff")
    [ "$fw" != fail ] && warm_times+=("$fw")
done

n_med=$(median "${nuvrela_times[@]}")
f_med=$(median "${falkon_times[@]}")
ff_med=$(median "${frame_times[@]}")
fw_med=$(median "${warm_times[@]}")
echo
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "nuvrela window mapped: median ${n_med} ms (${#nuvrela_times[@]}/$runs runs)"
echo "falkon window mapped:  median ${f_med} ms (${#falkon_times[@]}/$runs runs)"
echo "nuvrela first-frame-ms, fresh profile: median ${ff_med} ms (${#frame_times[@]}/$runs runs)"
echo "nuvrela first-frame-ms, reused profile: median ${fw_med} ms (${#warm_times[@]}/$runs runs)"
if [ "$n_med" = n/a ] || [ "$f_med" = n/a ]; then
    echo "goal (nuvrela median <= half of falkon's): not measurable"
    exit 1
fi
awk -v n="$n_med" -v f="$f_med" 'BEGIN {
    printf "ratio nuvrela/falkon: %.2f; goal (<= 0.50): %s\n", n / f, (n <= f / 2) ? "met" : "MISSED"
}'

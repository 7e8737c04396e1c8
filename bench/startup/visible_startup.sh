#!/usr/bin/env bash
# What the user sees at start-up: Nuvrela against Falkon and against a bare
# Qt Quick window, timed from outside on the screen's pixels. See README.md
# in this folder for the definitions.
#
# Environment:
#   RUNS=5                        rounds; each round runs every case once for
#                                 each program, the programs alternating
#   LINK_IDLE_S=6                 how long the running browser is left after
#                                 its first paint before the link is opened
#                                 (the splash plays for about 3.4 s)
#   NUVRELA_BIN=<build>/bin/nuvrela
#   BENCH_BUILD_DIR=<root>/build-bench   where the helpers are built
#   DISPLAY                       used as is when set; otherwise a private Xvfb
#                                 (1920x1080x24) is started
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/../.." && pwd)
runs=${RUNS:-5}
link_idle=${LINK_IDLE_S:-6}
nuvrela=${NUVRELA_BIN:-$root/build/bin/nuvrela}
build=${BENCH_BUILD_DIR:-$root/build-bench}
watch=$build/bin/nuvrela-bench-screenwatch
floor=$build/bin/nuvrela-bench-floor
marker=1b998b

. "$here/../rendering/bench_common.sh"

[ -x "$nuvrela" ] || die "no browser binary at $nuvrela (set NUVRELA_BIN)"
ensure_bench_target nuvrela-bench-screenwatch "$build"
ensure_bench_target nuvrela-bench-floor "$build"
ensure_package falkon falkon

scratch=$(mktemp -d -t nuvrela-visible.XXXXXX)
register_cleanup "rm -rf '$scratch'"
ensure_display
ensure_devserver
ensure_keyring
# The browser starts signed in, as a returning user's does, except in the
# signed-out case.
ensure_signed_in

# The page both browsers open: its background is the marker colour.
mkdir -p "$scratch/www"
cat >"$scratch/www/page.html" <<HTML
<!doctype html><html><head><title>Bench page</title></head>
<body style="margin:0;background:#$marker;color:#fff;font:32px sans-serif"><h1>Bench page</h1></body></html>
HTML
port=$(free_port)
python3 -m http.server "$port" --bind 127.0.0.1 --directory "$scratch/www" >/dev/null 2>&1 &
register_cleanup "stop_pid $!"
url=http://127.0.0.1:$port/page.html
for ((i = 0; i < 50; i++)); do
    python3 -c "import urllib.request; urllib.request.urlopen('$url')" 2>/dev/null && break
    sleep 0.1
done

fresh_dir() { mktemp -d "$scratch/run.XXXXXX"; }

# Ends a program started in the background of a subshell (so not a child of
# this shell, which stop_tree insists on) and everything it started.
end_tree() {
    local root=$1 pids i
    pids=$(descendants_of "$root")
    kill "$root" $pids 2>/dev/null || true
    for ((i = 0; i < 50; i++)); do
        kill -0 "$root" 2>/dev/null || break
        sleep 0.1
    done
    kill -9 "$root" $pids 2>/dev/null || true
}

# A home for one program run: profile folders under it, a private runtime
# folder. "reused" copies a profile that has already been used once.
nuvrela_home() { # kind
    local home; home=$(fresh_dir); chmod 700 "$home"
    mkdir -p "$home/runtime"; chmod 700 "$home/runtime"
    if [ "$1" = reused ]; then cp -a "$scratch/nuvrela-template" "$home/profile"; fi
    echo "$home"
}
falkon_home() { # kind
    local home; home=$(fresh_dir); chmod 700 "$home"
    if [ "$1" = reused ]; then cp -a "$scratch/falkon-template/." "$home/"; fi
    mkdir -p "$home/config" "$home/data" "$home/cache" "$home/runtime"; chmod 700 "$home/runtime"
    echo "$home"
}
# Runs the rest of the command line in the program's environment.
in_nuvrela() { local home=$1; shift; XDG_RUNTIME_DIR=$home/runtime "$@"; }
in_falkon() {
    local home=$1; shift
    HOME=$home XDG_CONFIG_HOME=$home/config XDG_DATA_HOME=$home/data XDG_CACHE_HOME=$home/cache \
        XDG_RUNTIME_DIR=$home/runtime "$@"
}
nuvrela_cmd() { local home=$1; shift; echo "$nuvrela" --profile "$home/profile" "$@"; }

# field NAME OUTPUT: the value of "NAME <value>" or "fail".
field() { awk -v n="$1" '$1 == n {print $2; found=1} END {if (!found) print "fail"}' <<<"$2"; }

# Cold start: time to the interface painted (and, with an address, to the
# page painted and the screen settled).
cold() { # program kind [url]
    local program=$1 kind=$2 target=${3:-} home out
    if [ "$program" = nuvrela ]; then
        home=$(nuvrela_home "$kind")
        if [ -n "$target" ]; then
            out=$(in_nuvrela "$home" "$watch" --marker "$marker" --timeout-ms 120000 -- $(nuvrela_cmd "$home") "$target" \
                2>>"$scratch/nuvrela.log") || true
        else
            out=$(in_nuvrela "$home" "$watch" --settle-ms 0 --timeout-ms 120000 -- $(nuvrela_cmd "$home") \
                2>>"$scratch/nuvrela.log") || true
        fi
    else
        home=$(falkon_home "$kind")
        if [ -n "$target" ]; then
            out=$(in_falkon "$home" "$watch" --marker "$marker" --timeout-ms 120000 -- falkon "$target" \
                2>>"$scratch/falkon.log") || true
        else
            out=$(in_falkon "$home" "$watch" --settle-ms 0 --timeout-ms 120000 -- falkon \
                2>>"$scratch/falkon.log") || true
        fi
    fi
    rm -rf "$home"
    echo "$(field painted-ms "$out") $(field marker-ms "$out") $(field settled-ms "$out")"
}

# A link opened from another program: the browser runs (reused profile,
# interface painted, then left alone for $link_idle s: the splash has
# played, and the new-tab page's backdrop keeps moving, so waiting for a
# still screen would never end), then "<browser> URL" is started; timed
# until the page is painted and the screen settled.
handoff() { # program
    local program=$1 home pid out
    if [ "$program" = nuvrela ]; then
        home=$(nuvrela_home reused)
        in_nuvrela "$home" $(nuvrela_cmd "$home") >>"$scratch/nuvrela.log" 2>&1 &
    else
        home=$(falkon_home reused)
        in_falkon "$home" falkon >>"$scratch/falkon.log" 2>&1 &
    fi
    pid=$!
    if "$watch" --settle-ms 0 --timeout-ms 120000 >/dev/null 2>&1 && sleep "$link_idle"; then
        if [ "$program" = nuvrela ]; then
            out=$(in_nuvrela "$home" "$watch" --marker "$marker" --leave-running --timeout-ms 120000 \
                -- $(nuvrela_cmd "$home") "$url" 2>>"$scratch/nuvrela.log") || true
        else
            out=$(in_falkon "$home" "$watch" --marker "$marker" --leave-running --timeout-ms 120000 \
                -- falkon "$url" 2>>"$scratch/falkon.log") || true
        fi
    else
        out="not painted before the link"
    fi
    end_tree "$pid"
    rm -rf "$home"
    echo "$(field marker-ms "$out") $(field settled-ms "$out") $(field exited-ms "$out")"
}

floor_run() {
    local out
    out=$("$watch" --settle-ms 0 --timeout-ms 120000 -- "$floor" 2>>"$scratch/floor.log") || true
    field painted-ms "$out"
}

echo "display $DISPLAY, $(nproc) cores, load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "nuvrela: $nuvrela ($(git -C "$root" rev-parse --short HEAD 2>/dev/null || echo unknown))"
echo "falkon:  $(command -v falkon) ($(dpkg-query -W -f='${Version}' falkon 2>/dev/null || echo unknown))"
echo "page:    $url (background #$marker)"

# Profiles that have been used once (first run, a page visited), copied for
# every "reused" run so each starts from the same state.
template_home=$(nuvrela_home fresh)
in_nuvrela "$template_home" "$watch" --marker "$marker" --timeout-ms 120000 -- $(nuvrela_cmd "$template_home") "$url" \
    >/dev/null 2>>"$scratch/nuvrela.log" || true
mv "$template_home/profile" "$scratch/nuvrela-template"
rm -f "$scratch/nuvrela-template/instance.lock"
template_home=$(falkon_home fresh)
in_falkon "$template_home" "$watch" --marker "$marker" --timeout-ms 120000 -- falkon "$url" \
    >/dev/null 2>>"$scratch/falkon.log" || true
rm -rf "$template_home/runtime"
mv "$template_home" "$scratch/falkon-template"
# Warm-up, discarded: the libraries into the page cache.
floor_run >/dev/null
cold nuvrela reused >/dev/null
cold falkon reused >/dev/null

declare -A samples
add() { [ "$2" != fail ] && samples[$1]+=" $2" || true; }

printf '\n%-3s %-8s %9s %9s %9s %9s %9s %9s %9s %9s %8s\n' run program reused out fresh addr:ui addr:page addr:set \
    link:page link:set floor
for ((i = 1; i <= runs; i++)); do
    f=$(floor_run); add floor "$f"
    for program in nuvrela falkon; do
        r=$(cold "$program" reused); add "$program.reused" "${r%% *}"
        # Signed out: the login screen instead of the splash. Falkon has no
        # such state; its reused start is the comparison.
        so=
        if [ "$program" = nuvrela ]; then
            ensure_signed_out
            so=$(cold nuvrela reused); so=${so%% *}; add nuvrela.signed_out "$so"
            ensure_signed_in
        fi
        fr=$(cold "$program" fresh); add "$program.fresh" "${fr%% *}"
        read -r a_ui a_page a_set <<<"$(cold "$program" reused "$url")"
        add "$program.addr_ui" "$a_ui"; add "$program.addr_page" "$a_page"; add "$program.addr_settled" "$a_set"
        read -r l_page l_set l_exit <<<"$(handoff "$program")"
        add "$program.link_page" "$l_page"; add "$program.link_settled" "$l_set"; add "$program.link_exit" "$l_exit"
        printf '%-3s %-8s %9s %9s %9s %9s %9s %9s %9s %9s %8s\n' "$i" "$program" "${r%% *}" "$so" "${fr%% *}" "$a_ui" \
            "$a_page" "$a_set" "$l_page" "$l_set" "$([ "$program" = nuvrela ] && echo "$f" || echo)"
    done
done

med() { median ${samples[$1]:-}; }
echo
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "medians in ms (runs that timed out are left out; n = runs counted):"
printf '%-46s %10s %10s %7s\n' case nuvrela falkon ratio
row() { # label key [falkon's key]
    local n f
    n=$(med "nuvrela.$2"); f=$(med "falkon.${3:-$2}")
    printf '%-46s %10s %10s %7s\n' "$1" "$n" "$f" \
        "$(awk -v n="$n" -v f="$f" 'BEGIN { if (n + 0 > 0 && f + 0 > 0) printf "%.2f", n / f; else print "n/a" }')"
}
row "interface painted, cold, reused profile" reused
row "interface painted, cold, signed out (login)" signed_out reused
row "interface painted, cold, fresh profile" fresh
row "interface painted, cold, address given" addr_ui
row "page painted, cold, address given" addr_page
row "page settled, cold, address given" addr_settled
row "link into running browser: page painted" link_page
row "link into running browser: page settled" link_settled
row "link into running browser: second start ended" link_exit
fl=$(med floor)
echo "floor (bare Qt Quick window) painted: $fl ms"
for key in reused signed_out addr_ui; do
    awk -v n="$(med nuvrela.$key)" -v f="$fl" -v k="$key" \
        'BEGIN { if (n + 0 > 0 && f + 0 > 0) printf "nuvrela %s minus floor: %.0f ms\n", k, n - f }'
done

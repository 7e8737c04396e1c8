# Shared helpers for the start-up and rendering measurement scripts (sourced).

die() { echo "error: $*" >&2; exit 1; }

# The web engine refuses to run as root with its sandbox on.
if [ "$(id -u)" -eq 0 ]; then
    export QTWEBENGINE_DISABLE_SANDBOX=1
fi

# The script that sourced this file and its arguments, to run it again
# inside a keyring session (ensure_keyring).
_bench_script=$(readlink -f "$0")
_bench_args=("$@")
_bench_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
# Variables the helpers below exported for what they started; the run again
# starts its own.
_bench_exported=()

# Commands run in reverse order when the script ends, however it ends.
_cleanup_commands=()
register_cleanup() { _cleanup_commands+=("$1"); }
_run_cleanup() {
    local i
    for ((i = ${#_cleanup_commands[@]} - 1; i >= 0; i--)); do
        eval "${_cleanup_commands[$i]}" >/dev/null 2>&1 || true
    done
    _cleanup_commands=()
}
trap _run_cleanup EXIT
trap 'exit 130' INT TERM

# Whether $1 is a live child of this script, so a pid that was reaped and
# handed to some other program is never signalled.
is_our_child() {
    [ "$(awk '{ sub(/^.*\) /, ""); print $2 }' "/proc/$1/stat" 2>/dev/null)" = "$$" ]
}

# Ends one process we started (by pid) and waits for it, escalating to SIGKILL.
stop_pid() {
    local pid=$1 i
    is_our_child "$pid" || { wait "$pid" 2>/dev/null || true; return 0; }
    kill "$pid" 2>/dev/null || return 0
    for ((i = 0; i < 50; i++)); do
        kill -0 "$pid" 2>/dev/null || { wait "$pid" 2>/dev/null || true; return 0; }
        sleep 0.1
    done
    kill -9 "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
}

# Every descendant pid of $1 (not $1 itself), from /proc. A process that ends
# while the table is read is left out (awk then fails on its file).
descendants_of() {
    local root=$1
    awk -v root="$root" '
        FNR == 1 {
            line = $0; sub(/^.*\) /, "", line); split(line, f, " ")
            pid = FILENAME; sub(/^\/proc\//, "", pid); sub(/\/stat$/, "", pid)
            parent[pid] = f[2]
        }
        END {
            found[root] = 1; grew = 1
            while (grew) { grew = 0
                for (p in parent) if (!(p in found) && (parent[p] in found)) { found[p] = 1; grew = 1 } }
            for (p in found) if (p != root) print p
        }' /proc/[0-9]*/stat 2>/dev/null || true
}

# Ends $1 and every process it started.
stop_tree() {
    local root=$1 pids p
    is_our_child "$root" || { wait "$root" 2>/dev/null || true; return 0; }
    pids=$(descendants_of "$root")
    for p in $pids; do kill "$p" 2>/dev/null || true; done
    stop_pid "$root"
    sleep 0.3
    for p in $pids; do kill -9 "$p" 2>/dev/null || true; done
}

# Builds one of our own bench targets in our own build folder when missing.
ensure_bench_target() {
    local target=$1 build=$2
    if [ ! -x "$build/bin/$target" ]; then
        echo "building $target in $build" >&2
        [ -f "$build/build.ninja" ] || cmake -S "$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)" -B "$build" -G Ninja >&2
        cmake --build "$build" --target "$target" -j2 >&2
    fi
    [ -x "$build/bin/$target" ] || die "could not build $target"
}

# Installs a Debian package that only the benchmarks need, when the command is missing.
ensure_package() {
    local command=$1 package=$2 sudo=
    command -v "$command" >/dev/null 2>&1 && return 0
    [ "$(id -u)" -eq 0 ] || sudo=sudo
    echo "installing $package (bench-only dependency)" >&2
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "$package" >&2 \
        || { $sudo apt-get update -q >&2 && DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "$package" >&2; }
    command -v "$command" >/dev/null 2>&1 || die "could not install $package"
}

# Uses $DISPLAY when set; otherwise starts a private Xvfb on a free display.
XVFB_PID=
ensure_display() {
    if [ -n "${DISPLAY:-}" ]; then
        return 0
    fi
    command -v Xvfb >/dev/null || die "Xvfb is not installed"
    local n
    for ((n = 90; n < 200; n++)); do
        [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] || break
    done
    Xvfb ":$n" -screen 0 1920x1080x24 -nolisten tcp -noreset >/dev/null 2>&1 &
    XVFB_PID=$!
    register_cleanup "stop_pid $XVFB_PID"
    export DISPLAY=":$n"
    _bench_exported+=(DISPLAY)
    local i
    for ((i = 0; i < 100; i++)); do
        xdpyinfo >/dev/null 2>&1 && break
        kill -0 "$XVFB_PID" 2>/dev/null || die "Xvfb on :$n did not start"
        sleep 0.1
    done
    xdpyinfo >/dev/null 2>&1 || die "Xvfb on :$n did not answer"
}

# Gives the programs a private D-Bus session bus when none is set, as a
# desktop session would have; without one, libdbus and GIO each spawn
# dbus-launch on first use, which slows start-up and leaves a daemon behind.
ensure_session_bus() {
    [ -n "${DBUS_SESSION_BUS_ADDRESS:-}" ] && return 0
    command -v dbus-daemon >/dev/null || return 0
    local file=$scratch/session-bus.address i
    # Not forked, so this shell stays its parent and reaps it.
    dbus-daemon --session --nofork --nopidfile --print-address=1 >"$file" 2>/dev/null &
    register_cleanup "stop_pid $!"
    for ((i = 0; i < 50; i++)); do
        [ -s "$file" ] && break
        sleep 0.1
    done
    [ -s "$file" ] || die "dbus-daemon did not start"
    export DBUS_SESSION_BUS_ADDRESS=$(head -n1 "$file")
    _bench_exported+=(DBUS_SESSION_BUS_ADDRESS)
}

# A desktop as a user has one: a window manager that gives new windows the
# focus, started unless one already runs on $DISPLAY. Needs $scratch.
ensure_window_manager() {
    local i
    ensure_package openbox openbox
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && return 0
    openbox --sm-disable >"$scratch/openbox.log" 2>&1 &
    register_cleanup "stop_pid $!"
    for ((i = 0; i < 50; i++)); do
        xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
        sleep 0.1
    done
}

# start_with_window NAME LOG COMMAND...: runs COMMAND in the background, its
# standard error into LOG, and waits up to 30 s for its window. Sets PID,
# WINDOW and STARTED (the moment of the start, in seconds since the epoch).
PID= WINDOW= STARTED=
start_with_window() {
    local name=$1 log=$2 i
    shift 2
    STARTED=$(date +%s.%N)
    "$@" >/dev/null 2>"$log" &
    PID=$!
    register_cleanup "stop_tree $PID"
    WINDOW=
    for ((i = 0; i < 300; i++)); do
        WINDOW=$(xdotool search --onlyvisible --pid "$PID" 2>/dev/null | tail -n1 || true)
        [ -n "$WINDOW" ] && break
        kill -0 "$PID" 2>/dev/null || die "$name exited early: $(tail -n 20 "$log")"
        sleep 0.1
    done
    [ -n "$WINDOW" ] || die "$name: no window after 30 s"
}

# tree_and_x_cpu PID SECONDS: "<tree %> <X %>", the CPU of PID's process
# tree and of the X server over SECONDS, in % of one core.
tree_and_x_cpu() {
    python3 "$_bench_root/bench/rendering/tree_cpu.py" --root "$1" --seconds "$2" --other "x=$(x_server_pid)" |
        awk '/^tree-percent/ { t = $2 } /^other x/ { x = $3 } END { printf "%s %s\n", t, x }'
}

# The X server's pid for $DISPLAY (ours, or found by its display argument).
x_server_pid() {
    if [ -n "$XVFB_PID" ]; then echo "$XVFB_PID"; return; fi
    local d=${DISPLAY#*:}; d=${d%%.*}
    pgrep -f "^(/usr/bin/)?X(vfb|org)? :$d( |\$)" | head -n1
}

# Median of the arguments (mean of the middle two for an even count), or n/a.
median() {
    [ $# -gt 0 ] || { echo n/a; return; }
    printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END {
        if (NR % 2) printf "%.1f\n", v[(NR + 1) / 2]; else printf "%.1f\n", (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

# A free TCP port on 127.0.0.1.
free_port() {
    python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1]); s.close()'
}

# Accounts for benchmarks that need the browser signed in: a private dev
# server (its address exported as the browser reads it), a private session
# bus with an unlocked GNOME keyring, and in it the session of a new account,
# left by nuvrela-bench-signin as a returning user has one. Needs $scratch,
# and $build for the helper. Call before starting the browser.
ensure_devserver() {
    local bin=${NUVRELA_DEVSERVER_BIN:-$root/build/bin/nuvrela-devserver} out=$scratch/devserver.out i
    [ -n "${NUVRELA_SUPABASE_URL:-}" ] && return 0
    [ -x "$bin" ] || die "no dev server at $bin (set NUVRELA_DEVSERVER_BIN)"
    mkdir -p "$scratch/devserver-data"
    "$bin" --data "$scratch/devserver-data" --port 0 >"$out" 2>/dev/null &
    register_cleanup "stop_pid $!"
    for ((i = 0; i < 100; i++)); do
        grep -q '^anon-key ' "$out" && break
        sleep 0.1
    done
    grep -q '^anon-key ' "$out" || die "the dev server did not start"
    local auth_url; auth_url=$(sed -n 's/^auth-url //p' "$out")
    export NUVRELA_SUPABASE_URL=${auth_url%/auth/v1}
    export NUVRELA_SUPABASE_ANON_KEY=$(sed -n 's/^anon-key //p' "$out")
    export NUVRELA_API_BASE_URL=$(sed -n 's/^api-url //p' "$out")
    _bench_exported+=(NUVRELA_SUPABASE_URL NUVRELA_SUPABASE_ANON_KEY NUVRELA_API_BASE_URL)
}

# A private session bus whose keyring is unlocked and empty.
ensure_keyring() {
    # Already inside a session with an unlocked keyring (for example under
    # tests/unit/core/sessionstore/run-with-keyring.sh).
    [ -n "${NUVRELA_KEYRING_READY:-}" ] && return 0
    ensure_package gnome-keyring-daemon gnome-keyring
    ensure_package dbus-run-session dbus-daemon
    # A keyring needs its own session bus from the start, so the script runs
    # again, from the top, inside the one the test suite uses: everything
    # started so far is stopped first, as at any other exit.
    local runner=$_bench_root/tests/unit/core/sessionstore/run-with-keyring.sh
    [ -x "$runner" ] || die "no keyring runner at $runner"
    _run_cleanup
    trap - EXIT
    [ ${#_bench_exported[@]} -eq 0 ] || unset "${_bench_exported[@]}"
    exec env NUVRELA_KEYRING_READY=1 "$runner" bash "$_bench_script" "${_bench_args[@]}"
}

ensure_signed_in() {
    ensure_devserver
    [ -n "${NUVRELA_KEYRING_READY:-}" ] || ensure_keyring
    ensure_bench_target nuvrela-bench-signin "$build"
    "$build/bin/nuvrela-bench-signin" --url "$NUVRELA_SUPABASE_URL" --anon-key "$NUVRELA_SUPABASE_ANON_KEY" \
        >/dev/null || die "could not leave a signed-in session"
}

# Removes the stored session again: the next start shows the login screen.
ensure_signed_out() {
    [ -n "${NUVRELA_KEYRING_READY:-}" ] || ensure_keyring
    ensure_bench_target nuvrela-bench-signin "$build"
    "$build/bin/nuvrela-bench-signin" --sign-out >/dev/null || die "could not remove the stored session"
}

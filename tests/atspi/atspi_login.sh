#!/usr/bin/env bash
# A screen reader's view of the browser over AT-SPI: a private session bus
# with the accessibility bus on it, the real browser signed out on a
# temporary profile, and atspi_tree.py listing the login screen's controls.
# Usage: atspi_login.sh NUVRELA_BINARY
set -euo pipefail
browser="$1"
here="$(cd "$(dirname "$0")" && pwd)"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT

run() {
    /usr/libexec/at-spi-bus-launcher --launch-immediately &
    local bus=$!
    # The browser on a profile of its own, pointed at an address where no
    # accounts service listens: the login screen needs none to be shown.
    NUVRELA_SUPABASE_URL=http://127.0.0.1:9 NUVRELA_SUPABASE_ANON_KEY=none \
        NUVRELA_API_BASE_URL=http://127.0.0.1:9/api/v1 \
        QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "$browser" --profile "$tmp/profile" >"$tmp/browser.log" 2>&1 &
    local app=$!
    local status=0
    /usr/bin/python3 "$here/atspi_tree.py" "$app" 60 \
        "frame:Nuvrela Browser" "text:Email Address" "password text:Password" "push button:LAUNCH HYPERBROWSER" \
        "push button:Continue with Google (In-App)" "link:Create a Nuvrela ID Account" \
        || status=$?
    kill "$app" 2>/dev/null || true
    wait "$app" 2>/dev/null || true
    kill "$bus" 2>/dev/null || true
    wait "$bus" 2>/dev/null || true
    if [ $status -ne 0 ]; then
        echo "--- browser output" >&2
        cat "$tmp/browser.log" >&2
    fi
    return $status
}

export -f run
export browser here tmp
exec dbus-run-session -- bash -c run

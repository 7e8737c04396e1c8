#!/usr/bin/env bash
# Installs what is missing, builds, starts the local stand-in services when no
# hosted project is configured, and runs the browser. Extra arguments go to
# the browser (for example --profile DIR or addresses to open).
set -euo pipefail
source "$(dirname "$0")/common.sh"

"$NUVRELA_ROOT/scripts/setup.sh"
nuvrela_build

devserver_pid=
cleanup() {
  [ -n "$devserver_pid" ] && kill "$devserver_pid" 2>/dev/null || true
  nuvrela_stop_display
}
trap cleanup EXIT

if [ -z "${NUVRELA_SUPABASE_URL:-}" ] && [ -x "$NUVRELA_BUILD/bin/nuvrela-devserver" ]; then
  data=${NUVRELA_DEVSERVER_DATA:-$HOME/.local/share/nuvrela-devserver}
  mkdir -p "$data"
  out=$(mktemp)
  "$NUVRELA_BUILD/bin/nuvrela-devserver" --data "$data" --port 0 >"$out" &
  devserver_pid=$!
  for _ in $(seq 1 100); do
    grep -q '^anon-key ' "$out" && break
    sleep 0.1
  done
  auth_url=$(sed -n 's/^auth-url //p' "$out")
  export NUVRELA_SUPABASE_URL=${auth_url%/auth/v1}
  export NUVRELA_SUPABASE_ANON_KEY=$(sed -n 's/^anon-key //p' "$out")
  export NUVRELA_API_BASE_URL=$(sed -n 's/^api-url //p' "$out")
  rm -f "$out"
  echo "devserver: local stand-in services at $NUVRELA_SUPABASE_URL"
fi

nuvrela_ensure_display
nuvrela_sandbox_for_root
nuvrela_runtime_dir
"$NUVRELA_BUILD/bin/nuvrela" "$@"

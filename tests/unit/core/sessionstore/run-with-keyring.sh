#!/bin/sh
# Runs a command inside a private D-Bus session with an unlocked GNOME keyring
# (Secret Service) whose files live in a throw-away home folder. The keyring
# daemon leaves together with the session bus.
set -eu
scratch=$(mktemp -d)
cleanup() { rm -rf "$scratch"; }
trap cleanup EXIT INT TERM
mkdir -p "$scratch/home" "$scratch/data" "$scratch/config" "$scratch/cache" "$scratch/run"
chmod 700 "$scratch/run"
export HOME="$scratch/home" XDG_DATA_HOME="$scratch/data" XDG_CONFIG_HOME="$scratch/config" \
       XDG_CACHE_HOME="$scratch/cache" XDG_RUNTIME_DIR="$scratch/run" NUVRELA_TEST_SCRATCH="$scratch"
status=0
dbus-run-session -- sh -c '
  printf x | gnome-keyring-daemon --unlock --components=secrets >/dev/null || exit 1
  exec "$@"' sh "$@" || status=$?
exit $status

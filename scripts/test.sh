#!/usr/bin/env bash
# Installs what is missing, builds, and runs the whole test suite under Xvfb.
set -euo pipefail
source "$(dirname "$0")/common.sh"

"$NUVRELA_ROOT/scripts/setup.sh"
nuvrela_build
if [ -f "$NUVRELA_ROOT/tests/conformance/package-lock.json" ]; then
  npm ci --prefix "$NUVRELA_ROOT/tests/conformance" --no-audit --no-fund --loglevel=error
fi

trap nuvrela_stop_display EXIT
nuvrela_ensure_display
nuvrela_sandbox_for_root
nuvrela_runtime_dir
mkdir -p "$NUVRELA_BUILD/test-artifacts"

# GUI tests take turns on the display (a resource lock); the GUI-less ones
# spread over the cores, two at least.
jobs=$(nproc)
[ "$jobs" -ge 2 ] || jobs=2
ctest --test-dir "$NUVRELA_BUILD" --output-on-failure -j"$jobs" "$@"

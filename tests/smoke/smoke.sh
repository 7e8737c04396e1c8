#!/usr/bin/env bash
# Starts the real browser binary: it shows its first frame and exits 0, and a
# start-up step that fails is reported on stderr with a non-zero status.
set -u
bin=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
status=0

out=$(timeout 120 "$bin" --profile "$tmp/profile" --exit-after-first-frame 2>"$tmp/err")
rc=$?
if [ $rc -ne 0 ] || ! printf '%s\n' "$out" | grep -Eq '^first-frame-ms [0-9]+$'; then
  echo "FAIL: first frame run exited $rc with output: $out"; cat "$tmp/err"; status=1
else
  echo "ok: $out"
fi

touch "$tmp/afile"
timeout 60 "$bin" --profile "$tmp/afile/profile" --exit-after-first-frame >/dev/null 2>"$tmp/err2"
rc=$?
if [ $rc -eq 0 ] || ! grep -q '^nuvrela: start-up failed at profile: ' "$tmp/err2"; then
  echo "FAIL: unusable profile folder gave status $rc and: $(cat "$tmp/err2")"; status=1
else
  echo "ok: $(grep 'start-up failed' "$tmp/err2")"
fi

if [ $status -eq 0 ]; then echo "2 passed, 0 failed"; else echo "failed"; fi
exit $status

#!/usr/bin/env bash
# Runs a command with DISPLAY on an X server of its own (Xvfb, its number
# chosen by the server) and Mesa's software OpenGL; the server ends with it.
# usage: on_private_x.sh COMMAND [ARG...]
set -euo pipefail
work=$(mktemp -d)
exec 3> "$work/display"
Xvfb -displayfd 3 -screen 0 1366x768x24 -nolisten tcp > "$work/xvfb.log" 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null || true; wait $xvfb 2>/dev/null || true; rm -rf "$work"' EXIT
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || { echo "FAIL: Xvfb did not start"; cat "$work/xvfb.log"; exit 1; }
export DISPLAY=:$(head -1 "$work/display")
export LIBGL_ALWAYS_SOFTWARE=1
"$@"

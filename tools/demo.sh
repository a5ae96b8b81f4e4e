#!/usr/bin/env bash
# Builds ritornel~ and renders the bundled drum loop through it in real Pd:
# examples/drumloop.wav in, out/demo.wav out.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/tools/build.sh"
mkdir -p "$root/out"
timeout 300 pd -nrt -batch -nosound -stderr -path "$root/build/ritornel~" -open "$root/tools/render.pd" \
    -send "render-in symbol $root/examples/drumloop.wav" \
    -send "render-out symbol $root/out/demo.wav" \
    -send "render-go bang"
echo "wrote $root/out/demo.wav"

#!/usr/bin/env bash
# Builds ritornel~ and renders the bundled drum loop through it in real Pd,
# with its picture: examples/drumloop.wav in, out/demo.wav and out/demo.png out.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/tools/build.sh"
mkdir -p "$root/out"
"$root/render/ritornel-render" "$root/examples/drumloop.wav" "$root/out/demo.wav" --plot "$root/out/demo.png" \
    --external "$root/build/ritornel~"
echo "wrote $root/out/demo.wav and $root/out/demo.png"

#!/usr/bin/env bash
# The live view's cost on the audio thread, in ns per frame, with no window
# and with one open (bench/LiveViewBench.cpp).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/tools/build.sh" >/dev/null
cmake --build "$root/build" --target ritornel_liveview_bench >/dev/null
echo "plugin live view, $(date -u +%Y-%m-%dT%H:%MZ), $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2)," \
    "load average $(cut -d' ' -f1-3 /proc/loadavg)"
"$root/build/bench/ritornel_liveview_bench"

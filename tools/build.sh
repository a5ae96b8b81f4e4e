#!/usr/bin/env bash
# Installs what building needs, then configures and builds into build/ (extra
# arguments go to cmake; tools/test.sh adds the tests), with RITORNEL_JOBS
# parallel jobs if set, else one per processor.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/tools/install-deps.sh"
cmake -S "$root" -B "$root/build" "$@" >/dev/null
cmake --build "$root/build" -j"${RITORNEL_JOBS:-$(nproc)}"

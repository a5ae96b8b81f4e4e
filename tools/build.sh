#!/usr/bin/env bash
# Installs what building needs, then configures and builds into build/ (extra
# arguments go to cmake; tools/test.sh adds the tests).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/tools/install-deps.sh"
cmake -S "$root" -B "$root/build" "$@" >/dev/null
cmake --build "$root/build" -j"$(nproc)"

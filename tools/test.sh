#!/usr/bin/env bash
# Builds and runs every test: the plain build with the in-host tests also run
# under valgrind memcheck, then the build instrumented with AddressSanitizer
# and UndefinedBehaviorSanitizer.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc)
bash "$root/tools/build.sh" -DRITORNEL_MEMCHECK=ON
(cd "$root/build" && ctest --output-on-failure -j"$jobs")
cmake -S "$root" -B "$root/build-sanitize" -DRITORNEL_SANITIZE=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$root/build-sanitize" -j"$jobs"
cd "$root/build-sanitize" && ctest --output-on-failure -j"$jobs"

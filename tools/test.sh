#!/usr/bin/env bash
# Builds and runs every test: the plain build with the in-host tests also run
# under valgrind memcheck, the build instrumented with AddressSanitizer and
# UndefinedBehaviorSanitizer, then the cross builds in their own platforms'
# Pd: 64-bit and 32-bit ARM Linux under qemu, Windows under Wine; and the
# Pd tests again in Pd 0.55, Debian trixie's, in a root of its own.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc)
bash "$root/tools/install-deps.sh" test
bash "$root/tools/build.sh" -DRITORNEL_TESTS=ON -DRITORNEL_MEMCHECK=ON
(cd "$root/build" && ctest --output-on-failure -j"$jobs")
cmake -S "$root" -B "$root/build-sanitize" -DRITORNEL_TESTS=ON -DRITORNEL_SANITIZE=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$root/build-sanitize" -j"$jobs"
(cd "$root/build-sanitize" && ctest --output-on-failure -j"$jobs")
for target in arm64 armhf windows pd055; do
    bash "$root/tools/cross-test.sh" "$target"
done

#!/usr/bin/env bash
# Builds and runs every test: the plain build with the in-host tests also run
# under valgrind memcheck, the same built by clang with its own C++ library
# (libc++, as on macOS), the build instrumented with AddressSanitizer and
# UndefinedBehaviorSanitizer, each of the three free of warnings; then the
# cross builds in their own platforms' Pd: 64-bit and 32-bit ARM Linux under
# qemu, Windows under Wine; the Pd tests again in Pd 0.55, Debian trixie's,
# in a root of its own; and, in clean Debian 12 roots, the README's first
# command and the Debian packages (tools/cross/cleanroot.sh).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc)
# A full disk shows up late and in other words (debootstrap "couldn't
# download" a file it fetched), so a short one is named at the start.
free_gb=$(df -BG --output=avail "$root" | tail -1 | tr -dc 0-9)
[ "$free_gb" -ge 6 ] ||
    echo "tools/test.sh: ${free_gb} GB free in $root; a whole run writes about 5 GB and fails where the disk fills" >&2
bash "$root/tools/install-deps.sh" test clang libc++-dev libc++abi-dev llvm
bash "$root/tools/build.sh" -DRITORNEL_TESTS=ON -DRITORNEL_MEMCHECK=ON -DRITORNEL_WERROR=ON
(cd "$root/build" && ctest --output-on-failure -j"$jobs")
# GoogleTest is built inside each build, so with the same C++ library.
libcxx=-stdlib=libc++
CC=clang CXX=clang++ cmake -S "$root" -B "$root/build-clang" -DRITORNEL_TESTS=ON -DRITORNEL_WERROR=ON -DCMAKE_CXX_FLAGS="$libcxx" \
    -DCMAKE_EXE_LINKER_FLAGS="$libcxx" -DCMAKE_SHARED_LINKER_FLAGS="$libcxx" -DCMAKE_MODULE_LINKER_FLAGS="$libcxx" >/dev/null
cmake --build "$root/build-clang" -j"$jobs"
(cd "$root/build-clang" && ctest --output-on-failure -j"$jobs")
cmake -S "$root" -B "$root/build-sanitize" -DRITORNEL_TESTS=ON -DRITORNEL_SANITIZE=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo -DRITORNEL_WERROR=ON >/dev/null
cmake --build "$root/build-sanitize" -j"$jobs"
(cd "$root/build-sanitize" && ctest --output-on-failure -j"$jobs")
for target in arm64 armhf windows pd055 cleanroot; do
    bash "$root/tools/cross-test.sh" "$target"
done

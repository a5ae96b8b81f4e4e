#!/usr/bin/env bash
# Long fuzzing run of ritornel~ inside real Pd, in the AddressSanitizer +
# UndefinedBehaviorSanitizer build (build-sanitize/).
# usage: tools/fuzz.sh [SECONDS] [FIRST_SEED] [RATE]
#   defaults: 600 seconds, a seed from the clock, 44100 Hz
# It prints the seeds it covered and the session seed of any finding;
# "RITORNEL_FUZZ_RUNS=1 tools/fuzz.sh 60 SEED" replays one session.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-600}
seed=${2:-$(date +%s)}
rate=${3:-44100}
bash "$root/tools/install-deps.sh" test
cmake -S "$root" -B "$root/build-sanitize" -DRITORNEL_TESTS=ON -DRITORNEL_SANITIZE=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$root/build-sanitize" -j"$(nproc)" --target ritornel_hosttest >/dev/null
host="$root/build-sanitize/tests/host"
asan=$(g++ -print-file-name=libasan.so)
ubsan=$(g++ -print-file-name=libubsan.so)
echo "fuzzing for ${seconds} s from seed ${seed} at ${rate} Hz"
LD_PRELOAD="$asan:$ubsan" \
ASAN_OPTIONS=detect_leaks=0:abort_on_error=0:halt_on_error=1 \
UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
GTEST_FILTER='Fuzz.*' RITORNEL_FUZZ_SEED="$seed" RITORNEL_FUZZ_SECONDS="$seconds" \
RITORNEL_FUZZ_RUNS="${RITORNEL_FUZZ_RUNS:-1000000000}" \
    timeout $((seconds + 120)) pd -nrt -batch -nosound -stderr -r "$rate" -path "$host" -lib ritornel_hosttest 2>&1 |
    grep -vE '^ritornel~( [0-9.]*: repeats|: right-click)'

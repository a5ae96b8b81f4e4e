#!/usr/bin/env bash
# Measures the cost of ritornel~ in real Pd, off-line, at 44.1 kHz, next to
# Pd's [delwrite~]+[delread~] pair and [*~]: time per sample per instance by
# block size and by instance count, and instructions per sample counted by
# valgrind's callgrind. "--quick" gives a rougher run in about half the time.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
quick=0
[ "${1:-}" = "--quick" ] && quick=1
bash "$root/tools/build.sh" >/dev/null
log=$(mktemp)
work=$(mktemp -d)
trap 'rm -rf "$work" "$log"' EXIT

pdbench() {
    timeout 900 pd -nrt -batch -nosound -r 44100 -path "$root/build/bench" -lib ritornel_bench 2>>"$log"
}

echo "ritornel~ benchmark, $(date -u +%Y-%m-%dT%H:%MZ), $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2)"
echo "Time: median over rounds of (chain segment - empty segment of the same round)."
BENCH_MODE=blocks BENCH_QUICK=$quick pdbench

counts="1 10 100 1000"
for n in $counts; do BENCH_MODE=instances BENCH_INSTANCES=$n BENCH_QUICK=$quick pdbench; done

# Instructions inside Pd's DSP ticks: N and 2N instances, the difference per
# instance and sample, so that [noise~], [switch~] and the scheduler cancel.
ticks=500
base=2
blocks="1 64 1024"
count() {  # chain block instances -> Ir total of the measured ticks
    BENCH_MODE=count BENCH_CHAIN=$1 BENCH_BLOCK=$2 BENCH_INSTANCES=$3 BENCH_TICKS=$ticks \
        timeout 900 valgrind --tool=callgrind --collect-atstart=no --callgrind-out-file="$work/cg.$1.$2.$3" \
        pd -nrt -batch -nosound -r 44100 -path "$root/build/bench" -lib ritornel_bench >/dev/null 2>>"$log"
}
chains=$(BENCH_MODE=list pdbench | grep -v empty)
for block in $blocks; do
    while IFS=$'\t' read -r id _; do
        count "$id" "$block" $base &
        count "$id" "$block" $((2 * base)) &
    done <<< "$chains"
    wait
done
echo
echo "Instructions per sample per instance (callgrind, $ticks ticks, $base vs $((2 * base)) instances)"
printf "%-52s" "chain"; for block in $blocks; do printf " %11s" "block $block"; done; echo
while IFS=$'\t' read -r id name; do
    printf "%-52s" "$name"
    for block in $blocks; do
        small=$(awk '/^totals:/ {print $2}' "$work/cg.$id.$block.$base")
        large=$(awk '/^totals:/ {print $2}' "$work/cg.$id.$block.$((2 * base))")
        awk -v a="$small" -v b="$large" -v n=$base -v s=$((ticks * 64)) 'BEGIN { printf " %11.2f", (b - a) / (n * s) }'
    done
    echo
done <<< "$chains"

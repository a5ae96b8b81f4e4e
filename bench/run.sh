#!/usr/bin/env bash
# Measures the cost of ritornel~ in real Pd, off-line, at 44.1 kHz, next to
# Pd's [delwrite~]+[delread~] pair and [*~]: time per sample per instance by
# block size and by instance count, instructions per sample counted by
# valgrind's callgrind and resident memory per instance; the LV2 plugin beside
# x42's nodelay in one host; then the goals, met or not, with their figures.
# "--quick" gives a rougher run in about half the time.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
quick=0
[ "${1:-}" = "--quick" ] && quick=1
# the counting hooks, and the plugin runs beside x42's nodelay in an LV2 host on lilv
bash "$root/tools/install-deps.sh" build valgrind liblilv-dev x42-plugins
bash "$root/tools/build.sh" -DRITORNEL_BENCH=ON >/dev/null
log=$(mktemp)
work=$(mktemp -d)
trap 'rm -rf "$work" "$log"' EXIT

pdbench() {
    timeout 900 pd -nrt -batch -nosound -r 44100 -path "$root/build/bench" -lib ritornel_bench 2>>"$log"
}

echo "ritornel~ benchmark, $(date -u +%Y-%m-%dT%H:%MZ), $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2)," \
    "$(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg) at the start"
echo "Time: median over rounds of (chain segment - empty segment of the same round)."
BENCH_MODE=blocks BENCH_QUICK=$quick pdbench

# The steady state of one chain that plays on: 1 s segments after a 0.25 s
# lead-in. Lines "steady BLOCK CHAIN NS RATIO".
steady=$(BENCH_MODE=steady BENCH_QUICK=$quick pdbench)
memory=$(BENCH_MODE=memory pdbench)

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

# The plugin beside x42's nodelay in one LV2 host, blocks of 256 at 48 kHz:
# the time in turns ("plugin BLOCK OURS THEIRS RATIO"), and the instructions
# per frame of each, from 200 and 400 blocks.
plugin_bench() { LV2_PATH="$root/build/plugins/lv2:/usr/lib/lv2" timeout 900 "$root/build/bench/plugin_bench"; }
plugin=$(BENCH_MODE=time BENCH_ROUNDS=$((quick ? 11 : 31)) plugin_bench)
plugin_count() {  # plugin blocks -> Ir total of the measured blocks
    LV2_PATH="$root/build/plugins/lv2:/usr/lib/lv2" BENCH_MODE=count BENCH_PLUGIN=$1 BENCH_BLOCKS=$2 \
        timeout 900 valgrind --tool=callgrind --collect-atstart=no --callgrind-out-file="$work/pcg.$1.$2" \
        "$root/build/bench/plugin_bench" >/dev/null 2>>"$log"
    awk '/^totals:/ {print $2}' "$work/pcg.$1.$2"
}
per_frame() {  # plugin -> instructions per frame
    local a b
    a=$(plugin_count "$1" 200)
    b=$(plugin_count "$1" 400)
    awk -v a="$a" -v b="$b" 'BEGIN { printf "%.2f", (b - a) / (200 * 256) }'
}
echo
echo "The plugin beside x42 nodelay (LV2, one host, blocks of 256 at 48 kHz, in turns)"
printf "%-30s %9s %12s\n" "plugin" "ns/frame" "instructions"
printf "%-30s %9.3f %12s\n" "ritornel (mono LV2)" "$(awk '{ print $3 }' <<< "$plugin")" "$(per_frame ritornel)"
printf "%-30s %9.3f %12s\n" "x42 nodelay" "$(awk '{ print $4 }' <<< "$plugin")" "$(per_frame nodelay)"

# The goals: instructions and time side by side, then one line per goal.
instructions() {  # chain block -> instructions per sample per instance
    local small large
    small=$(awk '/^totals:/ {print $2}' "$work/cg.$1.$2.$base")
    large=$(awk '/^totals:/ {print $2}' "$work/cg.$1.$2.$((2 * base))")
    awk -v a="$small" -v b="$large" -v n=$base -v s=$((ticks * 64)) 'BEGIN { printf "%.2f", (b - a) / (n * s) }'
}
field() {  # block chain column -> that column of the steady line
    awk -v b="$1" -v c="$2" -v k="$3" '$1 == "steady" && $2 == b && $3 == c { print $k }' <<< "$steady"
}
defaults=0 everySample=2
echo
echo "Steady state (each chain plays on in 1 s segments after a 0.25 s lead-in, 16 instances), with the instructions"
printf "%-62s %9s %11s %12s\n" "case" "ns/sample" "x the pair" "instructions"
for block in 64 1; do
    for chain in $defaults $everySample; do
        name=$(BENCH_MODE=list pdbench | awk -F'\t' -v c="$chain" '$1 == c { print $2 }')
        printf "%-62s %9.3f %11.2f %12s\n" "$name, block $block" "$(field $block $chain 4)" \
            "$(field $block $chain 5)" "$(instructions $chain $block)"
    done
done

# A limit is what a change must keep; a goal what the code is to reach.
check() {  # limit|goal description figure bound unit
    awk -v k="$1" -v d="$2" -v f="$3" -v l="$4" -v u="$5" 'BEGIN {
        ok = (f <= l) ? (k == "limit" ? "kept" : "met") : (k == "limit" ? "BROKEN" : "not met")
        printf "%-60s %8.2f%-3s %-5s <= %s%s: %s\n", d, f, u, k, l, u, ok }'
}
kb=$(awk '{ print $3 }' <<< "$memory")
echo
echo "Limits and goals"
check limit "defaults, block 64: instructions per sample" "$(instructions $defaults 64)" 5.9 ""
check goal "defaults, block 64: instructions per sample" "$(instructions $defaults 64)" 5.5 ""
check goal "defaults, block 64: time, x the delay pair" "$(field 64 $defaults 5)" 0.35 ""
check limit "decision at every sample, block 64: instructions per sample" "$(instructions $everySample 64)" 12.5 ""
check goal "decision at every sample, block 64: instructions per sample" "$(instructions $everySample 64)" 15 ""
check goal "decision at every sample, block 64: time, x the delay pair" "$(field 64 $everySample 5)" 0.6 ""
check limit "defaults, block 1: instructions per sample" "$(instructions $defaults 1)" 60 ""
check goal "defaults, block 1: instructions per sample" "$(instructions $defaults 1)" 50 ""
check goal "defaults, block 1: time, x the delay pair" "$(field 1 $defaults 5)" 0.8 ""
check limit "decision at every sample, block 1: instructions per sample" "$(instructions $everySample 1)" 260 ""
check goal "resident memory per instance (1000 at defaults, DSP run)" "$kb" 16 " kB"
check goal "plugin, block 256: time, x x42 nodelay" "$(awk '{ print $5 }' <<< "$plugin")" 0.8 ""
echo "load average $(cut -d' ' -f1-3 /proc/loadavg) at the end"

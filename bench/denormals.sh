#!/usr/bin/env bash
# Benchmark: is ritornel~ slower on denormal input or on long near-silent
# tails than on ordinary input? 32 objects fed from one sound file play
# SECONDS of audio in pd -batch (as fast as the machine allows); each kind of
# input is timed RUNS times and the best time kept, minus a run without the
# objects. Pd sets flush-to-zero and denormals-are-zero itself; the second
# table clears them (bench/flushoff.c) to show what they save.
# With "windows" it times the Windows build in Pd for Windows under Wine
# (tools/cross-test.sh windows), which runs its DSP with both bits clear.
# usage: bench/denormals.sh [SECONDS] [RUNS] [native|windows]   (defaults: 20, 3, native)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-20}
runs=${2:-3}
target=${3:-native}
objects=32
rate=44100
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
[ -z "${BENCH_KEEP:-}" ] || { trap - EXIT; echo "work dir $work"; }
case "$target" in
native)
    bash "$root/tools/build.sh" >/dev/null
    pd=pd
    external_dir=$root/build/ritornel~
    gcc -O2 -shared -fPIC -I/usr/include/pd -o "$work/flushoff.pd_linux" "$root/bench/flushoff.c"
    ;;
windows)
    bash "$root/tools/cross-test.sh" windows --build-only >/dev/null
    pd=$root/build-windows/bin/pd
    external_dir=$root/build-windows/ritornel~
    x86_64-w64-mingw32-gcc-posix -O2 -shared -I"$root/build-windows/pd/src" -o "$work/flushoff.dll" \
        "$root/bench/flushoff.c" "$root/build-windows/pd/src/pd.a"
    ;;
*)
    echo "usage: bench/denormals.sh [SECONDS] [RUNS] [native|windows]" >&2
    exit 2
    ;;
esac

# 32-bit float WAV files, written byte for byte, so that denormals arrive as
# they are: Pd's own arithmetic would flush them before ritornel~ saw them.
write_wav() { # name kind
    perl -e '
        my ($file, $kind, $frames) = @ARGV;
        srand(11);
        open(my $f, ">:raw", $file) or die;
        print $f pack("A4VA4A4VvvVVvvA4V", "RIFF", 36 + 4 * $frames, "WAVE", "fmt ", 16, 3, 1,
                      44100, 44100 * 4, 4, 32, "data", 4 * $frames);
        for my $n (0 .. $frames - 1) {
            my $noise = 2 * rand() - 1;
            my $v = $kind eq "ordinary" ? 0.5 * $noise
                  : $kind eq "denormal" ? $noise * 1e-39
                  : $noise * 1e-3 * exp(-110 * $n / $frames);   # 1e-3 down to about 1e-51
            print $f pack("f<", $v);
        }' "$work/$1.wav" "$2" $((seconds * rate))
}
for kind in ordinary denormal tail; do write_wav "$kind" "$kind"; done

make_patch() { # name sound-file with-objects
    {
        echo "#N canvas 0 50 600 400 12;"
        echo "#X obj 10 10 loadbang;"                                   # 0
        echo "#X msg 10 40 read -resize $2 src;"                        # 1
        echo "#X obj 10 70 soundfiler;"                                 # 2
        echo "#X obj 10 100 array define src;"                          # 3
        echo "#X obj 10 130 tabplay~ src;"                              # 4
        echo "#X obj 10 160 dac~;"                                      # 5
        echo "#X msg 200 40 \\; pd dsp 1;"                              # 6
        echo "#X obj 200 70 delay $((seconds * 1000));"                 # 7
        echo "#X msg 200 100 \\; pd quit;"                              # 8
        echo "#X obj 10 190 t b;"                                       # 9: a float would set the delay
        echo "#X obj 10 220 f;"                                         # 10
        echo "#X connect 0 0 1 0;"
        echo "#X connect 1 0 2 0;"
        echo "#X connect 9 0 4 0;"                                      # a bang plays from the start (a float would start at the end)
        echo "#X connect 2 0 6 0;"
        echo "#X connect 2 0 9 0;"
        echo "#X connect 9 0 7 0;"
        echo "#X connect 7 0 8 0;"
        if [ "$3" = yes ]; then
            for i in $(seq 0 $((objects - 1))); do
                echo "#X obj $((10 + 20 * i)) 300 ritornel~;"
                echo "#X connect 4 0 $((11 + i)) 0;"
                echo "#X connect $((11 + i)) 0 5 0;"
            done
        else
            echo "#X connect 4 0 5 0;"
        fi
    } > "$work/$1.pd"
}
for kind in ordinary denormal tail; do
    make_patch "with_$kind" "$kind.wav" yes
    make_patch "without_$kind" "$kind.wav" no
done

# best wall time in seconds of RUNS runs
best_time() { # patch extra-pd-args...
    local patch=$1 best=""
    shift
    for _ in $(seq "$runs"); do
        local start end t
        start=$(date +%s%N)
        (cd "$work" && timeout 600 "$pd" -nrt -batch -nosound -r $rate -path "$external_dir" -path "$work" \
            "$@" -open "$patch.pd" >/dev/null 2>&1)
        end=$(date +%s%N)
        t=$(( (end - start) / 1000 ))
        if [ -z "$best" ] || [ "$t" -lt "$best" ]; then best=$t; fi
    done
    echo "$best"
}

report() { # title extra-pd-args...
    local title=$1
    shift
    echo "$title"
    printf '  %-10s %12s %12s %8s\n' input "total (ms)" "objects (ms)" ratio
    local base_ordinary=""
    for kind in ordinary denormal tail; do
        local with without net
        with=$(best_time "with_$kind" "$@")
        without=$(best_time "without_$kind" "$@")
        net=$((with - without))
        [ -n "$base_ordinary" ] || base_ordinary=$net
        printf '  %-10s %12.1f %12.1f %8.2f\n' "$kind" "$(echo "$with / 1000" | bc -l)" \
            "$(echo "$net / 1000" | bc -l)" "$(echo "$net / $base_ordinary" | bc -l)"
    done
}

# Does pd -batch flush denormals? A denormal made by Pd's own arithmetic shows.
cat > "$work/flush.pd" <<'PATCH'
#N canvas 0 50 600 400 12;
#X obj 10 10 sig~ -1;
#X obj 10 40 *~ 1e-19;
#X obj 10 70 *~ 1e-20;
#X obj 10 100 snapshot~;
#X obj 10 130 print product;
#X obj 200 10 loadbang;
#X obj 200 40 delay 10;
#X msg 200 100 \; pd quit;
#X msg 300 40 \; pd dsp 1;
#X connect 0 0 1 0;
#X connect 1 0 2 0;
#X connect 2 0 3 0;
#X connect 3 0 4 0;
#X connect 5 0 6 0;
#X connect 5 0 8 0;
#X connect 6 0 3 0;
#X connect 6 0 7 0;
PATCH
flushes=
for extra in "" "-lib flushoff"; do
    # shellcheck disable=SC2086
    product=$(cd "$work" && timeout 60 "$pd" -nrt -batch -nosound -path "$work" $extra -open flush.pd 2>&1 | grep product)
    echo "pd -batch ${extra:-(as it is)}: -1e-19 * 1e-20 gives ${product#product: } (-1e-39 unless denormals are flushed)"
    [ -n "$extra" ] || [ "${product#product: }" = -1e-39 ] || flushes=yes
done

echo "$objects ritornel~ objects, $seconds s of audio at $rate Hz, best of $runs runs"
if [ -n "$flushes" ]; then
    report "with Pd's flush-to-zero and denormals-are-zero (as Pd runs):"
    report "with both cleared by -lib flushoff:" -lib flushoff
else
    # Pd for Windows: the second table would time the same mode again
    report "as Pd runs here, with flush-to-zero and denormals-are-zero clear:"
fi

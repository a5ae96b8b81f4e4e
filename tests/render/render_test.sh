#!/usr/bin/env bash
# End-to-end cases of ritornel-render on short files made by sox.
# usage: render_test.sh RENDERER EXTERNAL_DIR CASE
set -u
renderer=$1 external=$2 case=$3
samples=$(cd "$(dirname "$0")" && pwd)/samples.py
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1

fail() { echo "FAIL ($case): $*"; exit 1; }
render() { timeout 120 "$renderer" --external "$external" "$@"; }
# 24-bit: samples Pd reads as they are, so that they can come back bit for bit
tone() { sox -n -r "${3:-44100}" -c 1 -b 24 "$1" synth 0.5 pluck "$2" vol 0.7; }
frames() { soxi -s "$1"; }
peak() { sox "$1" -n stat 2>&1 | awk '/Maximum amplitude/ { print $3 }'; }
# the same samples, bit for bit (sox's own float path rounds)
same() { "$samples" same "$1" "$2" >/dev/null 2>&1; }
differs() { "$samples" same "$1" "$2" 2>&1; }
audible() { awk -v p="$(peak "$1")" 'BEGIN { exit !(p > 0.05) }'; }
# a folder this user cannot write to: root writes anywhere but in /sys
unwritable_folder() {
    if [ "$(id -u)" = 0 ]; then echo /sys; else mkdir -p locked && chmod 555 locked && echo "$work/locked"; fi
}
# pid of the child of process $1 whose command line matches the pattern $2
# (by its arguments: under an emulator Pd's process bears the emulator's name);
# with a third argument, of every such child
child_of() {
    local stat pid comm state ppid rest found=1
    for stat in /proc/[0-9]*/stat; do
        read -r pid comm state ppid rest 2>/dev/null <"$stat" || continue
        [ "$ppid" = "$1" ] && tr '\0' ' ' 2>/dev/null <"/proc/$pid/cmdline" | grep -qE -- "$2" &&
            { echo "$pid"; found=0; [ -n "${3:-}" ] || return 0; }
    done
    return $found
}

# where process $1 and its children are: state, the kernel function each one
# waits in and its kernel stack (readable as root), to tell a hang from a stall
where_is() {
    local pid
    for pid in "$1" $(child_of "$1" . all); do
        printf '%s %s waits in %s; ' "$(tr '\0' ' ' 2>/dev/null <"/proc/$pid/cmdline")" \
            "$(awk '/^State:/ { print $2 }' "/proc/$pid/status" 2>/dev/null)" "$(cat "/proc/$pid/wchan" 2>/dev/null)"
        tr '\n' ' ' 2>/dev/null <"/proc/$pid/stack"
    done
}

# in_pd MESSAGES FRAMES OUT: in.wav through ritornel~ in Pd, the settings sent
# to it by name from one message box (Pd's text: "divisor 8 \, take 100"), its
# first FRAMES samples written to OUT as 32-bit floats
in_pd() {
    cat >object.pd <<PATCH
#N canvas 0 50 450 300 12;
#X obj 10 10 loadbang;
#X obj 10 40 t b b b;
#X msg 300 70 open in.wav;
#X msg 200 70 \\; pd dsp 1;
#X msg 10 70 start;
#X obj 10 200 readsf~ 1 4194304;
#X obj 10 300 ritornel~;
#X obj 10 350 tabwrite~ out;
#X obj 300 350 table out $2;
#X msg 400 100 $1;
#X obj 10 420 t b b;
#X msg 10 450 write -bytes 4 $3 out;
#X obj 10 480 soundfiler;
#X msg 200 480 \\; pd quit;
#X connect 0 0 1 0;
#X connect 1 2 2 0;
#X connect 2 0 5 0;
#X connect 1 2 9 0;
#X connect 9 0 6 0;
#X connect 1 1 3 0;
#X connect 1 0 4 0;
#X connect 4 0 5 0;
#X connect 1 0 7 0;
#X connect 5 0 6 0;
#X connect 6 0 7 0;
#X connect 5 1 10 0;
#X connect 10 1 11 0;
#X connect 11 0 12 0;
#X connect 10 0 13 0;
PATCH
    timeout 60 pd -nrt -batch -nosound -noprefs -stderr -r 44100 -path "$external" -open object.pd >pd.txt 2>&1 &&
        ! grep -qE "error|couldn't" pd.txt && [ -s "$3" ]
}

case $case in
object)
    # a setting renders as the object plays it, past the offered ranges too,
    # with a note for each value past them
    tone in.wav 220
    n=$(frames in.wav)
    render in.wav default.wav --bits 32 || fail "render failed"
    while IFS='|' read -r options messages notes; do
        eval "set -- $options"
        render in.wav out.wav --bits 32 "$@" 2>notes.txt || fail "$options: render failed: $(cat notes.txt)"
        [ "$(wc -l <notes.txt)" = "$notes" ] &&
            [ "$(grep -c '^ritornel-render: note: --.* is past the range offered' notes.txt)" = "$notes" ] ||
            fail "$options: not $notes notes: $(cat notes.txt)"
        in_pd "$messages" "$n" object.wav || fail "[$messages(: Pd failed: $(cat pd.txt)"
        same object.wav out.wav || fail "$options: not as the object plays [$messages(: $(differs object.wav out.wav)"
        same default.wav out.wav && fail "$options: renders as the defaults"
    done <<'CASES'
--divisor 400 --take-depth 1.5|divisor 400 \, take-depth 1.5|2
--take 99999 --take-shape 9 --divisor-rate 30 --bpm 96.37|take 99999 \, take-shape 9 \, divisor-rate 30 \, bpm 96.37|3
--divisor-rate 6.6 --divisor-shape 2.5 --divisor-depth 1 --tempo -0.3|divisor-rate 6.6 \, divisor-shape 2.5 \, divisor-depth 1 \, tempo -0.3|1
--divisor 1.5 --bpm 1000 --take -5 --take-rate 12.5 --take-depth 0.5|divisor 1.5 \, bpm 1000 \, take -5 \, take-rate 12.5 \, take-depth 0.5|3
--take 1e30 --divisor-depth -1e30 --bpm -1e30|take 1e30 \, divisor-depth -1e30 \, bpm -1e30|3
--divisor-shape "reverse sawtooth" --divisor-depth 0.9 --bpm 133.3|divisor-shape reverse sawtooth \, divisor-depth 0.9 \, bpm 133.3|0
CASES
    ;;
mono)
    tone in.wav 220
    render in.wav out.wav || fail "render failed"
    [ "$(frames out.wav)" = "$(frames in.wav)" ] || fail "length $(frames out.wav) instead of $(frames in.wav)"
    [ "$(soxi -t out.wav)" = wav ] || fail "output is no WAV"
    [ "$(stat -c %a out.wav)" = "$(printf %o $((0666 & ~$(umask))))" ] || fail "output mode $(stat -c %a out.wav), not as umask sets"
    audible out.wav || fail "output is silent"
    same in.wav out.wav && fail "output equals the input"
    # below 2 slices every take plays straight through: the input, sample for sample
    render in.wav straight.wav --divisor 1.92 --bits 32 || fail "render failed"
    same in.wav straight.wav || fail "divisor 1.92 changes the input: $(differs in.wav straight.wav)"
    ;;
stereo)
    tone left.wav 220 && tone right.wav 330
    sox -M left.wav right.wav in.wav
    render in.wav out.wav || fail "render failed"
    [ "$(soxi -c out.wav)" = 2 ] || fail "$(soxi -c out.wav) channels out"
    [ "$(frames out.wav)" = "$(frames in.wav)" ] || fail "length differs"
    # each channel its own, in its place
    render in.wav straight.wav --divisor 1.92 --bits 32 || fail "render failed"
    same in.wav straight.wav || fail "the channels do not come back as they went in: $(differs in.wav straight.wav)"
    ;;
other-format)
    tone in.wav 440 48000
    sox in.wav in.flac
    render in.flac out.wav || fail "render failed"
    [ "$(soxi -r out.wav)" = 48000 ] || fail "rate $(soxi -r out.wav)"
    [ "$(frames out.wav)" = "$(frames in.flac)" ] || fail "length differs"
    ;;
exact)
    # IN's samples reach the objects and the objects' samples reach OUT unchanged:
    # straight through (divisor below 2), OUT holds IN's samples bit for bit
    "$samples" special special.wav
    sox -n -r 48000 -c 2 -b 16 in16.wav synth 0.3 pluck 220 pluck 330 vol 0.7
    sox -n -r 44100 -c 1 -b 24 in24.wav synth 0.3 pluck 440 vol 0.7
    sox in16.wav in16.aiff && sox in24.wav in24.flac
    while read -r input bits reference; do
        render "$input" out.wav --divisor 1.92 --bits "$bits" || fail "$input: render failed"
        same "$reference" out.wav || fail "$input to --bits $bits: $(differs "$reference" out.wav)"
    done <<'CASES'
special.wav 32 special.wav
in16.wav 16 in16.wav
in16.wav 32 in16.wav
in24.wav 24 in24.wav
in16.aiff 16 in16.wav
in24.flac 24 in24.wav
in24.flac 32 in24.wav
CASES
    # and what the object makes of IN, slices and crossfades, comes back as it
    # made it: scaling IN by 2^-70 (samples around 1e-22, that a check for
    # tiny values or an integer step would zero) scales OUT exactly the same
    sox in16.wav -e floating-point -b 32 loud.wav
    "$samples" scale loud.wav quiet.wav -70
    render loud.wav loud-out.wav --bits 32 || fail "render failed"
    render quiet.wav quiet-out.wav --bits 32 || fail "render failed"
    same loud.wav loud-out.wav && fail "the default settings change nothing"
    "$samples" scaled loud-out.wav quiet-out.wav -70 >diff.txt 2>&1 ||
        fail "quiet input does not come back as the object made it: $(cat diff.txt)"
    ;;
awkward-paths)
    # names that would be Pd messages, dollars and commas if they reached Pd
    mkdir -p "dir with spaces"
    tone "dir with spaces/in; pd quit \$1, x.wav" 220
    render "dir with spaces/in; pd quit \$1, x.wav" "dir with spaces/out \$0; ok.wav" || fail "render failed"
    [ "$(frames "dir with spaces/out \$0; ok.wav")" = "$(frames "dir with spaces/in; pd quit \$1, x.wav")" ] ||
        fail "output missing or short"
    ;;
formats)
    # OUT's name picks its format: sox writes what Pd does not, from the same samples
    tone in.wav 220
    render in.wav ref.wav --seed 3 || fail "render failed"
    for kind in flac aiff; do
        render in.wav "out.$kind" --seed 3 || fail "render to .$kind failed"
        [ "$(soxi -t "out.$kind")" = "$kind" ] || fail "out.$kind is $(soxi -t "out.$kind")"
        [ "$(frames "out.$kind")" = "$(frames in.wav)" ] || fail "out.$kind has $(frames "out.$kind") frames"
        sox "out.$kind" back.wav
        same ref.wav back.wav || fail ".$kind holds other samples than .wav: $(differs ref.wav back.wav)"
    done
    render in.wav out.ogg || fail "render to .ogg failed"
    [ "$(soxi -t out.ogg)" = vorbis ] || fail "out.ogg is $(soxi -t out.ogg)"
    # the extension in any case: Pd writes a .WAV itself, floats bit for bit
    # (sox's float path would round them), and --bits 32 is float everywhere
    render in.wav ref32.wav --seed 3 --bits 32 || fail "render failed"
    while read -r name type encoding; do
        render in.wav "$name" --seed 3 --bits 32 || fail "render to $name failed"
        [ "$(soxi -t "$name")" = "$type" ] && [ "$(soxi -e "$name")" = "$encoding" ] ||
            fail "$name is $(soxi -t "$name"), $(soxi -e "$name")"
        [ -z "$(soxi "$name" 2>&1 >/dev/null)" ] || fail "sox reads $name with: $(soxi "$name" 2>&1 >/dev/null)"
        [ "$type" = wav ] && { same ref32.wav "$name" || fail "$name holds other samples than .wav: $(differs ref32.wav "$name")"; }
    done <<'CASES'
upper.WAV wav Floating Point PCM
mixed.Wav wav Floating Point PCM
float.aifc aifc Floating Point PCM
CASES
    # pictures by their extension
    render in.wav out.wav --plot picture.JPG || fail "render with a .jpg picture failed"
    [ "$(head -c 3 picture.JPG | od -An -tx1 | tr -d ' \n')" = ffd8ff ] || fail "--plot picture.JPG is no JPEG"
    # an extension neither Pd nor sox writes, none, samples the format cannot
    # hold, a picture of another kind: one line, status 2, nothing written
    mkdir refused && cd refused || fail "no folder"
    while IFS='|' read -r what expected args; do
        eval "set -- $args"
        render ../in.wav "$@" 2>../message.txt
        got=$?
        [ "$got" = 2 ] || fail "$what: exit status $got: $(cat ../message.txt)"
        [ "$(wc -l <../message.txt)" = 1 ] && grep -qF "ritornel-render: $expected" ../message.txt ||
            fail "$what: $(cat ../message.txt)"
        [ -z "$(ls -A)" ] || fail "$what: left $(ls -A) behind"
    done <<'CASES'
no extension|cannot write OUT out: its name has no extension|out
float AIFF|cannot write OUT out.aiff: sox writes no 32-bit float samples in .aiff files|out.aiff --bits 32
16-bit Ogg|cannot write OUT out.ogg: sox writes no 16-bit integer samples|out.ogg --bits 16
GIF picture|cannot write --plot p.gif: a picture is written as .png or .jpg|out.wav --plot p.gif
picture without extension|cannot write --plot p: a picture is written as .png or .jpg|out.wav --plot p
CASES
    cd ..
    # an extension neither Pd nor sox writes: one line, status 2, nothing written
    for kind in xyz mp3; do
        render in.wav "out.$kind" 2>message.txt
        got=$?
        if [ "$kind" = mp3 ] && [ "$got" = 0 ]; then
            [ "$(soxi -t out.mp3)" = mp3 ] || fail "out.mp3 is $(soxi -t out.mp3)"  # where sox has an MP3 writer
            continue
        fi
        [ "$got" = 2 ] || fail ".$kind: exit status $got: $(cat message.txt)"
        [ "$(wc -l <message.txt)" = 1 ] && grep -q "^ritornel-render: cannot write OUT out.$kind: neither Pd nor sox" message.txt ||
            fail ".$kind: $(cat message.txt)"
        [ ! -e "out.$kind" ] && [ -z "$(ls -A | grep '^\.ritornel-render')" ] || fail ".$kind: left a file behind"
    done
    ;;
tail)
    # --tail feeds silence after IN: the last take rings out, then OUT is silent
    tone in.wav 220
    render in.wav plain.wav --seed 5 --bits 32 || fail "render failed"
    render in.wav zero.wav --seed 5 --bits 32 --tail 0 || fail "render failed"
    same plain.wav zero.wav || fail "--tail 0 changes the output: $(differs plain.wav zero.wav)"
    render in.wav long.wav --seed 5 --bits 32 --tail 1.5 || fail "render failed"
    n=$(frames in.wav)
    [ "$(frames long.wav)" = $((n + 66150)) ] || fail "--tail 1.5 gives $(frames long.wav) frames, not $n + 66150"
    "$samples" starts plain.wav long.wav >diff.txt 2>&1 || fail "the tail changes what came before it: $(cat diff.txt)"
    sox long.wav ring.wav trim "${n}s" 0.05
    audible ring.wav || fail "nothing rings out after IN ends"
    sox long.wav end.wav trim "$((n + 44100))s"
    [ "$(peak end.wav)" = 0.000000 ] || fail "a second after IN the output is not silent: peak $(peak end.wav)"
    # the tail in frames, to the nearest: 1.764 frames are 2, 44099.559 are 44100
    while read -r seconds tail; do
        render in.wav short.wav --tail "$seconds" || fail "render failed"
        [ "$(frames short.wav)" = $((n + tail)) ] || fail "--tail $seconds gives $(frames short.wav) frames, not $n + $tail"
    done <<'CASES'
0.00004 2
0.99999 44100
CASES
    ;;
settings)
    tone in.wav 220
    render in.wav default.wav --seed 1 --bits 32 || fail "render failed"
    render in.wav bpm120.wav --seed 1 --bits 32 --bpm 120 || fail "render failed"
    same default.wav bpm120.wav || fail "--bpm 120 differs from the default tempo: $(differs default.wav bpm120.wav)"
    render in.wav by-name.wav --bits 32 --divisor-depth 1 --divisor-rate 12 --divisor-shape "reverse sawtooth" ||
        fail "render failed"
    render in.wav by-number.wav --bits 32 --divisor-depth 1 --divisor-rate 12 --divisor-shape 4 || fail "render failed"
    same by-name.wav by-number.wav || fail "shape by name and by number differ"
    # the names the options had before, and shape names with hyphens, still work
    render in.wav old-names.wav --bits 32 --divisor-lfo-depth 1 --divisor-lfo-rate 12 --divisor-lfo-shape reverse-sawtooth ||
        fail "render failed"
    same by-name.wav old-names.wav || fail "the old option names differ: $(differs by-name.wav old-names.wav)"
    render in.wav tempo.wav --seed 1 --bits 32 --tempo 0.1489 || fail "render failed"
    render in.wav bpm.wav --seed 1 --bits 32 --bpm 119.9847 || fail "render failed"
    same tempo.wav bpm.wav || fail "--tempo and the same --bpm differ: $(differs tempo.wav bpm.wav)"
    same by-number.wav default.wav && fail "the divisor LFO settings change nothing"
    render in.wav longer.wav --bits 32 --take 300 --divisor 4 || fail "render failed"
    same longer.wav default.wav && fail "take and divisor change nothing"
    ;;
seed)
    tone in.wav 220
    random=(--divisor-lfo-shape random --divisor-lfo-depth 1 --divisor-lfo-rate 14 --take-lfo-shape 7 --take-lfo-depth 1 --bits 32)
    render in.wav a.wav --seed 7 "${random[@]}" || fail "render failed"
    sleep 1.1  # a new second on the clock the object seeds from
    render in.wav b.wav --seed 7 "${random[@]}" || fail "render failed"
    same a.wav b.wav || fail "the same seed gives different output"
    render in.wav c.wav --seed 8 "${random[@]}" || fail "render failed"
    same a.wav c.wav && fail "another seed gives the same output"
    ;;
plot-and-progress)
    tone in.wav 220
    render in.wav out.wav --plot "plot file.png" --progress 2>progress.txt || fail "render failed: $(cat progress.txt)"
    [ "$(head -c 8 "plot file.png" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] || fail "no PNG written"
    grep -q '100%' progress.txt || fail "no progress bar: $(cat progress.txt)"
    # digital silence draws without a word on the console
    sox -n -r 44100 -c 2 -b 16 silent.wav trim 0 1
    render silent.wav silent-out.wav --plot silent.png 2>console.txt || fail "render failed: $(cat console.txt)"
    [ -s silent.png ] || fail "no picture of silence"
    [ ! -s console.txt ] || fail "silence with --plot prints: $(head -c 300 console.txt)"
    ;;
errors)
    # every failure: one line in this program's words, no traceback, a
    # non-zero status; OUT, IN and the folders as they were; nothing from
    # matplotlib before it where HOME cannot keep its cache (HOME is a file)
    tone in.wav 220
    cp in.wav in.copy
    cp in.wav readonly.wav && cp in.wav readonly.png && chmod 444 readonly.wav readonly.png
    long_name=$(printf 'x%.0s' $(seq 300)).wav
    echo "not a sound" >text.wav
    sox -n -r 8000 -c 65 -b 16 many.wav trim 0 0.01
    mkdir out tmp
    ln -s in.wav link.wav
    ln in.wav hard.wav
    ln -s . here
    ln -s in.wav in.png
    ln -s picture.wav picture.png
    locked=$(unwritable_folder)
    while IFS='|' read -r what status expected args; do
        eval "set -- $args"
        HOME=$work/in.copy TMPDIR=$work/tmp render "$@" >/dev/null 2>message.txt
        got=$?
        [ "$got" = "$status" ] || fail "$what: exit status $got, not $status: $(cat message.txt)"
        [ "$(wc -l <message.txt)" = 1 ] || fail "$what: not one line: $(cat message.txt)"
        grep -q '^ritornel-render: ' message.txt || fail "$what: $(cat message.txt)"
        grep -qF -- "$expected" message.txt || fail "$what: '$(cat message.txt)' does not say '$expected'"
        [ -z "$(ls -A out)$(ls -A tmp)" ] || fail "$what: left $(ls -A out) $(ls -A tmp) behind"
        [ -z "$(ls -A | grep '^\.ritornel-render')" ] || fail "$what: left a partial file behind"
        cmp -s in.wav in.copy || fail "$what: IN changed"
    done <<'CASES'
missing input|1|cannot read missing.wav|missing.wav out/x.wav
unreadable input|1|cannot read text.wav|text.wav out/x.wav
more channels than Pd streams|1|65 channels|many.wav out/x.wav
missing output folder|1|no folder|in.wav nowhere/x.wav
OUT is a folder|1|it is a folder|in.wav out
OUT folder not writable|1|cannot write OUT|in.wav "$locked/x.wav"
IN as OUT|1|is IN|in.wav in.wav
IN as OUT, spelled otherwise|1|is IN|in.wav ./out/../in.wav
IN as OUT through a folder link|1|is IN|in.wav here/in.wav
IN as OUT through a file link|1|is IN|in.wav link.wav
IN as OUT through a hard link|1|is IN|hard.wav in.wav
--plot folder missing|1|no folder|in.wav out/x.wav --plot nowhere/x.png
--plot folder not writable|1|cannot write --plot|in.wav out/x.wav --plot "$locked/x.png"
--plot is a folder|1|it is a folder|in.wav out/x.wav --plot out
--plot is IN|1|is IN|in.wav out/x.wav --plot ./in.png
--plot is OUT|1|is OUT|in.wav picture.wav --plot picture.png
unknown option|2|unrecognized arguments: --wobble|in.wav out/x.wav --wobble 3
non-numeric value|2|'abc' is not a number|in.wav out/x.wav --divisor abc
not a number Pd holds|2|nan is no number Pd holds (32-bit, finite)|in.wav out/x.wav --divisor nan
past Pd's largest number|2|1e39 is no number Pd holds (32-bit, finite)|in.wav out/x.wav --take 1e39
infinite shape|2|'inf' is no shape|in.wav out/x.wav --divisor-shape inf
negative seed|2|-3 is outside 0 to 2147483647|in.wav out/x.wav --seed -3
fractional seed|2|2.5 is not a whole number|in.wav out/x.wav --seed 2.5
unknown shape|2|'wobble' is no shape|in.wav out/x.wav --divisor-lfo-shape wobble
unknown shape by its new option|2|'wobble' is no shape|in.wav out/x.wav --take-shape wobble
tempo given twice|2|not allowed with argument|in.wav out/x.wav --tempo 0.5 --bpm 120
negative tail|2|-1 is outside 0 to 3600|in.wav out/x.wav --tail -1
no output named|2|required: OUT|in.wav
--external without the object|1|--external out: no ritornel~.pd_linux in that folder|in.wav out/x.wav --external out
read-only OUT|1|cannot write OUT readonly.wav: it is read-only|in.wav readonly.wav
read-only --plot|1|cannot write --plot readonly.png: it is read-only|in.wav out/x.wav --plot readonly.png
OUT's name too long|1|its name is too long|in.wav "out/$long_name"
OUT where files cannot be made|1|cannot write OUT /proc/x.wav: /proc takes no new files|in.wav /proc/x.wav
CASES
    cmp -s readonly.wav in.copy && cmp -s readonly.png in.copy || fail "a read-only OUT was replaced"
    # without Pd or sox to run: what to install, named as the user's system names it
    bounded=$(command -v timeout)
    PATH=$work/nowhere "$bounded" 60 "$renderer" --external "$external" in.wav out/x.wav 2>message.txt
    got=$?
    [ "$got" = 1 ] && [ "$(cat message.txt)" = "ritornel-render: needs pd and sox on PATH (Debian's puredata and sox)" ] ||
        fail "no pd or sox: exit status $got: $(cat message.txt)"
    mkdir -p no-numpy/numpy
    echo 'raise ModuleNotFoundError("no numpy here", name="numpy")' >no-numpy/numpy/__init__.py
    PYTHONPATH=$work/no-numpy render in.wav out/x.wav --plot out/x.png 2>message.txt
    got=$?
    [ "$got" = 1 ] && [ "$(cat message.txt)" = "ritornel-render: --plot needs numpy (Debian's python3-numpy)" ] &&
        [ -z "$(ls -A out)" ] || fail "--plot without numpy: exit status $got: $(cat message.txt)"
    # a write that fails mid-render (here past a file size limit, as on a full disk)
    sox -n -r 44100 -c 1 -b 24 long.wav synth 3 pluck 220
    (ulimit -f 100 && TMPDIR=$work/tmp render long.wav out/x.wav >/dev/null 2>message.txt)
    got=$?
    [ "$got" = 1 ] || fail "a failing write: exit status $got: $(cat message.txt)"
    [ "$(wc -l <message.txt)" = 1 ] && grep -q '^ritornel-render: could not render' message.txt ||
        fail "a failing write: $(cat message.txt)"
    [ -z "$(ls -A out)$(ls -A tmp)" ] || fail "a failing write: left $(ls -A out) $(ls -A tmp) behind"
    # the help gives the ranges the messages give
    help=$("$renderer" --help)
    for range in "1.92 to 222" "1 to 5700" "57 to 480" "0 to 23" "0 to 1" "0 to 2147483647"; do
        grep -qF "$range" <<<"$help" || fail "--help does not give the range $range"
    done
    ;;
interrupt)
    # Ctrl-C (the whole process group) or SIGTERM (the renderer alone) while a
    # child works, caught and frozen so that the signal lands mid-run: the
    # child is stopped, the temporary files go, OUT stays as it was
    set -m  # background jobs in their own process group, as at a terminal
    "$samples" silence long.wav 44100 1 16 3600      # Pd reads it: rendered straight away
    "$samples" silence long32.wav 44100 1 32 7200    # 32-bit integers: sox converts first
    mkdir out tmp
    while read -r name target child input; do
        echo "the previous take" >out/x.wav
        # 1 ms takes cut into 222 slices keep Pd busy for seconds
        TMPDIR=$work/tmp "$renderer" --external "$external" "$input" out/x.wav --take 1 --divisor 222 \
            2>message.txt &
        renderer_pid=$!
        for _ in $(seq 2000); do
            worker=$(child_of "$renderer_pid" "$child") && break
            sleep 0.005
        done
        [ -n "${worker:-}" ] || { kill -9 "$renderer_pid"; fail "$name: no $child child seen"; }
        kill -STOP "$worker"
        if [ "$target" = group ]; then kill -"$name" -- -"$renderer_pid"; else kill -"$name" "$renderer_pid"; fi
        for _ in $(seq 200); do kill -0 "$renderer_pid" 2>/dev/null || break; sleep 0.05; done
        kill -0 "$renderer_pid" 2>/dev/null && { stuck=$(where_is "$renderer_pid"); kill -9 "$renderer_pid";
            fail "$name during $child: the renderer goes on 10 s after the signal: $stuck"; }
        wait "$renderer_pid"
        got=$?
        [ "$got" = $((128 + $(kill -l "$name"))) ] || fail "$name during $child: exit status $got: $(cat message.txt)"
        [ "$(wc -l <message.txt)" = 1 ] && grep -q '^ritornel-render: stopped by' message.txt ||
            fail "$name during $child: $(cat message.txt)"
        [ ! -e "/proc/$worker" ] || fail "$name: $child goes on running"
        [ -z "$(ls -A tmp)" ] || fail "$name during $child: left $(ls -A tmp) behind"
        [ "$(ls -A out)" = x.wav ] && [ "$(cat out/x.wav)" = "the previous take" ] || fail "$name during $child: OUT changed"
        worker=
    done <<'CASES'
INT group render\.pd long.wav
TERM renderer render\.pd long.wav
TERM renderer ^sox.-D long32.wav
CASES
    ;;
*) fail "no such case" ;;
esac
echo "ok ($case)"

#!/usr/bin/env bash
# End-to-end cases of ritornel-render on short files made by sox.
# usage: render_test.sh RENDERER EXTERNAL_DIR CASE
set -u
renderer=$1 external=$2 case=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1

fail() { echo "FAIL ($case): $*"; exit 1; }
render() { timeout 120 "$renderer" --external "$external" "$@"; }
tone() { sox -n -r "${3:-44100}" -c 1 "$1" synth 0.5 pluck "$2" vol 0.7; }
frames() { soxi -s "$1"; }
peak() { sox "$1" -n stat 2>&1 | awk '/Maximum amplitude/ { print $3 }'; }
# largest sample of the difference of two files of one length
difference() { sox -m -v 1 "$1" -v -1 "$2" -n stat 2>&1 | awk '/Maximum amplitude/ { print $3 }'; }
same() { [ "$(difference "$1" "$2")" = "0.000000" ]; }
audible() { awk -v p="$(peak "$1")" 'BEGIN { exit !(p > 0.05) }'; }

case $case in
mono)
    tone in.wav 220
    render in.wav out.wav || fail "render failed"
    [ "$(frames out.wav)" = "$(frames in.wav)" ] || fail "length $(frames out.wav) instead of $(frames in.wav)"
    [ "$(soxi -t out.wav)" = wav ] || fail "output is no WAV"
    [ "$(stat -c %a out.wav)" = "$(printf %o $((0666 & ~$(umask))))" ] || fail "output mode $(stat -c %a out.wav), not as umask sets"
    audible out.wav || fail "output is silent"
    same in.wav out.wav && fail "output equals the input"
    # below 2 slices every take plays straight through: the input, sample for sample
    render in.wav straight.wav --divisor 1 --bits 32 || fail "render failed"
    same in.wav straight.wav || fail "divisor 1 changes the input by $(difference in.wav straight.wav)"
    ;;
stereo)
    tone left.wav 220 && tone right.wav 330
    sox -M left.wav right.wav in.wav
    render in.wav out.wav || fail "render failed"
    [ "$(soxi -c out.wav)" = 2 ] || fail "$(soxi -c out.wav) channels out"
    [ "$(frames out.wav)" = "$(frames in.wav)" ] || fail "length differs"
    render in.wav straight.wav --divisor 1 --bits 32 || fail "render failed"
    for c in 1 2; do
        sox straight.wav "ch$c.wav" remix "$c"
    done
    same left.wav ch1.wav || fail "left channel is not the left input"
    same right.wav ch2.wav || fail "right channel is not the right input"
    ;;
other-format)
    tone in.wav 440 48000
    sox in.wav in.flac
    render in.flac out.wav || fail "render failed"
    [ "$(soxi -r out.wav)" = 48000 ] || fail "rate $(soxi -r out.wav)"
    [ "$(frames out.wav)" = "$(frames in.flac)" ] || fail "length differs"
    ;;
awkward-paths)
    # names that would be Pd messages, dollars and commas if they reached Pd
    mkdir -p "dir with spaces"
    tone "dir with spaces/in; pd quit \$1, x.wav" 220
    render "dir with spaces/in; pd quit \$1, x.wav" "dir with spaces/out \$0; ok.wav" || fail "render failed"
    [ "$(frames "dir with spaces/out \$0; ok.wav")" = "$(frames "dir with spaces/in; pd quit \$1, x.wav")" ] ||
        fail "output missing or short"
    ;;
settings)
    tone in.wav 220
    render in.wav default.wav --seed 1 --bits 32 || fail "render failed"
    render in.wav bpm120.wav --seed 1 --bits 32 --bpm 120 || fail "render failed"
    same default.wav bpm120.wav || fail "--bpm 120 differs from the default tempo"
    render in.wav by-name.wav --bits 32 --divisor-lfo-depth 1 --divisor-lfo-rate 12 --divisor-lfo-shape "reverse sawtooth" ||
        fail "render failed"
    render in.wav by-number.wav --bits 32 --divisor-lfo-depth 1 --divisor-lfo-rate 12 --divisor-lfo-shape 4 || fail "render failed"
    same by-name.wav by-number.wav || fail "shape by name and by number differ"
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
    ;;
errors)
    tone in.wav 220
    echo "not a sound" >text.wav
    mkdir out
    while IFS='|' read -r what args; do
        eval "set -- $args"
        render "$@" >/dev/null 2>message.txt && fail "$what: exit status 0"
        [ -s message.txt ] || fail "$what: no message"
        [ -z "$(ls -A out)" ] || fail "$what: left $(ls -A out) behind"
    done <<'CASES'
missing input|missing.wav out/x.wav
unreadable input|text.wav out/x.wav
missing output folder|in.wav nowhere/x.wav
unknown option|in.wav out/x.wav --wobble 3
non-numeric value|in.wav out/x.wav --divisor abc
value out of range|in.wav out/x.wav --bpm 500
negative take|in.wav out/x.wav --take -5
fractional rate row|in.wav out/x.wav --take-lfo-rate 2.5
unknown shape|in.wav out/x.wav --divisor-lfo-shape wobble
no output named|in.wav
CASES
    ;;
*) fail "no such case" ;;
esac
echo "ok ($case)"

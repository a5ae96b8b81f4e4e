#!/usr/bin/env bash
# The plugin's window in jalv.gtk3 (the LV2 window through suil), on the X
# server of DISPLAY (on_private_x.sh makes one) and JACK's dummy driver, as
# a user meets it: the window opens and draws; a drag up on the Tempo knob
# reaches the plugin (its Tempo in use output, which jalv prints, follows
# with Follow host tempo off); a preset chosen in jalv's menu reaches the
# plugin and moves the window's knobs. Screenshots land in OUT_DIR.
# usage: on_private_x.sh ui_jalv_test.sh LV2_DIR OUT_DIR [PLUGIN_URI]
set -euo pipefail
lv2_dir=$1
out=$2
uri=${3:-urn:ritornel:mono}
mkdir -p "$out"
work=$(mktemp -d)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; echo "--- jalv:"; cat "$work/jalv.log" 2>/dev/null || true; exit 1; }

export JACK_DEFAULT_SERVER=ritornel-ui-$$
export JACK_NO_AUDIO_RESERVATION=1
jackd -n "$JACK_DEFAULT_SERVER" -d dummy -r 48000 -p 256 > "$work/jack.log" 2>&1 &
pids+=($!)
for _ in $(seq 50); do jack_lsp > /dev/null 2>&1 && break; sleep 0.2; done
jack_lsp > /dev/null 2>&1 || fail "jackd did not start"

# jalv prints through a buffer that a file fills only at exit without stdbuf
LV2_PATH=$lv2_dir stdbuf -oL jalv.gtk3 --print-controls -c follow=0 "$uri" > "$work/jalv.log" 2>&1 &
jalv=$!
pids+=($jalv)
window=$(timeout 20 xdotool search --sync --class DISTRHO-Ritornel | head -1) || fail "the window did not open"
top=$(xdotool search --class Jalv.gtk3 | head -1)
sleep 1.5  # a few frames of the live view

shot() { import -window root "$out/$1.png"; }
colours() { identify -format '%k' "$out/$1.png"; }
# the part of the screenshot where the window's first control, Tempo, is
tempo_cell() { convert "$out/$1.png" -crop 100x124+14+323 +repage "$work/$1-tempo.png"; }
last_tempo() { { grep -a '^tempo_in_use = ' "$work/jalv.log" || true; } | tail -1 | awk '{print $3}'; }

shot opened
[ "$(colours opened)" -gt 40 ] || fail "the window is blank ($(colours opened) colours)"

# Tempo is the first control: its cell starts 14 units in and 298 down in a
# window at its default size of 960 x 560
xdotool mousemove --window "$window" 60 360 mousedown 1
for _ in $(seq 8); do xdotool mousemove_relative -- 0 -8; sleep 0.05; done
xdotool mouseup 1
sleep 1
dragged=$(last_tempo)
[ -n "$dragged" ] || fail "jalv printed no Tempo in use after the drag"
awk -v t="$dragged" 'BEGIN { exit !(t > 125) }' || fail "a drag up on Tempo left the tempo at $dragged bpm"
shot dragged
tempo_cell opened
tempo_cell dragged
[ "$(compare -metric AE "$work/opened-tempo.png" "$work/dragged-tempo.png" null: 2>&1 || true)" != 0 ] ||
    fail "the Tempo knob did not move under the drag"

# the host's side: the first preset of jalv's Presets menu (after Save and
# Delete; jalv lists the presets in no fixed order), which jalv then prints
# control by control; the plugin follows its tempo (no preset changes the
# switch from on, and JACK's dummy driver sends no tempo)
shown=$(xdotool search --onlyvisible --class Jalv.gtk3 | wc -l)
xdotool mousemove --window "$top" 70 12 click 1
for _ in $(seq 50); do
    [ "$(xdotool search --onlyvisible --class Jalv.gtk3 | wc -l)" -gt "$shown" ] && break
    sleep 0.1
done
sleep 0.3
xdotool mousemove --window "$top" 110 88 click 1
sleep 1.5
preset_bpm=$({ grep -a '^bpm = ' "$work/jalv.log" || true; } | tail -1 | awk '{print $3}')
chosen=$(last_tempo)
[ -n "$preset_bpm" ] || fail "jalv applied no preset"
[ "$chosen" = "$preset_bpm" ] || fail "the preset's $preset_bpm bpm did not reach the plugin: Tempo in use $chosen"
shot preset
tempo_cell preset
[ "$(compare -metric AE "$work/dragged-tempo.png" "$work/preset-tempo.png" null: 2>&1 || true)" != 0 ] ||
    fail "the preset did not move the Tempo knob"
kill -0 "$jalv" || fail "jalv ended"
echo "window opened; drag: Tempo in use $dragged bpm; preset: $chosen bpm; screenshots in $out"

#!/usr/bin/env bash
# What a user gets from "cmake --install" and from the deken package: one
# ritornel~/ folder that Pd finds by itself, with no -path, and the renderer.
# usage: install_test.sh PD BUILD_DIR DEKEN_FILE_NAME
set -u
pd=$1 build=$2 deken=$3
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
# a sanitizer runtime preloaded for an instrumented build is for Pd alone
pd_preload=${LD_PRELOAD:-}
unset LD_PRELOAD
expected_files="README.md ritornel-mix~-help.pd ritornel-mix~.pd ritornel-overview.pd ritornel-render ritornel-render-sink.so ritornel-seedclock.so
ritornel-stereo~-help.pd ritornel-stereo~.pd ritornel~-help.pd ritornel~-meta.pd ritornel~.pd_linux"
sorted() { tr ' \n' '\n\n' | grep . | sort | tr '\n' ' '; }

# into a prefix: the Pd package in lib/pd/extra, the renderer in bin, the
# licence and the README in share/doc
cmake --install "$build" --prefix "$home/.local" >/dev/null || fail "cmake --install failed"
# the plain install, staged: the Pd package and nothing for a DAW
DESTDIR="$home/staged" HOME="$home" cmake --install "$build" >/dev/null || fail "the plain cmake --install failed"
[ -n "$(find "$home/staged" -name 'ritornel~.pd_linux')" ] || fail "the plain install holds no Pd package"
plugins=$(find "$home/staged" -name '*.lv2' -o -name '*.vst3' -o -name '*.clap')
[ -z "$plugins" ] || fail "the plain install also installed $plugins"
folder="$home/.local/lib/pd/extra/ritornel~"
[ "$(ls "$folder" | sorted)" = "$(sorted <<<"$expected_files")" ] || fail "installed: $(ls "$folder" | tr '\n' ' ')"
[ "$(ls "$home/.local/share/doc/ritornel" | sorted)" = "LICENSE README.md " ] ||
    fail "in share/doc/ritornel: $(ls "$home/.local/share/doc/ritornel" | tr '\n' ' ')"
[ -x "$folder/ritornel-render" ] || fail "the renderer is not executable"
# the installed renderer, called from bin, finds the external and its sink in the Pd package
sox -n -r 44100 -c 1 -b 16 "$home/tone.wav" synth 0.2 pluck 220
rendered=$(LD_PRELOAD=$pd_preload timeout 60 "$home/.local/bin/ritornel-render" "$home/tone.wav" "$home/rendered.wav" 2>&1) ||
    fail "the installed renderer failed: $rendered"
[ "$(soxi -s "$home/rendered.wav")" = "$(soxi -s "$home/tone.wav")" ] || fail "the installed renderer wrote no full file"

# a patch in a folder of its own, opened by a Pd that knows no path but its
# standard ones, with HOME as given
creates_all_boxes() {
    local home=$1 console
    mkdir -p "$home/patch"
    cat >"$home/patch/uses.pd" <<'PD'
#N canvas 0 50 400 300 12;
#X obj 10 10 ritornel~;
#X obj 10 40 ritornel~/ritornel-mix~ 0.5 100;
#X obj 10 70 ritornel~/ritornel-stereo~;
#X obj 200 10 loadbang;
#X msg 200 40 \; pd quit;
#X connect 3 0 4 0;
PD
    console=$(cd "$home/patch" && HOME=$home LD_PRELOAD=$pd_preload timeout 60 "$pd" -nrt -batch -nosound -stderr -open uses.pd 2>&1) ||
        fail "pd failed: $console"
    grep -qE "couldn.t create|error" <<<"$console" && fail "Pd could not create the boxes: $console"
    [ "$(grep -c '^ritornel~ [0-9.]*: repeats' <<<"$console")" = 4 ] || fail "expected four ritornel~ objects: $console"
}
creates_all_boxes "$home"

# the package: a zip named as deken expects, holding the same folder
cmake --build "$build" --target deken >/dev/null || fail "the deken target failed"
[ -f "$build/$deken" ] || fail "no $deken in $build"
listed=$(python3 -m zipfile -l "$build/$deken" | awk 'NR > 1 && $1 !~ /\/$/ { print $1 }' | sorted)
wanted=$(for f in $expected_files LICENSE; do echo "ritornel~/$f"; done | sorted)
[ "$listed" = "$wanted" ] || fail "the package holds: $listed"
# unpacked where Pd looks by itself, in a home of its own, as deken does
fresh=$home/fresh-home
mkdir -p "$fresh/.local/lib/pd/extra"
python3 -m zipfile -e "$build/$deken" "$fresh/.local/lib/pd/extra" || fail "cannot unpack $deken"
creates_all_boxes "$fresh"
echo "ok: installed, packaged as $deken, and the package installs"

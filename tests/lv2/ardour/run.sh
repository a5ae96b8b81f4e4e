#!/usr/bin/env bash
# Ardour 7 headless with the mono plugin as LV2 or VST3: a session with two
# instances saved and reloaded with every setting and the sound restored,
# the same passage bounced before and after a relocate bit-identical, the
# LFO phase against the beat the same from two start positions, and a
# bounce across a change in the tempo map as smooth as the effect's joins
# (session.lua makes the bounces, bounces.py reads them). Ardour runs on its
# dummy audio backend; the script installs Ardour when it is missing.
# usage: run.sh lv2|vst3 PLUGIN_DIR (the build's plugins/)
set -u
format=$1 plugins=$2
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
if ! command -v ardour7-lua >/dev/null; then
    as_root=()
    [ "$(id -u)" -eq 0 ] || as_root=(sudo)
    DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get -o DPkg::Lock::Timeout=900 install -y -qq \
        --no-install-recommends ardour >/dev/null || { echo "FAIL: cannot install ardour"; exit 1; }
fi
export HOME=$work LV2_PATH=/usr/lib/lv2
# the ramp source and the float WAV export preset, where Ardour looks for the user's
mkdir -p "$work/.config/ardour7/scripts" "$work/.config/ardour7/export"
cp "$here/ritornel_test_source.lua" "$here/ritornel_test_sine.lua" "$work/.config/ardour7/scripts/"
cp "$here/ritornel-float.preset" "$work/.config/ardour7/export/"
if [ "$format" = lv2 ]; then
    LV2_PATH=$plugins/lv2:/usr/lib/lv2
else
    # Ardour finds VST3 bundles in ~/.vst3 once its scanner has indexed them.
    # Ardour 7 takes an index for out of date unless its time is later than
    # the plugin binary's by whole seconds, and then leaves the plugin out: a
    # scan in the same second as the build (a test run right after it) made
    # "cannot make Ritornel". The scan waits for the clock to pass that second.
    built=$(stat -L -c %Y "$plugins"/vst3/*.vst3/Contents/*/* | sort -n | tail -1)
    for _ in $(seq 30); do
        [ "$(date +%s)" -gt "$built" ] && break
        sleep 0.1
    done
    [ "$(date +%s)" -gt "$built" ] || { echo "FAIL: the VST3 binaries are dated later than now"; exit 1; }
    # The scanner (and Ardour at exit) prints "DPF warning: asked to delete
    # component while audio processor still active (refcount 1)": it lets go
    # of the plugin while still holding the audio-processor interface it
    # asked the plugin for. DPF 1.6 then keeps that component until the
    # module unloads; nothing leaks, nothing the plugin can change.
    mkdir "$work/.vst3"
    for bundle in "$plugins"/vst3/*.vst3; do
        ln -s "$bundle" "$work/.vst3/"
        LD_LIBRARY_PATH=/usr/lib/ardour7 timeout 60 /usr/lib/ardour7/ardour-vst3-scanner -q "$work/.vst3/${bundle##*/}" ||
            { echo "FAIL: the VST3 scanner cannot index $bundle"; exit 1; }
    done
fi
# This Ardour's headless tool dies in about 1 of 6 runs that bounce, with
# or without the plugin in the session (glibc finds its heap broken; 1 of 6
# with the ramp source alone): a run that dies by a signal is run again, up
# to 6 times; a run that finds a fault (FAIL) is not.
for step in save load phase tempo; do
    for attempt in 1 2 3 4 5 6; do
        [ "$step" = save ] && rm -rf "$work/session"
        [ "$step" = tempo ] && rm -rf "$work/session-tempo"
        timeout 180 ardour7-lua "$here/session.lua" "$work/session" $step "$format" </dev/null >"$work/$step.log" 2>&1
        status=$?
        [ $status -gt 128 ] && [ $status -ne 137 ] && ! grep -q "^FAIL" "$work/$step.log" || break
        echo "ardour7-lua $step died (status $status), run $attempt of 6"
    done
    grep -E "^(FAIL|ok|saved|bounced)" "$work/$step.log"
    [ $status -eq 0 ] || { echo "FAIL: ardour7-lua $step ended with $status"; tail -20 "$work/$step.log"; exit 1; }
done
python3 "$here/bounces.py" "$work/session/bounces" || exit 1

#!/usr/bin/env bash
# What a DAW user gets from "cmake --install" and from the release archive:
# a ritornel.lv2/ bundle that an LV2 host finds and can run.
# usage: install_test.sh BUILD_DIR ARCHIVE_NAME
set -u
build=$1 archive=$2
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
# a sanitizer runtime preloaded for an instrumented build is for the host alone
host_preload=${LD_PRELOAD:-}
unset LD_PRELOAD
expected="manifest.ttl ritornel.ttl ritornel_lv2.so "
runs() {  # the plugin from the bundle in folder $1 processes a second of noise
    sox -n -r 44100 -e floating-point -b 32 "$home/in.wav" synth 1 noise 2>/dev/null
    LV2_PATH=$1 LD_PRELOAD=$host_preload lv2apply -i "$home/in.wav" -o "$home/out.wav" https://ritornel.invalid/lv2/mono >/dev/null 2>&1 &&
        [ "$(soxi -s "$home/out.wav")" = 44100 ]
}

HOME=$home cmake --install "$build" --component lv2 >/dev/null || fail "cmake --install failed"
[ "$(ls "$home/.lv2/ritornel.lv2" | tr '\n' ' ')" = "$expected" ] || fail "in ~/.lv2: $(ls -R "$home/.lv2")"
runs "$home/.lv2" || fail "lv2apply cannot run the plugin installed in ~/.lv2"

cmake --install "$build" --component lv2 --prefix "$home/system/lib/lv2" >/dev/null || fail "install with a prefix failed"
[ "$(ls "$home/system/lib/lv2/ritornel.lv2" | tr '\n' ' ')" = "$expected" ] || fail "with a prefix: $(ls -R "$home/system")"

cmake --build "$build" --target lv2-release >/dev/null || fail "the lv2-release target failed"
mkdir "$home/unpacked"
tar xzf "$build/$archive" -C "$home/unpacked" || fail "cannot unpack $archive"
[ "$(ls "$home/unpacked/ritornel.lv2" | tr '\n' ' ')" = "$expected" ] || fail "the archive holds: $(ls -R "$home/unpacked")"
runs "$home/unpacked" || fail "lv2apply cannot run the plugin from the archive"
echo "ok: installed into ~/.lv2 and a prefix, packaged as $archive"

#!/usr/bin/env bash
# What a DAW user gets from "cmake --install" and from the release archive:
# the LV2 bundles, VST3 bundles and CLAP files where hosts look for them (for
# the user, each format asked for by name; with a prefix, all in one go),
# and LV2 bundles a host finds and can run.
# usage: install_test.sh BUILD_DIR ARCHIVE_NAME LV2RENDER
set -u
build=$1 archive=$2 lv2render=$3
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
# a sanitizer runtime preloaded for an instrumented build is for the host alone
host_preload=${LD_PRELOAD:-}
unset LD_PRELOAD
expected_lv2="ritornel-mono.lv2: manifest.ttl presets.ttl ritornel-mono.so ritornel-mono.ttl ritornel-stereo.lv2: manifest.ttl presets.ttl ritornel-stereo.so ritornel-stereo.ttl "
expected_vst3="ritornel-mono.vst3/Contents/x86_64-linux/ritornel-mono.so ritornel-stereo.vst3/Contents/x86_64-linux/ritornel-stereo.so "
expected_clap="ritornel-mono.clap ritornel-stereo.clap "
files() { (cd "$1" && find . -type f | sed 's|^\./||' | sort | tr '\n' ' '); }
runs() {  # the mono plugin from the bundles in folder $1 processes a second of noise
    head -c 176400 /dev/urandom >"$home/in.raw"
    LV2_PATH=$1 LD_PRELOAD=$host_preload "$lv2render" urn:ritornel:mono 44100 1 512 "$home/in.raw" "$home/out.raw" \
        >/dev/null 2>&1 && [ "$(stat -c %s "$home/out.raw")" = 176400 ]
}
check() {  # the three formats under $1/lv2, $1/vst3, $1/clap
    [ "$(files "$1/vst3")" = "$expected_vst3" ] || { echo "vst3: $(files "$1/vst3")"; return 1; }
    [ "$(files "$1/clap")" = "$expected_clap" ] || { echo "clap: $(files "$1/clap")"; return 1; }
    [ "$(cd "$1/lv2" && for b in ritornel-mono.lv2 ritornel-stereo.lv2; do echo -n "$b: "; ls "$b" | tr '\n' ' '; done)" = "$expected_lv2" ] ||
        { echo "lv2: $(files "$1/lv2")"; return 1; }
    runs "$1/lv2"
}

for format in lv2 vst3 clap; do
    HOME=$home cmake --install "$build" --component $format >/dev/null || fail "cmake --install --component $format failed"
done
mkdir -p "$home/home"
for format in lv2 vst3 clap; do ln -s "$home/.$format" "$home/home/$format"; done
check "$home/home" || fail "the plugins installed into ~/.lv2, ~/.vst3 and ~/.clap"

# with a prefix, one plain install puts every format in PREFIX/lib
DESTDIR="$home/staged" HOME="$home/nobody" cmake --install "$build" --prefix /usr >/dev/null ||
    fail "the install with a prefix failed"
check "$home/staged/usr/lib" || fail "the plugins installed with a prefix"
[ ! -e "$home/nobody" ] || fail "the install with a prefix wrote into the home: $(files "$home/nobody")"

cmake --build "$build" --target plugins-release >/dev/null || fail "the plugins-release target failed"
mkdir "$home/unpacked"
tar xzf "$build/$archive" -C "$home/unpacked" || fail "cannot unpack $archive"
check "$home/unpacked" || fail "the archive holds: $(files "$home/unpacked")"
echo "ok: installed into ~/.lv2, ~/.vst3, ~/.clap and a prefix, packaged as $archive"

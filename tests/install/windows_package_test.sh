#!/usr/bin/env bash
# What a Windows user gets from the deken package: one ritornel~/ folder,
# unpacked into Pd's user folder (%AppData%\Pd, which Pd for Windows searches
# by itself), where a patch elsewhere creates the object and both
# abstractions with no search path.
# usage: windows_package_test.sh PD WINE BUILD_DIR DEKEN_FILE_NAME
#   PD and WINE run Pd for Windows and any Windows program in one Wine prefix
set -u
pd=$1 wine=$2 build=$3 deken=$4
fail() { echo "FAIL: $*"; exit 1; }
expected_files="LICENSE README.md ritornel-mix~-help.pd ritornel-mix~.pd ritornel-overview.pd
ritornel-stereo~-help.pd ritornel-stereo~.pd ritornel~-help.pd ritornel~-meta.pd ritornel~.dll"

cmake --build "$build" --target deken >/dev/null || fail "the deken target failed"
[ -f "$build/$deken" ] || fail "no $deken in $build"
listed=$(python3 -m zipfile -l "$build/$deken" | awk 'NR > 1 && $1 !~ /\/$/ { print $1 }' | sort | tr '\n' ' ')
wanted=$(for f in $expected_files; do echo "ritornel~/$f"; done | sort | tr '\n' ' ')
[ "$listed" = "$wanted" ] || fail "the package holds: $listed"

# the user folder as Windows names it, and where Wine keeps it
appdata=$("$wine" cmd /c echo %AppData% | tr -d '\r\n')
[ -n "$appdata" ] && [ "$appdata" != "%AppData%" ] || fail "Wine knows no %AppData%"
user_folder="$("$wine" winepath -u "$appdata" | tr -d '\r\n')/Pd"
[ -e "$user_folder" ] && fail "$user_folder exists already: it would hide what the package brings"
work=$(mktemp -d)
trap 'rm -rf "$work" "$user_folder"' EXIT
mkdir -p "$user_folder"
python3 -m zipfile -e "$build/$deken" "$user_folder" || fail "cannot unpack $deken"

cat >"$work/uses.pd" <<'PD'
#N canvas 0 50 400 300 12;
#X obj 10 10 ritornel~;
#X obj 10 40 ritornel~/ritornel-mix~ 0.5 100;
#X obj 10 70 ritornel~/ritornel-stereo~;
#X obj 200 10 loadbang;
#X msg 200 40 \; pd quit;
#X connect 3 0 4 0;
PD
console=$(cd "$work" && timeout 60 "$pd" -batch -nosound -stderr -open uses.pd 2>&1) || fail "pd failed: $console"
grep -qE "couldn.t create|error" <<<"$console" && fail "Pd could not create the boxes: $console"
[ "$(grep -c '^ritornel~ [0-9.]*: repeats' <<<"$console")" = 4 ] || fail "expected four ritornel~ objects: $console"
echo "ok: $deken unpacked into $appdata\\Pd creates the object and both abstractions"

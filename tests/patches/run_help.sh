#!/usr/bin/env bash
# Opens a help patch as a user would: from the package folder ritornel~/
# holding the external, the abstractions and the help patches, inside a folder
# Pd searches (as its extra folder is). It must open
# without an error or a box that fails to create; then a copy whose [dac~] is
# replaced by a level meter runs with DSP on for a second of Pd's time, and
# what reached the speakers must not be silent.
# usage: run_help.sh PD EXTERNAL PATCH_DIR HELP_NAME
set -u
pd=$1 external=$2 patch_dir=$3 help=$4
top=$(mktemp -d)
trap 'rm -rf "$top"' EXIT
work=$top/ritornel~
mkdir "$work"
cp "$external" "$patch_dir"/*.pd "$work"/

fail() { printf '%s\n%s\n' "$1" "$2"; exit 1; }
faults() { grep -E 'error|couldn.t create|no such object|bad arguments|connection failed' <<<"$1"; }

shipped=$(cd "$work" && timeout 60 "$pd" -nrt -batch -nosound -stderr -path .. -open "$help" -send "pd quit" 2>&1) ||
    fail "pd failed on the shipped $help" "$shipped"
faults "$shipped" && fail "the shipped $help reports the lines above" "$shipped"

# the meter: both speaker channels summed, the loudest RMS (in dB) printed at the end
cat >"$work/helptest-dac~.pd" <<'PD'
#N canvas 0 50 400 300 12;
#X obj 10 10 inlet~;
#X obj 100 10 inlet~;
#X obj 10 40 +~;
#X obj 10 70 env~ 4096;
#X obj 10 100 max;
#X obj 10 130 t f f;
#X obj 150 100 r helptest-report;
#X obj 150 130 f;
#X obj 150 160 print loudest;
#X connect 0 0 2 0;
#X connect 1 0 2 1;
#X connect 2 0 3 0;
#X connect 3 0 4 0;
#X connect 4 0 5 0;
#X connect 5 1 4 1;
#X connect 5 0 7 1;
#X connect 6 0 7 0;
#X connect 7 0 8 0;
PD
cat >"$work/helptest-run.pd" <<'PD'
#N canvas 0 50 400 300 12;
#X obj 10 10 loadbang;
#X msg 10 40 \; pd dsp 1;
#X obj 100 40 delay 1000;
#X msg 100 70 \; helptest-report bang \; pd quit;
#X connect 0 0 1 0;
#X connect 0 0 2 0;
#X connect 2 0 3 0;
PD
sed -E 's/^(#X obj [0-9]+ [0-9]+) dac~/\1 helptest-dac~/' "$work/$help" >"$work/helptest-copy.pd"
grep -q 'helptest-dac~' "$work/helptest-copy.pd" || fail "$help has no [dac~]" ""
played=$(cd "$work" && timeout 60 "$pd" -nrt -batch -nosound -stderr -path .. -open helptest-copy.pd -open helptest-run.pd 2>&1) ||
    fail "pd failed running $help" "$played"
faults "$played" && fail "running $help reports the lines above" "$played"
# the loudest of the meters, one per [dac~]
level=$(sed -n 's/^loudest: //p' <<<"$played" | sort -g | tail -n 1)
[ -n "$level" ] || fail "no level was measured" "$played"
awk -v l="$level" 'BEGIN { exit !(l > 40) }' || fail "$help is silent: loudest $level dB (1.0 RMS is 100 dB)" "$played"
echo "$help opens cleanly and plays at up to $level dB"

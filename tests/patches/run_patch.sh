#!/usr/bin/env bash
# Runs a patch in real Pd, off-line, and compares everything Pd prints with
# the expected console, line for line.
# @VERSION@ in EXPECTED stands for the project's version.
# usage: run_patch.sh PD EXTERNAL_DIR PATCH EXPECTED VERSION
set -u
pd=$1 external_dir=$2 patch=$3 expected=$4 version=$5
actual=$(cd "$(dirname "$patch")" && timeout 60 "$pd" -nrt -batch -nosound -stderr \
    -path "$external_dir" -open "$(basename "$patch")" 2>&1)
status=$?
if [ "$status" -ne 0 ]; then
    printf 'pd exited with status %s\n%s\n' "$status" "$actual"
    exit 1
fi
# The sign of a NaN the processor makes (sqrt(-1) in [expr]) is the
# processor's own: set on x86, clear on ARM; and Pd for Windows prints a NaN
# without its sign. NaN is compared as NaN.
unsigned_nan() { sed -E 's/-nan\b/nan/g'; }
if ! diff -u <(sed "s/@VERSION@/$version/g" "$expected" | unsigned_nan) <(printf '%s\n' "$actual" | unsigned_nan); then
    echo "console differs from $expected"
    exit 1
fi

#!/usr/bin/env bash
# Runs a patch in real Pd, off-line, and compares everything Pd prints with
# the expected console, line for line.
# usage: run_patch.sh PD EXTERNAL_DIR PATCH EXPECTED
set -u
pd=$1 external_dir=$2 patch=$3 expected=$4
actual=$(cd "$(dirname "$patch")" && timeout 60 "$pd" -nrt -batch -nosound -stderr \
    -path "$external_dir" -open "$(basename "$patch")" 2>&1)
status=$?
if [ "$status" -ne 0 ]; then
    printf 'pd exited with status %s\n%s\n' "$status" "$actual"
    exit 1
fi
if ! diff -u "$expected" <(printf '%s\n' "$actual"); then
    echo "console differs from $expected"
    exit 1
fi

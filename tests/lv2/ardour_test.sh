#!/usr/bin/env bash
# Ardour loads the plugin, saves a session with two instances and restores
# their settings on reload (Ardour headless, on its dummy audio backend).
# Installs Ardour when it is missing.
# usage: ardour_test.sh LV2_FOLDER (the folder of the plugins' bundles)
set -u
bundles=$1
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
if ! command -v ardour7-lua >/dev/null; then
    as_root=()
    [ "$(id -u)" -eq 0 ] || as_root=(sudo)
    DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get -o DPkg::Lock::Timeout=600 install -y -qq \
        --no-install-recommends ardour >/dev/null || { echo "FAIL: cannot install ardour"; exit 1; }
fi
export LV2_PATH=$bundles:/usr/lib/lv2 HOME=$work
for step in save load; do
    timeout 120 ardour7-lua "$here/ardour_session.lua" "$work/session" $step </dev/null >"$work/$step.log" 2>&1
    status=$?
    grep -E "^(FAIL|ok|saved)" "$work/$step.log"
    [ $status -eq 0 ] || { echo "FAIL: ardour7-lua $step ended with $status"; tail -20 "$work/$step.log"; exit 1; }
done

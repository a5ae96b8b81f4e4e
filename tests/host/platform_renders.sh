#!/usr/bin/env bash
# The platform renders (PlatformRenders.cpp) made by two Pds, each with its
# own build of the in-host test external, compared to the bit. Each side's
# ritornel-seedclock fixes the clock the random shapes are seeded from; a side
# without one (SEEDCLOCK "") leaves the random shapes out of the comparison.
# usage: platform_renders.sh REFERENCE_PD REFERENCE_LIB_DIR REFERENCE_SEEDCLOCK PD LIB_DIR SEEDCLOCK
set -u
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
filter='*PlatformRenders*'
[ -n "$3" ] && [ -n "$6" ] || filter="$filter:-*random*"
render() {
    local side=$1 pd=$2 dir=$3 seedclock=$4
    mkdir "$work/$side"
    # Pd looks for a library in its working folder before the -path ones:
    # each side runs in its own build's, or both would load the one here
    (cd "$dir" && LD_PRELOAD=$seedclock RITORNEL_SEED=12345 RITORNEL_RENDER_DIR=$work/$side GTEST_FILTER=$filter \
        timeout 300 "$pd" -nrt -batch -nosound -stderr -r 44100 -path "$dir" -lib ritornel_hosttest) \
        >"$work/$side.log" 2>&1 || { echo "the $side Pd failed:"; cat "$work/$side.log"; exit 1; }
}
render reference "$1" "$2" "$3"
render here "$4" "$5" "$6"
"$(dirname "$0")/compare_renders.py" "$work/reference" "$work/here"

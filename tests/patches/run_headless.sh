#!/usr/bin/env bash
# One box created in a Pd without its GUI, as on a board or a server: the
# console holds the box's two lines and nothing else, in every headless mode,
# and they are the lines the box prints in the reference Pd.
# usage: run_headless.sh PD REFERENCE_PD EXTERNAL_DIR PATCH
set -u
pd=$1 reference_pd=$2 external_dir=$3 patch=$4
console() {
    (cd "$(dirname "$patch")" && timeout 60 "$1" -nrt "$2" -nosound -stderr \
        -path "$external_dir" -open "$(basename "$patch")" 2>&1) ||
        { echo "$1 $2 exited with status $?"; exit 1; }
}
expected=$(console "$reference_pd" -nogui)
[ "$(wc -l <<<"$expected")" = 2 ] || { printf 'the reference Pd printed, not two lines:\n%s\n' "$expected"; exit 1; }
status=0
for mode in -nogui -batch; do
    actual=$(console "$pd" "$mode")
    if [ "$actual" != "$expected" ]; then
        printf '%s %s printed %s lines, not the two of the reference Pd:\n' "$pd" "$mode" "$(wc -l <<<"$actual")"
        diff <(printf '%s\n' "$expected") <(printf '%s\n' "$actual") | head -20
        status=1
    fi
done
[ "$status" = 0 ] && echo "ok: two lines, in -nogui and -batch"
exit "$status"

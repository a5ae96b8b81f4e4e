#!/usr/bin/env bash
# Runs a Windows console program under Wine as the tests need it:
# - its lines lose the CR of Windows' line ends, on stdout and stderr alike,
#   and come out when it has ended;
# - a signal that ends this script (a test's timeout) ends the program too;
# - the exit status is the program's;
# - a run that Wine itself broke runs once more (see below);
# - with WINE_RUN_LOCK set, it waits until no other run holding that lock file
#   is left (the program itself does not hold it: a Wine server it starts
#   must not keep it).
# usage: wine-run.sh PROGRAM.exe [ARGUMENTS...]   (WINEPREFIX set by the caller)

# Wine's client sometimes loses its connection to the server as the program
# ends: every line of the program is out, then Wine prints this and the
# status is 1 (about 1 in 5 000 runs of the unit tests beside four busy cores).
# Such a run says nothing about the program: it runs once more, and the
# rerun is noted in $WINEPREFIX/reruns.log, not among the program's lines,
# which the tests compare. A run that failed a test is never run again.
wine_lost_its_server='^wine client error:[0-9a-f]+: write: Bad file descriptor'
test_failed='^\[  FAILED  \]'

output=$(mktemp -d)
trap 'rm -rf "$output"' EXIT
program=
trap '[ -n "$program" ] && kill -TERM $program 2>/dev/null' TERM INT
if [ -n "${WINE_RUN_LOCK:-}" ]; then
    exec 9>>"$WINE_RUN_LOCK"
    flock 9
fi

# One run, its lines kept in $output; its status.
run_once() {
    wine "$@" >"$output/out" 2>"$output/err" 9>&- &
    program=$!
    local status
    while true; do
        wait $program
        status=$?
        kill -0 $program 2>/dev/null || break
    done
    program=
    return $status
}

run_once "$@"
status=$?
if [ $status != 0 ] && grep -qaE "$wine_lost_its_server" "$output/err" &&
    ! grep -qaE "$test_failed" "$output/out"; then
    echo "$(date '+%F %T') $(basename "$1") ended with status $status and" \
        "'$(grep -aE -m1 "$wine_lost_its_server" "$output/err" | tr -d '\r')': run once more" >>"$WINEPREFIX/reruns.log"
    run_once "$@"
    status=$?
fi
tr -d '\r' <"$output/out"
tr -d '\r' <"$output/err" >&2
exit $status

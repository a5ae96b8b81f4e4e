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

# Wine breaks a run now and then, in one of two ways, and such a run says
# nothing about the program:
# - its client loses its connection to the server as the program ends: every
#   line of the program is out, then Wine prints this and the status is 1
#   (about 1 in 5 000 runs of the unit tests beside four busy cores);
# - the run ends with status 1 some 0.03 s after it began, without a byte on
#   either stream, so before the program's first line: a test program says
#   which tests it runs before it runs one (2 in 11 600 runs of the Windows
#   suite's programs at 15 jobs; with Wine's debug channels on or under
#   strace, which slow its start, not once in 9 800).
# Such a run runs once more, and the rerun is noted in $WINEPREFIX/reruns.log,
# not among the program's lines, which the tests compare. A run that failed
# a test, or that ended in any other way, is never run again.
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

# How Wine broke the run that ended with status $1, or nothing if it did not.
broken_by_wine() {
    [ "$1" != 0 ] || return 0
    if [ ! -s "$output/out" ] && [ ! -s "$output/err" ]; then
        echo "nothing printed"
    elif grep -qaE "$wine_lost_its_server" "$output/err" && ! grep -qaE "$test_failed" "$output/out"; then
        echo "'$(grep -aE -m1 "$wine_lost_its_server" "$output/err" | tr -d '\r')'"
    fi
}

run_once "$@"
status=$?
broken=$(broken_by_wine $status)
if [ -n "$broken" ]; then
    echo "$(date '+%F %T') $(basename "$1") ended with status $status and $broken: run once more" >>"$WINEPREFIX/reruns.log"
    run_once "$@"
    status=$?
fi
tr -d '\r' <"$output/out"
tr -d '\r' <"$output/err" >&2
exit $status

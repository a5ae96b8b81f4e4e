#!/usr/bin/env bash
# Runs a Windows console program under Wine as the tests need it:
# - its lines lose the CR of Windows' line ends, on stdout and stderr alike;
# - a signal that ends this script (a test's timeout) ends the program too;
# - the exit status is the program's;
# - with WINE_RUN_LOCK set, it waits until no other run holding that lock file
#   is left (the program itself does not hold it: a Wine server it starts
#   must not keep it).
# usage: wine-run.sh PROGRAM.exe [ARGUMENTS...]   (WINEPREFIX set by the caller)
exec 3> >(tr -d '\r')
out_filter=$!
exec 4> >(tr -d '\r' >&2)
err_filter=$!
if [ -n "${WINE_RUN_LOCK:-}" ]; then
    exec 9>>"$WINE_RUN_LOCK"
    flock 9
fi
wine "$@" >&3 2>&4 3>&- 4>&- 9>&- &
program=$!
exec 3>&- 4>&-
trap 'kill -TERM $program 2>/dev/null' TERM INT
while true; do
    wait $program
    status=$?
    kill -0 $program 2>/dev/null || break
done
wait $out_filter $err_filter
exit $status

#!/usr/bin/env bash
# tools/cross/windows/wine-run.sh with a stand-in for wine that ends as told:
# a run that Wine broke (its client's lost connection, status 1, or a failure
# before the program printed a byte) runs once more and is noted; a failed
# test, another failure or another Wine message is never run again; the
# program's lines come out once, without CRs.
# usage: wine_run_test.sh WINE_RUN_SH
set -u
runner=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
mkdir "$work/bin" "$work/prefix"
# the stand-in: each run takes the next line of $work/plan, "STATUS|OUT|ERR"
cat >"$work/bin/wine" <<'STANDIN'
#!/usr/bin/env bash
plan=$WORK/plan
IFS='|' read -r status out err <"$plan"  # \n in OUT and ERR: a line break
sed -i 1d "$plan"
echo "$1 $status" >>"$WORK/started"
[ -z "$out" ] || printf '%b\r\n' "$out"
[ -z "$err" ] || printf '%b\r\n' "$err" >&2
exit "$status"
STANDIN
chmod +x "$work/bin/wine"
lost='wine client error:5d8: write: Bad file descriptor'
while IFS=';' read -r what runs status plan; do
    tr '/' '\n' <<<"$plan" >"$work/plan"  # one run after another
    rm -f "$work/started" "$work/prefix/reruns.log"
    WORK=$work PATH=$work/bin:$PATH WINEPREFIX=$work/prefix bash "$runner" program.exe >"$work/out" 2>"$work/err"
    got=$?
    [ "$got" = "$status" ] || fail "$what: status $got, not $status"
    [ "$(wc -l <"$work/started")" = "$runs" ] || fail "$what: $(wc -l <"$work/started") runs, not $runs"
    # the lines of the last run planned, which a silent run has none of
    last=$(tail -1 "$work/started" | cut -d' ' -f2)
    last_out=$(cut -d'|' -f2 <<<"${plan##*/}")
    expected=${last_out:+lines of a run ending $last}
    [ "$(head -1 "$work/out")" = "$expected" ] && ! grep -q $'\r' "$work/out" "$work/err" ||
        fail "$what: printed '$(cat "$work/out")'"
    if [ "$runs" = 2 ]; then
        grep -qE "program.exe ended with status 1 and ('$lost'|nothing printed): run once more" "$work/prefix/reruns.log" ||
            fail "$what: the rerun is not noted"
    else
        [ ! -e "$work/prefix/reruns.log" ] || fail "$what: noted a rerun"
    fi
done <<CASES
a clean run;1;0;0|lines of a run ending 0|
Wine lost its server;2;0;1|lines of a run ending 1|$lost/0|lines of a run ending 0|
Wine lost its server twice;2;1;1|lines of a run ending 1|$lost/1|lines of a run ending 1|$lost
a failed test;1;1;1|lines of a run ending 1\n[  FAILED  ] Some.Test|$lost
another message of Wine;1;1;1|lines of a run ending 1|wine: could not load kernel32.dll
a failure of the program;1;1;1|lines of a run ending 1|error: something
another status;1;66;66|lines of a run ending 66|
Wine ended it before its first line;2;0;1||/0|lines of a run ending 0|
Wine ended it before its first line twice;2;1;1||/1||
CASES
echo ok

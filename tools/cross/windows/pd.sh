#!/usr/bin/env bash
# Pd for Windows under Wine, called as the tests call Linux Pd.
# -nrt goes: Pd for Windows has no real-time priority to switch off, and
# says so on its console, which the patch tests compare line by line.
# One Pd runs at a time in a prefix: Pd for Windows notes in the registry
# that it is loading its libraries, and a second Pd that starts meanwhile
# skips every library of its own ("Pd seems to have crashed on startup").
# usage: pd.sh PD.COM [PD ARGUMENTS...]   (WINEPREFIX set by the caller)
program=$1
shift
args=()
for a in "$@"; do
    [ "$a" = -nrt ] || args+=("$a")
done
WINE_RUN_LOCK=$WINEPREFIX/pd.lock exec bash "$(dirname "$0")/wine-run.sh" "$program" "${args[@]}"

#!/usr/bin/env bash
# Pd 0.55 in its own Debian root, called as the tests call the machine's Pd.
# It runs in a mount namespace of its own, in which /tmp and the source tree
# are bound into the root at their own paths (and /proc is mounted): the
# tests' paths mean the same inside, and every mount goes with the process,
# however it ends, so nothing stays mounted afterwards.
# usage: pd.sh ROOT SOURCE_TREE [PD ARGUMENTS...]
set -eu
rootfs=$1 tree=$2
shift 2
if [ "${RITORNEL_PD_NAMESPACE:-}" != "$$" ]; then
    # unshare keeps this process (no fork), so the caller's timeout and
    # signals reach Pd itself
    RITORNEL_PD_NAMESPACE=$$ exec unshare --mount --propagation private bash "$0" "$rootfs" "$tree" "$@"
fi
unset RITORNEL_PD_NAMESPACE
for dir in /tmp "$tree"; do
    mkdir -p "$rootfs$dir"
    mount --rbind "$dir" "$rootfs$dir"
done
mount -t proc proc "$rootfs/proc"
case "$PWD/" in
/tmp/* | "$tree"/*) ;;
*) echo "pd.sh: the working folder $PWD is not inside /tmp or $tree" >&2; exit 2 ;;
esac
exec chroot "$rootfs" /bin/sh -c 'cd "$1" && shift && exec /usr/bin/pd "$@"' pd "$PWD" "$@"

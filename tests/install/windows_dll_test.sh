#!/usr/bin/env bash
# The external as a Windows user's Pd loads it: the DLLs it imports are
# Windows' own and Pd's pd.dll, nothing a user would have to find and copy
# (libstdc++-6.dll, libgcc_s_seh-1.dll, libwinpthread-1.dll), and it exports
# nothing but the setup function Pd calls.
# usage: windows_dll_test.sh OBJDUMP EXTERNAL.dll
set -u
objdump=$1 dll=$2
fail() { echo "FAIL: $*"; exit 1; }
headers=$("$objdump" -p "$dll") || fail "$objdump cannot read $dll"
imports=$(sed -n 's/^[[:space:]]*DLL Name: //p' <<<"$headers" | sort -f | tr '\n' ' ')
windows_own='^(kernel32|msvcrt|user32|advapi32|ws2_32|winmm|ole32|shell32|ntdll)\.dll$'
for name in $imports; do
    [ "$name" = pd.dll ] && continue
    grep -qiE "$windows_own" <<<"$name" || fail "$dll needs $name (imports: $imports)"
done
grep -qx pd.dll <<<"$(tr ' ' '\n' <<<"$imports")" || fail "$dll does not link pd.dll (imports: $imports)"
exports=$(sed -n '/^\[Ordinal\/Name Pointer\] Table/,/^$/s/^[[:space:]]*\[[[:space:]]*[0-9]*\] //p' <<<"$headers" | tr '\n' ' ')
[ "$exports" = "ritornel_tilde_setup " ] || fail "$dll exports: ${exports:-nothing}"
echo "ok: $(basename "$dll") imports $imports and exports only ritornel_tilde_setup"

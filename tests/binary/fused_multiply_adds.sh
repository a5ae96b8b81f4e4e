#!/usr/bin/env bash
# Lists the fused multiply-add instructions in binaries, as objdump
# disassembles them: x86 FMA3/FMA4 (vfmadd..., vfnmsub...), aarch64 (fmadd,
# fnmsub, fmla, fmls) and 32-bit ARM (vfma, vfms, vfnma, vfnms). A fused
# multiply-add rounds once where the code's arithmetic rounds twice, so the
# same source would give other bits on another processor.
# usage: fused_multiply_adds.sh OBJDUMP none|some FILE...
#   none: fails if any file holds one; some: fails unless each file holds one
set -u
objdump=$1 expect=$2
shift 2
status=0
for file in "$@"; do
    listing=$("$objdump" -d --no-show-raw-insn "$file") || { echo "FAIL: $objdump cannot read $file"; exit 1; }
    found=$(awk -F'\t' 'NF >= 2 { split($2, word, " "); print word[1] }' <<<"$listing" |
        grep -E '^(vfn?m(add|sub)|fn?m(add|sub)|fml[as]|vfn?m[as])' | sort | uniq -c | tr -s ' \n' ' ')
    case $expect in
    none) [ -z "$found" ] && echo "ok: no fused multiply-add in $file" ||
        { echo "FAIL: fused multiply-adds in $file:$found"; status=1; } ;;
    some) [ -n "$found" ] && echo "ok: $file holds$found" ||
        { echo "FAIL: no fused multiply-add found in $file"; status=1; } ;;
    *) echo "usage: fused_multiply_adds.sh OBJDUMP none|some FILE..."; exit 2 ;;
    esac
done
exit $status

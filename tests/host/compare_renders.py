#!/usr/bin/python3
"""compare_renders.py REFERENCE_DIR DIR: the NAME.f32 renders of two platforms
must hold the same samples to the bit. NaN matches NaN whatever its sign and
payload: the sign of a NaN the processor makes (0 * inf, inf - inf) is the
processor's own, set on x86 and clear on ARM."""
import math
import os
import sys
from array import array


def renders(folder):
    return sorted(name for name in os.listdir(folder) if name.endswith(".f32"))


def samples(path, kind):
    values = array(kind)
    with open(path, "rb") as f:
        values.frombytes(f.read())
    if sys.byteorder != "little":
        values.byteswap()
    return values


def differences(a_path, b_path):
    """(what differs or None, how many NaNs differ in their bits alone)"""
    a, b = samples(a_path, "f"), samples(b_path, "f")
    if len(a) != len(b):
        return f"{len(b)} samples against {len(a)}", 0
    if a.tobytes() == b.tobytes():
        return None, 0
    bits_a, bits_b = samples(a_path, "I"), samples(b_path, "I")
    changed = [k for k in range(len(a)) if bits_a[k] != bits_b[k]]
    differ = [k for k in changed if not (math.isnan(a[k]) and math.isnan(b[k]))]
    nans = len(changed) - len(differ)
    if not differ:
        return None, nans
    k = differ[0]
    return (f"{len(differ)} samples differ, the first at {k}: "
            f"{b[k]!r} ({bits_b[k]:#010x}) against {a[k]!r} ({bits_a[k]:#010x})"), nans


def audible(path):
    return any(math.isfinite(x) and x != 0 for x in samples(path, "f"))


def main(reference, here):
    names = renders(reference)
    if not names:
        print(f"no renders in {reference}")
        return 1
    if renders(here) != names:
        print(f"the renders differ: {renders(here)} against {names}")
        return 1
    failed = 0
    for name in names:
        a, b = os.path.join(reference, name), os.path.join(here, name)
        fault, nans = differences(a, b)
        fault = fault or (None if audible(a) else "the reference render is silent")
        other_nans = f" ({nans} NaNs with other sign or payload bits)" if nans else ""
        print(f"{name[:-4]}: {fault or 'the same bits'}{other_nans}")
        failed += fault is not None
    print(f"{len(names) - failed} passed, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:3]))

#!/usr/bin/env python3
"""Holds the level meters of the help patches to what Pd's [vu] shows: dB
relative to full scale. [env~] gives dB with 100 at full scale, so every
[vu] must be fed from [- 100] (by a cord, or by its receive name from an
[s] that [- 100] feeds), [env~] must feed nothing but [- 100], and a help
with a meter says "dB, 0 = full scale" beside it.

usage: check_meters.py HELP_PATCH..."""
import os
import sys

from pdpatch import top_level


def words(box):
    return box.rstrip(";").split()[4:] if not box.startswith("#X floatatom") else box.rstrip(";").split()


def problems(path):
    name = os.path.basename(path)
    boxes, connections = top_level(path)
    kind = [words(b)[0] if b.startswith("#X obj") and words(b) else "" for b in boxes]
    minus = {i for i, b in enumerate(boxes) if b.startswith("#X obj") and words(b) == ["-", "100"]}
    sends = {words(b)[1]: i for i, b in enumerate(boxes) if kind[i] in ("s", "send") and len(words(b)) > 1}
    fed_by = lambda i: {s for s, _, t, _ in connections if t == i}
    faults = []
    envs = [i for i, k in enumerate(kind) if k == "env~"]
    for i in envs:
        if not fed_by(i) or {t for s, _, t, _ in connections if s == i} - minus:
            faults.append(f"{name}: [env~] feeds something other than [- 100]")
    for i, k in enumerate(kind):
        if k != "vu":
            continue
        receive = words(boxes[i])[3]
        sources = fed_by(i) | (fed_by(sends[receive]) if receive in sends else set())
        if not sources or sources - minus:
            faults.append(f"{name}: a [vu] is fed from something other than [- 100]")
    if envs and not any("dB \\, 0 = full scale" in b for b in boxes if b.startswith("#X text")):
        faults.append(f'{name}: no "dB, 0 = full scale" beside the meter')
    return faults


def main():
    faults = [f for path in sys.argv[1:] for f in problems(path)]
    for f in faults:
        print(f)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())

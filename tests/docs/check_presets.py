#!/usr/bin/env python3
"""Holds the presets of the help patches against the table of controls
(controls.json, written by the build): each preset is a message of the
settings at the float inlets in inlet order (the tempo as bpm, the
abstractions' mix last) into [pd numbers]; the one a [loadbang] sends is
the factory, equal to the table's factory settings as the object stores
them (single precision); every preset keeps each setting within its range,
rate rows and shapes whole.

usage: check_presets.py CONTROLS_JSON HELP_PATCH..."""
import json
import os
import struct
import sys

from pdpatch import top_level

ABSTRACTION_MIX = ("mix", 0.0, 1.0, 1.0)  # the abstractions' own setting: name, range, default


def single(x):
    return struct.unpack("f", struct.pack("f", float(x)))[0]


def presets(path):
    """Each preset message's numbers, and whether a [loadbang] sends it."""
    boxes, connections = top_level(path)
    numbers = [i for i, b in enumerate(boxes) if b.startswith("#X restore") and b.endswith("pd numbers")]
    if len(numbers) != 1:
        return None
    found = []
    for source, _, sink, inlet in connections:
        if sink != numbers[0] or inlet != 0 or not boxes[source].startswith("#X msg"):
            continue
        words = boxes[source].split()[4:]
        loaded = any(s != source and t == source and boxes[s].split()[4:5] == ["loadbang"]
                     for s, _, t, _ in connections)
        found.append((source, words, loaded))
    return found


def fields(table, with_mix):
    """(name, min, max, factory, whole) of each preset number, in order."""
    rows = {c["name"]: c for c in table["controls"]}
    out = []
    for c in sorted((c for c in table["controls"] if c["inlet"]), key=lambda c: c["inlet"]):
        c = rows["bpm"] if c["name"] == "tempo" else c
        out.append((c["name"], c["min"], c["max"], c["factory"], c["kind"] in ("rate", "shape")))
    if with_mix:
        out.append(ABSTRACTION_MIX + (False,))
    return out


def problems(table, path):
    name = os.path.basename(path)
    found = presets(path)
    if not found:
        return [f"{name}: no [pd numbers] with presets"]
    with_mix = not name.startswith("ritornel~-")
    expected = fields(table, with_mix)
    faults = []
    factories = [p for p in found if p[2]]
    if len(factories) != 1:
        faults.append(f"{name}: {len(factories)} presets sent at load, not one")
    for _, words, loaded in found:
        label = " ".join(words)
        if len(words) != len(expected):
            faults.append(f"{name}: [{label}( has {len(words)} numbers, not {len(expected)}")
            continue
        for word, (field, low, high, factory, whole) in zip(words, expected):
            try:
                value = float(word)
            except ValueError:
                faults.append(f"{name}: [{label}(: {field} is {word}, not a number")
                continue
            if not low <= value <= high:
                faults.append(f"{name}: [{label}(: {field} {word} is outside {low:g} to {high:g}")
            if whole and value != int(value):
                faults.append(f"{name}: [{label}(: {field} {word} is not a whole number")
            if loaded and single(value) != single(factory):
                faults.append(f"{name}: the factory preset [{label}( gives {field} {word}, the factory is {factory:g}")
    return faults


def main():
    table = json.load(open(sys.argv[1]))
    faults = [f for path in sys.argv[2:] for f in problems(table, path)]
    for f in faults:
        print(f)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""Holds the README's table of controls against the table the code is built
from (controls.json, written by the build): every float inlet's row names
the control, its range and its factory setting as the object has them.

usage: check_docs.py CONTROLS_JSON README"""
import json
import re
import sys

ORDINALS = {2: "2nd", 3: "3rd"}


def ordinal(n):
    return ORDINALS.get(n, f"{n}th")


def as_typed(number):
    """1.92 and 27 as a user types them, from the JSON's shortest decimals."""
    return f"{number:g}" if abs(number) < 1e6 else str(number)


def expected_default(control, table):
    factory = control["factory"]
    if control["kind"] == "rate":
        row = int(factory)
        return f"{row} ({table['rates'][row]} cycle per beat)"
    if control["kind"] == "shape":
        return f"{int(factory)} ({table['shapes'][int(factory)]})"
    text = as_typed(factory)
    return f"{text} {control['unit']}" if control["unit"] == "ms" else text


def expected_range(control):
    text = f"{as_typed(control['min'])} to {as_typed(control['max'])}"
    return f"{text} {control['unit']}" if control["unit"] == "ms" else text


def readme_rows(readme):
    rows = {}
    for line in readme.splitlines():
        cells = [c.strip() for c in line.strip().strip("|").split("|")]
        if len(cells) == 5 and re.fullmatch(r"\d+(st|nd|rd|th)( \(left\))?", cells[0]):
            rows[cells[0].split()[0]] = cells
    return rows


def problems(table, readme):
    rows = readme_rows(readme)
    found = []
    for control in table["controls"]:
        if control["inlet"] == 0:
            if f"`{control['name']}`" not in readme and f"[{control['name']} " not in readme:
                found.append(f"the README never names `{control['name']}`")
            continue
        key = ordinal(control["inlet"])
        if key not in rows:
            found.append(f"no README row for the {key} inlet ({control['name']})")
            continue
        _, name, _, range_text, default = rows[key]
        wanted = {"name": f"`{control['name']}`", "range": expected_range(control),
                  "default": expected_default(control, table)}
        for what, actual in (("name", name), ("range", range_text)):
            if actual != wanted[what]:
                found.append(f"{key} inlet: README says {what} {actual!r}, the code {wanted[what]!r}")
        if not default.startswith(wanted["default"]):
            found.append(f"{key} inlet: README says default {default!r}, the code {wanted['default']!r}")
    return found


def main():
    with open(sys.argv[1]) as f:
        table = json.load(f)
    with open(sys.argv[2]) as f:
        readme = f.read()
    found = problems(table, readme)
    for line in found:
        print(line)
    print(f"{len(table['controls'])} controls checked, {len(found)} disagreements")
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())

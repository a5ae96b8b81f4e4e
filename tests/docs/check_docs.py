#!/usr/bin/env python3
"""Holds the README's table of controls against the table the code is built
from (controls.json, written by the build): every float inlet's row names
the control, its range and its factory setting as the object has them.

With --renderer, the renderer's own table of its options (names, labels,
ranges, factory settings, what the ends do, the rate rows and shape names)
and its --help, which describes the fastest row as the README does; with --help-patch, the inlets of the [pd reference] of ritornel~'s
help patch: range, factory setting and ends on each inlet's line.

usage: check_docs.py CONTROLS_JSON README [--renderer PATH] [--help-patch PATH]"""
import argparse
import importlib.machinery
import importlib.util
import subprocess
import json
import re
import sys

ORDINALS = {2: "2nd", 3: "3rd"}


def ordinal(n):
    return ORDINALS.get(n, f"{n}th")


def as_typed(number):
    """1.92, 27 and 0.14893617 as the table writes them: the shortest
    decimal that reads back as the same single-precision value, which the
    JSON holds already."""
    text = repr(number)
    return text[:-2] if text.endswith(".0") else text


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


def renderer_problems(table, path, readme):
    loader = importlib.machinery.SourceFileLoader("ritornel_render", path)
    module = importlib.util.spec_from_loader("ritornel_render", loader)
    renderer = importlib.util.module_from_spec(module)
    loader.exec_module(renderer)
    found = []
    if renderer.RATES != table["rates"]:
        found.append(f"the renderer's rates {renderer.RATES} are not the code's {table['rates']}")
    if renderer.SHAPES != table["shapes"]:
        found.append(f"the renderer's shapes {renderer.SHAPES} are not the code's {table['shapes']}")
    mine = {row[0]: row for row in renderer.CONTROLS}
    if list(mine) != [c["name"] for c in table["controls"]]:
        found.append(f"the renderer's options {list(mine)} are not the code's controls")
    help_text = " ".join(subprocess.run([sys.executable, path, "--help"], capture_output=True, text=True,
                                        timeout=60).stdout.split())
    for c in table["controls"]:
        row = mine.get(c["name"])
        if row is None:
            continue
        renderer_row = row[1:]
        wanted = (c["label"], c["inlet"], c["min"], c["max"], c["factory"], c["kind"], c["unit"], c["ends"])
        if renderer_row != wanted:
            found.append(f"--{c['name']}: the renderer has {renderer_row}, the code {wanted}")
        option = f"--{c['name']} "
        if option not in help_text or " ".join(c["ends"].split()) not in help_text:
            found.append(f"--help does not give {option.strip()} with what its ends do")
    # "23=as fast as it goes (3000)" in --help, "23 as fast as it goes (3000)" in the README
    last = len(table["rates"]) - 1
    described = [re.search(rf"\b{last}[= ]{re.escape(renderer.FASTEST)}(?![\w (])", " ".join(text.split()))
                 for text in (help_text, readme)]
    if not all(described):
        found.append(f"row {last} is not described as {renderer.FASTEST!r} in --help and in the README")
    return found


def help_patch_problems(table, path):
    """Each inlet's line of the reference: its range, factory setting and ends."""
    text = open(path).read().replace(" \\,", ",")
    lines = {}
    for label, line in re.findall(r"cnv 1 \d+ 1 empty empty (\d+(?:st|nd|rd|th)): [^;]*;\n#X text \d+ \d+ ([^;]*?)(?:, f \d+)?;",
                                  text):
        lines.setdefault(label, " ".join(line.split()))
    found = []
    for c in table["controls"]:
        if c["inlet"] == 0:
            continue
        key = ordinal(c["inlet"])
        line = lines.get(key)
        if line is None:
            found.append(f"the help's reference has no line for the {key} inlet")
            continue
        # Pd ends a comment's line at a semicolon: the help writes a comma
        wanted = [expected_range(control=c), "default " + as_typed(c["factory"]), c["ends"].replace("; ", ", ")]
        for part in wanted:
            if part not in line:
                found.append(f"the help's {key} inlet does not say {part!r}: {line!r}")
    return found


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("controls")
    ap.add_argument("readme")
    ap.add_argument("--renderer")
    ap.add_argument("--help-patch")
    args = ap.parse_args()
    with open(args.controls) as f:
        table = json.load(f)
    with open(args.readme) as f:
        readme = f.read()
    found = problems(table, readme)
    if args.renderer:
        found += renderer_problems(table, args.renderer, readme)
    if args.help_patch:
        found += help_patch_problems(table, args.help_patch)
    for line in found:
        print(line)
    print(f"{len(table['controls'])} controls checked, {len(found)} disagreements")
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())

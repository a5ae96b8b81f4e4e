#!/usr/bin/env python3
"""The number boxes of a help patch show what its object was sent, in real
Pd: at load the factory preset, then a setting by name clicked in the help
(its number, a bpm as the tempo the box shows, a shape's name as its number).

Each box listens for its number under a name the help's [pd numbers] sends
to; a copy of the help with those names made global is opened beside a
patch that prints what reaches them.

usage: numbers_follow.py PD PACKAGE_PARENT HELP NAMED... -- EXPECTED...
  NAMED     a setting by name, as clicked: "divisor 8"
  EXPECTED  a box and the line it must get: "1=27" (at load), "1=set 8\""""
import os
import re
import subprocess
import sys


def main():
    pd, parent, help_patch = sys.argv[1], os.path.abspath(sys.argv[2]), sys.argv[3]
    rest = sys.argv[4:]
    named, expected = rest[:rest.index("--")], rest[rest.index("--") + 1:]
    text = open(help_patch).read()
    faults = []
    # each box listens under the very name [pd numbers] sends to
    boxes = re.findall(r"^#X floatatom -?\d+ -?\d+ \d+ \S+ \S+ \S+ \S+ (\S+) ", text, re.M)
    sends = re.findall(r"^#X obj -?\d+ -?\d+ s (\S+);", text, re.M)
    shown = sorted(set(b for b in boxes if "show" in b))
    if not shown or set(shown) != set(s for s in sends if "show" in s):
        faults.append("the boxes listen under %s, [pd numbers] sends to %s" %
                      (shown, sorted(set(s for s in sends if "show" in s))))
    folder = os.path.join(parent, "ritornel~")
    copy = os.path.join(folder, "numbers-follow-copy-%d.pd" % os.getpid())
    listener = os.path.join(folder, "numbers-follow-listen-%d.pd" % os.getpid())
    with open(copy, "w") as f:
        f.write(text.replace("\\$0-show", "nftest-show").replace("\\$0-named", "nftest-named"))
    lines = ["#N canvas 0 50 400 300 12;"]
    for k in range(len(shown)):
        lines += ["#X obj 10 %d r nftest-show%d;" % (30 * k, k + 1), "#X obj 150 %d print box%d;" % (30 * k, k + 1)]
    lines += ["#X connect %d 0 %d 0;" % (2 * k, 2 * k + 1) for k in range(len(shown))]
    with open(listener, "w") as f:
        f.write("\n".join(lines) + "\n")
    command = [pd, "-nrt", "-batch", "-nosound", "-stderr", "-path", parent, "-open", listener, "-open", copy]
    for message in named:
        command += ["-send", "nftest-named " + message]
    command += ["-send", "pd quit"]
    try:
        run = subprocess.run(command, capture_output=True, text=True, timeout=60, cwd=folder)
        log = run.stderr
    except subprocess.TimeoutExpired:
        log = "Pd did not quit within 60 s"
    finally:
        os.remove(copy)
        os.remove(listener)
    got = [l for l in log.splitlines() if l.startswith("box")]
    for e in expected:
        box, line = e.split("=", 1)
        if "box%s: %s" % (box, line) not in got:
            faults.append("box %s never got %r" % (box, line))
    for f in faults:
        print("%s: %s" % (os.path.basename(help_patch), f))
    if faults:
        print("\n".join(got) or log)
        return 1
    print("%s: the boxes follow: %s" % (os.path.basename(help_patch), ", ".join(expected)))
    return 0


if __name__ == "__main__":
    sys.exit(main())

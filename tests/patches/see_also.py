#!/usr/bin/env python3
"""Clicks every see-also message of the shipped patches, in real Pd: each
names a box by its full path (ritornel~/...), which a user can copy into a
patch, and opens that box's help from the package folder.

Each message is sent, as a click sends it, into a copy of its patch's
[pd open-help]; then the help it names must be open in Pd (a message to
its window finds it).

usage: see_also.py PD PACKAGE_PARENT PATCH..."""
import os
import re
import subprocess
import sys

HELP_OF = {"ritornel~": "ritornel~-help.pd", "ritornel~/ritornel-mix~": "ritornel-mix~-help.pd",
           "ritornel~/ritornel-stereo~": "ritornel-stereo~-help.pd",
           "ritornel~/ritornel-overview": "ritornel-overview.pd"}


def see_also(text):
    """The see-also messages and the [pd open-help] subpatch of a patch."""
    lines = text.split("\n")
    start = next(i for i, l in enumerate(lines) if l.startswith("#N canvas") and l.endswith(" open-help 0;"))
    end = next(i for i in range(start, len(lines)) if lines[i].startswith("#X restore") and "pd open-help" in lines[i])
    messages = re.findall(r"^#X msg -?\d+ -?\d+ (ritornel~[^ ;]*);$", text, re.M)
    return messages, "\n".join(lines[start:end]) + "\n#X restore 10 80 pd open-help;"


def clicked(pd, parent, folder, message, opener, expected):
    patch = ("#N canvas 0 50 400 300 12;\n#X obj 10 10 loadbang;\n#X obj 10 40 t b b;\n"
             "#X msg 100 40 %s;\n%s\n#X msg 10 120 \\; pd-%s dirty 0 \\; pd quit;\n"
             "#X connect 0 0 1 0;\n#X connect 1 1 2 0;\n#X connect 2 0 3 0;\n#X connect 1 0 4 0;\n"
             % (message, opener, expected))
    path = os.path.join(folder, "see-also-click.pd")
    with open(path, "w") as f:
        f.write(patch)
    try:
        run = subprocess.run([pd, "-nrt", "-batch", "-nosound", "-stderr", "-path", parent, "-open", path],
                             capture_output=True, text=True, timeout=30, cwd=folder)
        return run.stderr
    except subprocess.TimeoutExpired:
        return "error: Pd did not quit within 30 s"
    finally:
        os.remove(path)


def main():
    pd, parent, patches = sys.argv[1], os.path.abspath(sys.argv[2]), sys.argv[3:]
    folder = os.path.join(parent, "ritornel~")
    faults = []
    for patch in patches:
        name = os.path.basename(patch)
        messages, opener = see_also(open(patch).read())
        if not messages:
            faults.append("%s: no see-also message" % name)
        for message in messages:
            expected = HELP_OF.get(message)
            if expected is None:
                faults.append("%s: [%s( names no help of the package" % (name, message))
                continue
            log = clicked(pd, parent, folder, message, opener, expected)
            if "no such object" in log or "couldn't create" in log or "error" in log:
                faults.append("%s: [%s( did not open %s:\n%s" % (name, message, expected, log))
            else:
                print("%s: [%s( opens %s" % (name, message, expected))
    for f in faults:
        print(f)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())

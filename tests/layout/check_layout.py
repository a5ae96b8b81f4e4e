#!/usr/bin/env python3
"""Checks the layout of patches as Pd's own GUI draws them.

Each patch is opened in Pd with its GUI on a private X server (Xvfb), with
every subpatch window open too. A GUI plugin (layout-plugin.tcl) writes out
what each window shows and takes a screenshot of it. A patch fails when, in
any of its windows:
  - two boxes, comments or GUI objects overlap,
  - a connection runs through a box, comment or GUI object other than the
    two it joins, or through the text of one of those two (a cord that
    leaves its outlet upwards strikes through its own box),
  - the window needs scrolling, or its canvas is larger than 960 x 600 (a
    laptop's 1366 x 768 screen with its panels),
  - text or a box runs past the window's edge (Pd does not always offer to
    scroll to it).

With --expect REGEX (repeatable) it checks the checker: it succeeds only
when every patch fails and each REGEX matches one of the faults found.

With --apart it opens nothing: the patches fail when two of them open their
main windows at the same place, one on top of the other.

usage: check_layout.py --pd PD --path DIR [--path DIR ...] --shots DIR
                       [--expect REGEX ...] PATCH...
       check_layout.py --apart PATCH...
"""
import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile

MAX_WIDTH, MAX_HEIGHT = 960, 600
PLUGIN = os.path.join(os.path.dirname(os.path.abspath(__file__)), "layout-plugin.tcl")


def numbers(field):
    return [float(v) for v in field.split()]


class Thing:
    """One box, comment or GUI object as drawn: the rectangle it covers."""

    def __init__(self, key):
        self.key, self.rect, self.texts, self.kind = key, None, [], None

    def add(self, rect):
        if self.rect is None:
            self.rect = list(rect)
        else:
            self.rect = [min(self.rect[0], rect[0]), min(self.rect[1], rect[1]),
                         max(self.rect[2], rect[2]), max(self.rect[3], rect[3])]

    def name(self):
        x, y = int(self.rect[0]), int(self.rect[1])
        if self.texts:
            text = " ".join(self.texts[0].split())
            text = text if len(text) <= 40 else text[:37] + "..."
            form = {"text": '"%s"', "msg": "[%s(", "atom": "[%s]", "label": 'label "%s"'}.get(self.kind, "[%s]")
            return "%s at %d,%d" % (form % text, x, y)
        return "%s at %d,%d" % (self.kind or "GUI object", x, y)


def bounds(coords):
    xs, ys = coords[0::2], coords[1::2]
    return [min(xs), min(ys), max(xs), max(ys)]


GUI_KINDS = [("RECT", "[cnv]"), ("KNOB", "slider"), ("X1", "[tgl]"), ("RCOLOR", "[vu]"),
             ("BUT", "[bng]"), ("BASE", "GUI object")]


def read_windows(dump):
    """The windows of one dump: title, size, scroll state, things and cords."""
    windows = []
    for line in open(dump, encoding="utf-8", errors="replace"):
        f = line.rstrip("\n").split("\t")
        if not f:
            continue
        if f[0] == "window":
            windows.append({"title": f[2], "width": int(f[3]), "height": int(f[4]),
                            "xscroll": f[5] == "1", "yscroll": f[6] == "1", "raw": f[7],
                            "left": float(f[8]), "top": float(f[9]), "things": {}, "cords": []})
            continue
        kind, tags, coords, text = f[1], f[2].split(), numbers(f[3]), f[5]
        w = windows[-1]
        if "cord" in tags:
            w["cords"].append(coords)
            continue
        key = None
        for tag in tags:
            m = re.match(r"\.x[0-9a-f]+\.t([0-9a-f]+)", tag) or re.match(r"0x([0-9a-f]+)OBJ$", tag)
            if m:
                key = m.group(1)
        if key is None:
            continue
        if "label" in tags:
            key += "LABEL"  # a GUI object's label is a thing of its own
        thing = w["things"].setdefault(key, Thing(key))
        if "label" in tags:
            thing.kind = "label"
        if kind == "text":
            if not text.strip():
                continue  # an empty label takes no room
            thing.texts.append(text)
            thing.add(numbers(f[4]))
            if thing.kind != "label" and len(tags) >= 2 and tags[1] in ("obj", "msg", "atom", "text"):
                thing.kind = tags[1]
        else:
            thing.add(bounds(coords))
            for suffix, name in GUI_KINDS:
                if thing.kind is None and any(t.endswith(suffix) for t in tags):
                    thing.kind = name
            if len(tags) >= 2 and tags[1] in ("obj", "msg", "atom"):
                thing.kind = tags[1]
    for w in windows:
        w["things"] = [t for t in w["things"].values() if t.rect is not None]
    return windows


def overlap(a, b):
    return min(a[2], b[2]) - max(a[0], b[0]) > 0 and min(a[3], b[3]) - max(a[1], b[1]) > 0


def inside_window(rect, window, slack=1.0):
    left, top = window["left"], window["top"]
    return (rect[0] >= left - slack and rect[1] >= top - slack and
            rect[2] <= left + window["width"] + slack and rect[3] <= top + window["height"] + slack)


def contains(rect, x, y, slack=1.5):
    return rect[0] - slack <= x <= rect[2] + slack and rect[1] - slack <= y <= rect[3] + slack


def crosses(seg, rect):
    """Whether the segment enters the inside of the rectangle (Liang-Barsky)."""
    x1, y1, x2, y2 = seg
    r = [rect[0] + 0.5, rect[1] + 0.5, rect[2] - 0.5, rect[3] - 0.5]
    if r[0] >= r[2] or r[1] >= r[3]:
        return False
    t0, t1 = 0.0, 1.0
    dx, dy = x2 - x1, y2 - y1
    for p, q in ((-dx, x1 - r[0]), (dx, r[2] - x1), (-dy, y1 - r[1]), (dy, r[3] - y1)):
        if p == 0:
            if q < 0:
                return False
            continue
        t = q / p
        if p < 0:
            t0 = max(t0, t)
        else:
            t1 = min(t1, t)
        if t0 > t1:
            return False
    return True


def faults_of(window):
    faults = []
    title = window["title"].split(" - ")[0].strip()
    title = "main window" if title.endswith(".pd") else "[pd %s]" % title
    if window["xscroll"] or window["yscroll"]:
        faults.append("%s: the window needs scrolling (%s)" % (
            title, " and ".join(a for a, s in (("across", window["xscroll"]), ("down", window["yscroll"])) if s)))
    if window["width"] > MAX_WIDTH or window["height"] > MAX_HEIGHT:
        faults.append("%s: the window is %d x %d, more than %d x %d" % (
            title, window["width"], window["height"], MAX_WIDTH, MAX_HEIGHT))
    things = window["things"]
    for t in things:
        if not inside_window(t.rect, window):
            faults.append("%s: %s runs past the window's edge" % (title, t.name()))
    for i, a in enumerate(things):
        for b in things[i + 1:]:
            if a.key.replace("LABEL", "") == b.key.replace("LABEL", ""):
                continue  # a GUI object and its own label
            if overlap(a.rect, b.rect):
                faults.append("%s: %s overlaps %s" % (title, a.name(), b.name()))
    for cord in window["cords"]:
        seg = (cord[0], cord[1], cord[-2], cord[-1])
        ends = [t for t in things if contains(t.rect, seg[0], seg[1]) or contains(t.rect, seg[2], seg[3])]
        for t in things:
            if t not in ends and crosses(seg, t.rect):
                faults.append("%s: the connection from %d,%d to %d,%d crosses %s" % (
                    title, seg[0], seg[1], seg[2], seg[3], t.name()))
        for t in ends:
            if crosses(away_from_ends(seg, t.rect), text_area(t.rect)):
                faults.append("%s: the connection from %d,%d to %d,%d runs through its own %s" % (
                    title, seg[0], seg[1], seg[2], seg[3], t.name()))
    return faults


def text_area(rect, margin=3.0):
    """A box's inside, where its text is, without the border and the nubs
    of its inlets and outlets that a cord may graze."""
    return [rect[0] + margin, rect[1] + margin, rect[2] - margin, rect[3] - margin]


def away_from_ends(seg, rect, step=3.0):
    """The segment without the few pixels at each end that lie on the box:
    a cord leaves an outlet and reaches an inlet at the box's edge, and what
    is left of it must stay off the box's text."""
    x1, y1, x2, y2 = seg
    length = ((x2 - x1) ** 2 + (y2 - y1) ** 2) ** 0.5
    if length <= 2 * step:
        return (x1, y1, x1, y1)
    ux, uy = (x2 - x1) / length * step, (y2 - y1) / length * step
    if contains(rect, x1, y1):
        x1, y1 = x1 + ux, y1 + uy
    if contains(rect, x2, y2):
        x2, y2 = x2 - ux, y2 - uy
    return (x1, y1, x2, y2)


def subpatch_names(patch):
    return re.findall(r"^#X restore -?\d+ -?\d+ pd ([^\s;,]+)", open(patch).read(), re.M)


def start_xvfb():
    read, write = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", "1920x1200x24",
                             "-nolisten", "tcp"], pass_fds=(write,),
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write)
    with os.fdopen(read) as f:
        display = f.readline().strip()
    if not display:
        sys.exit("Xvfb did not start")
    return xvfb, ":" + display


def record(pd, paths, patch, display, work, shots):
    """Opens the patch in the GUI; returns the windows it showed."""
    plugin_dir = os.path.join(work, "plugin")
    os.makedirs(plugin_dir, exist_ok=True)
    shutil.copy(PLUGIN, os.path.join(plugin_dir, "layout-plugin.tcl"))
    dump = os.path.join(work, "dump.txt")
    if os.path.exists(dump):
        os.remove(dump)
    raw = os.path.join(work, "shots")
    shutil.rmtree(raw, ignore_errors=True)
    os.makedirs(raw)
    env = dict(os.environ, DISPLAY=display, HOME=work, RITORNEL_LAYOUT_DUMP=dump,
               RITORNEL_LAYOUT_SHOTS=raw, RITORNEL_LAYOUT_SUBPATCHES=" ".join(subpatch_names(patch)))
    cmd = [pd, "-noprefs", "-nosound", "-nomidi", "-stderr"]
    for p in paths + [plugin_dir]:
        cmd += ["-path", p]
    cmd += ["-open", patch]
    try:
        run = subprocess.run(cmd, env=env, cwd=work, timeout=60, capture_output=True, text=True)
    except subprocess.TimeoutExpired:
        sys.exit("%s: Pd's GUI did not finish within 60 s" % patch)
    if not os.path.exists(dump):
        sys.exit("%s: the GUI wrote nothing\n%s" % (patch, run.stderr))
    windows = read_windows(dump)
    base = os.path.basename(patch)[:-3]
    for w in windows:
        sub = w["title"].split(" - ")[0].strip()
        name = base if sub.endswith(".pd") else base + "-" + re.sub(r"[^\w~.-]", "_", sub)
        w["shot"] = os.path.join(shots, name + ".png")
        shutil.copy(w["raw"], w["shot"])
    return windows, run.stderr


def placed_alike(patches):
    """The pairs of patches whose main windows open at the same place."""
    at = {}
    for patch in patches:
        with open(patch) as f:
            x, y = re.match(r"#N canvas (-?\d+) (-?\d+) ", f.readline()).groups()
        at.setdefault((x, y), []).append(os.path.basename(patch))
    return ["%s open at %s,%s, one on top of the other" % (" and ".join(names), x, y)
            for (x, y), names in at.items() if len(names) > 1]


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--apart", action="store_true")
    ap.add_argument("--pd")
    ap.add_argument("--path", action="append", default=[])
    ap.add_argument("--shots")
    ap.add_argument("--expect", action="append", default=[])
    ap.add_argument("patches", nargs="+")
    args = ap.parse_args()
    if args.apart:
        faults = placed_alike(args.patches)
        for f in faults:
            print(f)
        missed = [e for e in args.expect if not any(re.search(e, f) for f in faults)]
        for e in missed:
            print("no fault matches %r" % e)
        return (1 if missed else 0) if args.expect else (1 if faults else 0)
    if not args.pd or not args.shots:
        ap.error("--pd and --shots are needed to open patches")
    os.makedirs(args.shots, exist_ok=True)
    xvfb, display = start_xvfb()
    work = tempfile.mkdtemp()
    failed = False
    found = []
    try:
        for patch in args.patches:
            windows, log = record(args.pd, [os.path.abspath(p) for p in args.path],
                                  os.path.abspath(patch), display, work, args.shots)
            if "couldn't create" in log:
                print("%s: boxes that fail to create:\n%s" % (patch, log))
                failed = True
            faults = [f for w in windows for f in faults_of(w)]
            for w in windows:
                print("screenshot: %s" % w["shot"])
            for f in faults:
                print("%s: %s" % (os.path.basename(patch), f))
            failed = failed or bool(faults)
            found += faults
            if args.expect and not faults:
                print("%s: no fault found in a patch made to have them" % patch)
                return 1
    finally:
        xvfb.terminate()
        xvfb.wait()
        shutil.rmtree(work, ignore_errors=True)
    missed = [e for e in args.expect if not any(re.search(e, f) for f in found)]
    for e in missed:
        print("no fault matches %r" % e)
    if args.expect:
        return 1 if missed else 0
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())

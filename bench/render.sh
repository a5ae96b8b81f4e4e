#!/usr/bin/env bash
# Times render/ritornel-render on long stereo files and reports the peak
# resident memory of each process it runs (the renderer, Pd, sox).
# usage: bench/render.sh [MINUTES...]   (default: 10 60; --plot as a first
#        argument also draws the picture)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
plot=()
[ "${1:-}" = --plot ] && { plot=(--plot); shift; }
minutes=("${@:-10}")
[ $# -gt 0 ] || minutes=(10 60)
bash "$root/tools/build.sh" >/dev/null
work=$root/build/bench-render
mkdir -p "$work"
trap 'rm -rf "$work"' EXIT
for length in "${minutes[@]}"; do
    input=$work/in-$length.wav
    sox -n -r 44100 -c 2 -b 24 "$input" synth $((length * 60)) pluck 220 pluck 330 tremolo 3 vol 0.7
    /usr/bin/python3 - "$root/render/ritornel-render" "$root/build/ritornel~" "$input" "$work/out.wav" "$length" \
        "${plot[@]}" <<'EOF'
import os, subprocess, sys, time

renderer, external, source, target, minutes = sys.argv[1:6]
extra = ["--plot", target + ".png"] if "--plot" in sys.argv[6:] else []
peaks = {}  # pid -> (command, peak resident kB)


def tree(root):
    children = {}
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                fields = open(f"/proc/{entry}/stat").read().rsplit(")", 1)[1].split()
                children.setdefault(int(fields[1]), []).append(int(entry))
            except OSError:
                pass
    found, todo = [], [root]
    while todo:
        pid = todo.pop()
        found.append(pid)
        todo += children.get(pid, [])
    return found


def sample(root):
    for pid in tree(root):
        try:
            status = dict(line.split(":", 1) for line in open(f"/proc/{pid}/status"))
            kilobytes = int(status.get("VmHWM", "0 kB").split()[0])
            peaks[pid] = (status["Name"].strip(), max(kilobytes, peaks.get(pid, ("", 0))[1]))
        except (OSError, ValueError):
            pass


start = time.monotonic()
run = subprocess.Popen([renderer, "--external", external, source, target, *extra])
while run.poll() is None:
    sample(run.pid)
    time.sleep(0.01)
seconds = time.monotonic() - start
if run.returncode:
    sys.exit(f"the renderer failed with status {run.returncode}")
by_name = {}
for name, kilobytes in peaks.values():
    by_name[name] = max(kilobytes, by_name.get(name, 0))
shown = ", ".join(f"{name} {kb / 1024:.0f} MB" for name, kb in sorted(by_name.items(), key=lambda i: -i[1]))
together = sum(kb for _, kb in peaks.values()) / 1024
print(f"{minutes} min of stereo at 44.1 kHz{' with --plot' if extra else ''}: {seconds:.2f} s; "
      f"peak resident: {shown} (all processes together at most {together:.0f} MB)")
EOF
    rm -f "$input" "$work/out.wav" "$work/out.wav.png"
done

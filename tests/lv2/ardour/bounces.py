#!/usr/bin/python3
"""Reads the bounces session.lua made: a, b and c (one passage before the
session was saved, after it was reloaded, and after a relocate) must be
equal to the bit; in d and e (from two start positions) the square divisor
LFO must cut its long slices in the same half of every beat; f (across a
tempo step) must step no further from one sample to the next than g and h
(the same passage at either tempo alone), whose steps are the joins' and
alike.

usage: bounces.py FOLDER"""
import array
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from floatwav import float_wav_data as wav_data  # noqa: E402

BEAT = 24000                      # 120 bpm at 48 kHz
STARTS = {"d": 8 * BEAT, "e": 12 * BEAT + BEAT // 4}  # as session.lua bounces them


def left(path):
    """The first channel of a float WAV (the tracks reach the master's left)."""
    samples = array.array("f", wav_data(path))
    return samples[0::2]


def first_half_share(name, folder):
    """The share of slices, away from the LFO's flips, whose length (long or
    short) matches the half of the beat their song position lies in. The
    input names its song position, so a slice starts where it drops (and
    keeps dropping through the crossfade from the higher old material)."""
    out = left(os.path.join(folder, name + ".wav"))
    starts = [n for n in range(2, len(out)) if out[n] < out[n - 1] and not out[n - 1] < out[n - 2]]
    lengths = [(starts[k], starts[k + 1] - starts[k]) for k in range(len(starts) - 1)]
    if len(lengths) < 20:
        raise RuntimeError(f"{name}: only {len(lengths)} slices")
    shortest, longest = min(l for _, l in lengths), max(l for _, l in lengths)
    matching = counted = 0
    for at, length in lengths:
        phase = (STARTS[name] + at) % BEAT
        if min(phase, BEAT - phase) < 400 or abs(phase - BEAT // 2) < 400:
            continue
        counted += 1
        matching += (2 * length > shortest + longest) == (phase < BEAT // 2)
    return matching / counted


def largest_step(name, folder):
    out = left(os.path.join(folder, name + ".wav"))
    return max(abs(out[n] - out[n - 1]) for n in range(1, len(out)))


def main(folder):
    a, b, c = (wav_data(os.path.join(folder, n + ".wav")) for n in "abc")
    failures = []
    if not any(array.array("f", a)):
        failures.append("the bounce is silent")
    if a != b:
        failures.append("the passage sounds otherwise after the session was reloaded")
    if b != c:
        failures.append("the passage sounds otherwise after a relocate")
    d, e = first_half_share("d", folder), first_half_share("e", folder)
    print(f"long slices in the first half of the beat: {d:.2f} from bar 3, {e:.2f} from a bar and a quarter beat later")
    if not (d > 0.9 or d < 0.1) or abs(d - e) > 0.1:
        failures.append("the LFO's phase against the beat depends on where play started")
    f, g, h = (largest_step(n, folder) for n in "fgh")
    print(f"largest step across the tempo step {f:.4f}; at 90 bpm alone {g:.4f}, at 140 alone {h:.4f}")
    # where a join falls on the wave moves its steps by a few per cent; a
    # hard restart steps up to five times as far
    if max(g, h) > 1.05 * min(g, h):
        failures.append("the passage steps further at one steady tempo than at the other: a restart")
    if f > 1.05 * max(g, h):
        failures.append("the tempo step steps further than the effect's own joins")
    for f in failures:
        print("FAIL: " + f)
    if not failures:
        print("ok: the passage bit-identical after reload and relocate, the LFO locked to the beat")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))

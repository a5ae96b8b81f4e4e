#!/usr/bin/python3
"""The plugins against the Pd object, bit for bit.

usage: bit_identity.py RATE BUILD_DIR RENDERER LV2RENDER CLAPRENDER

For each case of settings the same input goes through ritornel~ in Pd (the
off-line renderer), through the LV2 plugin in the lilv host (LV2RENDER)
at blocks of 1, 64 and 4096 and through the CLAP plugin in our CLAP host
(CLAPRENDER) at blocks of 64 and 1000; every output must equal Pd's to the
bit. Both
sides seed their random shapes from the same fixed clock. Prints the table.
(lv2apply, lv2file and lv2proc cannot run the plugins: they offer neither
the options nor the worker that DPF's LV2 plugins require, nor an event
input.)
"""
import array
import os
import subprocess
import sys
import tempfile

from floatwav import float_wav_data

SEED = "1766400000"
BASE = "urn:ritornel:"

# name, channels, settings as port symbol -> value (the renderer's option is
# the symbol with dashes, "lfo" inserted)
CASES = [
    ("defaults", 1, {}),
    ("long takes, few slices", 1, {"divisor": 5, "take": 250}),
    ("short takes, many slices", 1, {"divisor": 120, "take": 20, "divisor_depth": 0.8}),
    ("divisor below 2: takes play through", 1, {"divisor": 1.95}),
    ("triangle divisor LFO, fast", 1, {"divisor_shape": 1, "divisor_rate": 16, "divisor_depth": 1}),
    ("square and thorn", 1, {"divisor_shape": 2, "take_shape": 5, "take_depth": 0.5, "take_rate": 9}),
    ("reverse sawtooth at 480 bpm", 1, {"divisor_shape": 4, "bpm": 480, "divisor_rate": 22}),
    ("slowest tempo, fastest row", 1, {"bpm": 57, "divisor_rate": 23, "take_rate": 23}),
    ("random divisor LFO", 1, {"divisor_shape": 6, "divisor_rate": 12, "divisor_depth": 1}),
    ("random interpolating take LFO", 1, {"take_shape": 7, "take_rate": 10, "take_depth": 1}),
    ("stereo defaults", 2, {}),
    ("stereo, deep take LFO", 2, {"take_depth": 0.9, "take_rate": 8, "divisor": 9}),
]


def renderer_option(symbol):
    role, _, what = symbol.partition("_")
    if not what:
        return f"--{role}"
    return f"--{role}-lfo-{what}"


def run(command, env=None):
    done = subprocess.run(command, capture_output=True, text=True, env=env, timeout=300)
    if done.returncode != 0:
        raise RuntimeError(f"{' '.join(command)}: {done.stderr.strip()[-300:]}")


def samples(path):
    return array.array("I", float_wav_data(path))


def difference(expected, got):
    if len(expected) != len(got):
        return f"{len(got)} samples, not {len(expected)}"
    wrong = [i for i in range(len(expected)) if expected[i] != got[i]]
    return f"{len(wrong)} differ from {wrong[0]}" if wrong else "same"


def hosts(variant, channels, rate, symbols, lv2render, claprender, build):
    settings = [f"{s}={float(v)!r}" for s, v in symbols.items()]
    uri = BASE + variant
    for block in (1, 64, 4096):
        yield f"LV2 -b {block}", lambda i, o, b=block: [lv2render, uri, str(rate), str(channels), str(b), i, o,
                                                      *settings]
    clap = os.path.join(build, "plugins", "clap", f"ritornel-{variant}.clap")
    for block in (64, 1000):
        yield f"CLAP -b {block}", lambda i, o, b=block: [claprender, clap, f"ritornel.{variant}", str(rate),
                                                       str(channels), str(b), i, o, *settings]


def raw(path, out):
    with open(out, "wb") as f:
        f.write(float_wav_data(path))


def main(rate, build, renderer, lv2render, claprender):
    build = os.path.abspath(build)
    seedclock = os.path.join(build, "ritornel~", "ritornel-seedclock.so")
    drumloop = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "examples", "drumloop.wav")
    failures = 0
    with tempfile.TemporaryDirectory(prefix="ritornel-lv2-") as work:
        # the plugin bundle alone on the hosts' path, with LV2's own
        lv2_path = os.path.join(work, "lv2")
        os.mkdir(lv2_path)
        for variant in ("mono", "stereo"):
            bundle = f"ritornel-{variant}.lv2"
            os.symlink(os.path.join(build, "plugins", "lv2", bundle), os.path.join(lv2_path, bundle))
        env = dict(os.environ, LV2_PATH=f"{lv2_path}:/usr/lib/lv2", RITORNEL_SEED=SEED,
                   LD_PRELOAD=":".join(filter(None, [os.environ.get("LD_PRELOAD"), seedclock])))
        # two seconds of the loop; in stereo the right channel plays it backwards
        mono, backwards = os.path.join(work, "in1.wav"), os.path.join(work, "backwards.wav")
        stereo = os.path.join(work, "in2.wav")
        float32 = ["-e", "floating-point", "-b", "32"]
        run(["sox", drumloop, *float32, mono, "remix", "1", "trim", "0", "2", "rate", str(rate)])
        run(["sox", mono, backwards, "reverse"])
        run(["sox", "-M", mono, backwards, *float32, stereo])
        inputs = {1: mono, 2: stereo}
        print(f"bit identity with ritornel~ in Pd at {rate} Hz")
        for name, channels, symbols in CASES:
            variant = "stereo" if channels == 2 else "mono"
            reference = os.path.join(work, "pd.wav")
            options = [a for s, v in symbols.items() for a in (renderer_option(s), str(v))]
            run([renderer, inputs[channels], reference, "--bits", "32", "--seed", SEED,
                 "--external", os.path.join(build, "ritornel~"), *options])
            expected = samples(reference)
            row = []
            source = os.path.join(work, "in.raw")
            raw(inputs[channels], source)
            for host, command in hosts(variant, channels, rate, symbols, lv2render, claprender, build):
                out = os.path.join(work, "plugin.raw")
                if os.path.exists(out):
                    os.unlink(out)
                try:
                    run(command(source, out), env)
                    with open(out, "rb") as f:
                        verdict = difference(expected, array.array("I", f.read()))
                except RuntimeError as error:
                    verdict = f"failed: {error}"
                failures += verdict != "same"
                row.append(f"{host}: {verdict}")
            print(f"  {name:40s} " + " | ".join(row))
    print(f"{failures} comparisons differ")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(int(sys.argv[1]), *sys.argv[2:6]))

#!/usr/bin/python3
"""The plugins built for another platform against this machine's, bit for
bit: the same input and settings through the platform's host and plugins
(run by its emulator, Wine or qemu) and through the native ones.

usage: platform_identity.py clap EMULATOR CLAPRENDER CLAP_DIR NATIVE_CLAPRENDER NATIVE_CLAP_DIR
       platform_identity.py lv2 EMULATOR LV2DIRECT LV2_DIR NATIVE_LV2RENDER NATIVE_LV2_DIR

The CLAP side runs claprender on both; the LV2 side runs lv2direct (no
lilv) on the platform and the lilv host natively. The random shapes are
left out: each side seeds them from its own clock."""
import array
import os
import subprocess
import sys
import tempfile

CASES = [
    ("defaults", 1, {}),
    ("short takes, many slices", 1, {"divisor": 120, "take": 20, "divisor_depth": 0.8}),
    ("triangle divisor LFO, fast", 1, {"divisor_shape": 1, "divisor_rate": 16, "divisor_depth": 1}),
    ("square and thorn at 480 bpm", 1, {"divisor_shape": 2, "take_shape": 5, "take_depth": 0.5, "bpm": 480}),
    ("stereo, deep take LFO", 2, {"take_depth": 0.9, "take_rate": 8, "divisor": 9}),
]
RATE, BLOCK = 48000, 512


def plugin_arguments(how, plugins, variant):
    """What names the plugin to each tool, and the environment it needs."""
    if how == "clap":
        return [os.path.join(plugins, f"ritornel-{variant}.clap"), f"ritornel.{variant}"], None
    if how == "lv2direct":
        return [os.path.join(plugins, f"ritornel-{variant}.lv2"), f"ritornel-{variant}"], None
    return [f"urn:ritornel:{variant}"], dict(os.environ, LV2_PATH=plugins)


def render(command, how, plugins, channels, source, out, settings):
    variant = "stereo" if channels == 2 else "mono"
    naming, env = plugin_arguments(how, plugins, variant)
    run = [*command, *naming, str(RATE), str(channels), str(BLOCK), source, out, *settings]
    done = subprocess.run(run, capture_output=True, text=True, timeout=300, env=env)
    if done.returncode != 0:
        raise RuntimeError(f"{' '.join(run)}: {done.stderr.strip()[-300:]}")
    with open(out, "rb") as f:
        return f.read()


def main(format, emulator, tool, plugins, native_tool, native_plugins):
    failures = 0
    with tempfile.TemporaryDirectory(prefix="ritornel-clap-") as work:
        seed = 1
        noise = array.array("f")
        for _ in range(2 * RATE * 2):
            seed = (seed * 1664525 + 1013904223) % 2**32
            noise.append((seed - 2**31) / 2**31)
        print(f"the platform's {format} plugins against this machine's at {RATE} Hz")
        for name, channels, symbols in CASES:
            source = os.path.join(work, f"in{channels}.raw")
            with open(source, "wb") as f:
                f.write(noise[:2 * RATE * channels].tobytes())
            settings = [f"{s}={float(v)!r}" for s, v in symbols.items()]
            try:
                native = render([native_tool], format if format == "clap" else "lilv", native_plugins, channels,
                                source, os.path.join(work, "n.raw"), settings)
                platform = render([*(e for e in emulator.split(";") if e), tool], format if format == "clap" else "lv2direct", plugins,
                                  channels, source, os.path.join(work, "p.raw"), settings)
                verdict = "same" if native == platform and native else "differ"
            except RuntimeError as error:
                verdict = f"failed: {error}"
            failures += verdict != "same"
            print(f"  {name:32s} {verdict}")
    print(f"{failures} comparisons differ")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:7]))

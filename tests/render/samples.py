#!/usr/bin/python3
"""Exact sample checks on WAV files, for the renderer's tests (sox's own
float path rounds, so it cannot tell whether a sample came back bit for bit).

usage: samples.py same A.wav B.wav          A and B hold the same samples
       samples.py starts A.wav B.wav        B begins with A's samples
       samples.py scaled A.wav B.wav EXP    B holds A's samples times 2^EXP, exactly
       samples.py scale IN.wav OUT.wav EXP  writes IN times 2^EXP as a float WAV
       samples.py special OUT.wav           writes a stereo float WAV of awkward values
       samples.py silence OUT.wav RATE CHANNELS BITS SECONDS   writes a silent integer WAV
"""
import struct
import sys

import numpy


def read(path):
    """(rate, samples as float64 frames x channels), each sample exactly as stored."""
    with open(path, "rb") as wav:
        data = wav.read()
    assert data[:4] == b"RIFF" and data[8:12] == b"WAVE", f"{path} is no WAV file"
    position, form = 12, None
    while position + 8 <= len(data):
        name, size = data[position:position + 4], struct.unpack("<I", data[position + 4:position + 8])[0]
        body = data[position + 8:position + 8 + size]
        if name == b"fmt ":
            tag, channels, rate = struct.unpack("<HHI", body[:8])
            bits = struct.unpack("<H", body[14:16])[0]
            if tag == 0xFFFE:
                tag = struct.unpack("<H", body[24:26])[0]
            form = (tag, channels, rate, bits)
        elif name == b"data":
            tag, channels, rate, bits = form
            if (tag, bits) == (3, 32):
                values = numpy.frombuffer(body, "<f4").astype(numpy.float64)
            elif (tag, bits) == (1, 16):
                values = numpy.frombuffer(body, "<i2") / 2.0 ** 15
            elif (tag, bits) == (1, 24):
                raw = numpy.frombuffer(body[:len(body) - len(body) % 3], numpy.uint8).reshape(-1, 3).astype(numpy.int32)
                values = ((raw[:, 0] << 8 | raw[:, 1] << 16 | raw[:, 2] << 24) >> 8) / 2.0 ** 23
            else:
                raise SystemExit(f"{path}: format {tag} with {bits} bits is not read here")
            return rate, values[:len(values) - len(values) % channels].reshape(-1, channels)
        position += 8 + size + (size & 1)
    raise SystemExit(f"{path} holds no data chunk")


def header(rate, channels, bits, tag, frames):
    """A WAV header for FRAMES frames; a float file gets the fact chunk it should have."""
    size = frames * channels * bits // 8
    fmt = struct.pack("<HHIIHH", tag, channels, rate, rate * channels * bits // 8, channels * bits // 8, bits)
    chunks = b"fmt " + struct.pack("<I", len(fmt)) + fmt
    if tag == 3:
        fmt += struct.pack("<H", 0)
        chunks = b"fmt " + struct.pack("<I", len(fmt)) + fmt + b"fact" + struct.pack("<II", 4, frames)
    chunks += b"data" + struct.pack("<I", size)
    return b"RIFF" + struct.pack("<I", 4 + len(chunks) + size + (size & 1)) + b"WAVE" + chunks


def write_float(path, rate, frames):
    frames = numpy.asarray(frames, numpy.float32)
    with open(path, "wb") as wav:
        wav.write(header(rate, frames.shape[1], 32, 3, frames.shape[0]))
        wav.write(frames.astype("<f4").tobytes())


def silence(path, rate, channels, bits, seconds):
    """A long silent integer WAV made in no time: the samples are a hole in the file."""
    frames = int(rate) * int(seconds)
    with open(path, "wb") as wav:
        wav.write(header(int(rate), int(channels), int(bits), 1, frames))
        wav.truncate(wav.tell() + frames * int(channels) * int(bits) // 8)


def special(path):
    """A plucked tone with, here and there, values that a lossy step changes:
    many digits, tiny normals that Pd's own checks would zero, values past
    full scale; 10007 frames, no whole number of blocks."""
    rate, frames = 44100, 10007
    t = numpy.arange(frames) / rate
    tone = 0.6 * numpy.sin(2 * numpy.pi * 220 * t) * numpy.exp(-3 * t)
    left, right = tone.copy(), numpy.roll(tone, 37) * -0.5
    awkward = [0.16172675788402557, 0.001, 1e-20, -1e-30, 3e-38, 1.5, -3.0, 0.1, 1 / 3]
    for i, value in enumerate(awkward):
        left[100 + 997 * i], right[613 + 991 * i] = value, -value
    write_float(path, rate, numpy.stack([left, right], axis=1))


def differ(a, b, what):
    if a.shape != b.shape:
        raise SystemExit(f"{a.shape[0]}x{a.shape[1]} samples against {b.shape[0]}x{b.shape[1]}")
    wrong = numpy.argwhere(a != b)
    if len(wrong):
        frame, channel = wrong[0]
        raise SystemExit(f"{len(wrong)} samples differ; first at frame {frame}, channel {channel}: "
                         f"{a[frame, channel]!r} against {b[frame, channel]!r} ({what})")


def main(command, *paths):
    if command == "same":
        differ(read(paths[0])[1], read(paths[1])[1], "same")
    elif command == "starts":
        a, b = read(paths[0])[1], read(paths[1])[1]
        differ(a, b[:len(a)], "the start of " + paths[1])
    elif command == "scaled":
        differ(read(paths[0])[1] * 2.0 ** int(paths[2]), read(paths[1])[1], f"times 2^{paths[2]}")
    elif command == "scale":
        rate, frames = read(paths[0])
        write_float(paths[1], rate, frames * 2.0 ** int(paths[2]))
    elif command == "special":
        special(paths[0])
    elif command == "silence":
        silence(*paths)
    else:
        raise SystemExit(__doc__)


if __name__ == "__main__":
    main(*sys.argv[1:])

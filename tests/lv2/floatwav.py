"""The sample bytes of a 32-bit float WAV file, as written: sox would take
them through its integers and round some."""


def float_wav_data(path):
    data = open(path, "rb").read()
    at = 12
    while at + 8 <= len(data):
        size = int.from_bytes(data[at + 4:at + 8], "little")
        if data[at:at + 4] == b"data":
            return data[at + 8:at + 8 + size]
        at += 8 + size + (size & 1)
    raise RuntimeError(f"no data in {path}")

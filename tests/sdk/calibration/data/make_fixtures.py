#!/usr/bin/env python3
"""Writes the small calibration files the ucf fuzzer starts from.

Run from the repository root: python3 tests/sdk/calibration/data/make_fixtures.py
The binary files follow the calibration file layout by offset (little-endian); the text files
follow its sections and keys. Each is small so the fuzzer's short run mutates them quickly.
"""
import os
import struct

OUT = os.path.join("fuzz", "sdk", "calibration", "corpus", "ucf")


def binary(field=100.0, val=80.0, lines=2, resolution=65535, flags=(0, 0, 0), grids=(), version=0):
    b = bytearray(4100 + 32 * max(0, min(lines, 100)))
    b[0:7] = b"MVKCLDT"
    b[7] = version
    struct.pack_into("<dddii", b, 10, field, val, 0.0, lines, resolution)
    struct.pack_into("<iii", b, 42, *flags)
    struct.pack_into("<d", b, 54, 4.0)
    # The nine points of a 3 x 3 layout 40 mm apart, measured 1 % wide, then the coefficient
    # block's defaults: coefX, coefY, half-lengths 50, origin 0, scales and gains 1, the
    # trapezoid and parallelogram terms 0, a right angle, k and s values 0.
    pts = []
    for i in range(9):
        x, y = -40.0 + 40.0 * (i % 3), 40.0 - 40.0 * (i // 3)
        pts += [x, y, x * 1.01, y * 0.99]
    struct.pack_into("<36f", b, 256, *pts)
    coefs = [0, 0, 1, 0, 0] * 2 + [50.0] * 4 + [0.0] * 2 + [1.0] * 6 + [0.0] * 6 + [1.5707963267948966]
    coefs += [0.0] * 28
    struct.pack_into("<%dd" % len(coefs), b, 256 + 144, *coefs)
    struct.pack_into("<i", b, 4096, 0)
    for i in range(max(0, min(lines, 100))):
        struct.pack_into("<dddd", b, 4100 + 32 * i, -50.0 + 100.0 * i, 0.0, -50.0 + 100.0 * i, 0.0)
    if grids:
        b.extend(bytes(60000 - len(b)))
        b[60000:60004] = struct.pack("<i", len(grids))
        for k, (n, _) in enumerate(grids):
            b[60004 + 4 * k:60008 + 4 * k] = struct.pack("<i", n)
        b.extend(bytes(64000 - len(b)))
        for n, flag in grids:
            b += struct.pack("<ii", n, flag)
            step = 80.0 / (n - 1)
            for i in range(n * n):
                x, y = -40.0 + step * (i % n), 40.0 - step * (i // n)
                b += struct.pack("<4f", x, y, x + 0.05, y - 0.05)
    return bytes(b)


def text(extra_coefs="", extra_cal3="", sections=""):
    lines = ["[CalCoefs]", "ValSize=80", "Resolution=65535", "LEN_XINVERT=1", "order=5"]
    lines += [l for l in extra_coefs.split("\n") if l]
    lines += ["", "; the nine points", "[Cal3]"]
    for i in range(9):
        x, y = -40 + 40 * (i % 3), 40 - 40 * (i // 3)
        lines.append("PNT%d=%g %g %g %g" % (i, x, y, x * 1.01, y * 0.99))
    lines += [l for l in extra_cal3.split("\n") if l]
    return ("\n".join(lines) + "\n" + sections).encode()


def grid_section(n, count):
    out = ["[Cal%d]" % n]
    step = 80.0 / (n - 1)
    for i in range(count):
        x, y = -40 + step * (i % n), 40 - step * (i // n)
        out.append("PNT%d=%g %g %g %g" % (i, x, y, x + 0.05, y))
    return "\n".join(out) + "\n"


FILES = {
    "binary_plain.ucf": binary(),
    "binary_grid.ucf": binary(grids=((2, 1), (3, 0)), flags=(0x101, 0, 0x100)),
    "binary_version3.ucf": binary(version=ord("3")),
    "binary_header_only.ucf": binary()[:60],
    "text_nine.txt": text(),
    "text_grid5.txt": text(sections=grid_section(5, 25)),
    "text_lines.txt": text(extra_cal3="grid=1\nLineCount=3\nXT1=0.5\nXR2=1.1"),
    "text_crlf.txt": text(extra_coefs="LEN_XYFLIP=1").replace(b"\n", b"\r\n"),
}

if __name__ == "__main__":
    os.makedirs(OUT, exist_ok=True)
    for name, data in FILES.items():
        with open(os.path.join(OUT, name), "wb") as f:
            f.write(data)

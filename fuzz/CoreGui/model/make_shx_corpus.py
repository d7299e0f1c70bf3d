#!/usr/bin/env python3
"""Writes the hand-made SHX fonts of the fuzz corpus: the three file kinds with a few glyphs
each, arcs, bulges, sub-shapes and skips. Each file starts with two bytes the fuzzer takes as
pixel size and style. Run from this folder: ./make_shx_corpus.py"""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "corpus", "shx_font")


def b(*codes):
    return bytes(c & 0xFF for c in codes)


def glyph(code, name, *codes):
    return code, name.encode() + b"\0" + b(*codes)


GLYPHS = [
    glyph(ord("X"), "X", 8, 20, 21, 2, 8, -20, 0, 1, 8, 20, -21, 2, 8, 4, 0),
    glyph(ord("j"), "j", 8, 0, -7, 2, 8, 4, 7),
    glyph(ord("A"), "A", 10, 5, 0x00, 10, 5, 0x90, 10, 5, 0x12, 2, 8, 12, 0),
    glyph(ord("z"), "z", 12, 10, 0, 127, 13, 5, 5, -60, 5, -5, 30, 0, 0, 2, 8, 4, 0),
    glyph(ord("0"), "0", 11, 20, 200, 0, 10, 0x34, 5, 9, 3, 3, 2, -2, 0, 0, 6, 0x4C),
    glyph(ord("9"), "9", 14, 8, 1, 1, 14, 9, 1, 1, 0, 0, 7, ord("X"), 4, 2, 3, 2, 0x24),
    glyph(ord(" "), "space", 2, 8, 10, 0),
]


def header(text, length):
    h = text.encode() + b"\r\n\x1a"
    return (h + b"\0" * length)[:length]


def shape_font(name):
    info = name.encode() + b"\0" + b(21, 7, 0, 0)
    out = header("AutoCAD-86 shapes 1.0", 28) + struct.pack("<H", len(GLYPHS) + 1)
    out += struct.pack("<HH", 0, len(info))
    for code, data in GLYPHS:
        out += struct.pack("<HH", code, len(data))
    out += info
    for _, data in GLYPHS:
        out += data
    return out


def big_font():
    out = header("AutoCAD-86 bigfont 1.0", 29) + struct.pack("<HHH", 1, 0x81, 0xFE)
    at = len(out) + 8 * len(GLYPHS)
    for code, data in GLYPHS:
        out += struct.pack("<HHI", code, len(data), at)
        at += len(data)
    for _, data in GLYPHS:
        out += data
    return out


def unifont(name):
    out = header("AutoCAD-86 unifont 1.0", 25) + struct.pack("<I", len(GLYPHS) + 1)
    out += struct.pack("<H", len(name) + 7) + name.encode("latin-1") + b"\0" + b(21, 7, 2, 0, 0, 0)
    for code, data in GLYPHS:
        out += struct.pack("<HH", code, len(data)) + data
    return out


def main():
    os.makedirs(OUT, exist_ok=True)
    files = {
        "shapes.shx": b(100, 0) + shape_font("Corpus"),
        "shapes_slanted.shx": b(40, 1) + shape_font("Corpus"),
        "bigfont.shx": b(100, 0) + big_font(),
        "unifont.shx": b(7, 2) + unifont("Uni"),
        "truncated.shx": b(100, 0) + shape_font("Corpus")[:-3],
    }
    for name, data in files.items():
        with open(os.path.join(OUT, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()

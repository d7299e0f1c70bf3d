#!/usr/bin/env python3
"""Draws the cut settings editor's pictures into icons/. Run by hand when one is to change:
    python3 make_images.py
"""
import math
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))


class Canvas:
    def __init__(self, w, h, fill=(0, 0, 0, 0)):
        self.w, self.h = w, h
        self.px = [list(fill) for _ in range(w * h)]

    def put(self, x, y, rgba):
        if 0 <= x < self.w and 0 <= y < self.h:
            self.px[y * self.w + x] = list(rgba)

    def rect(self, x0, y0, x1, y1, rgba):
        for y in range(max(0, y0), min(self.h, y1)):
            for x in range(max(0, x0), min(self.w, x1)):
                self.put(x, y, rgba)

    def line(self, x0, y0, x1, y1, width, rgba):
        steps = int(max(abs(x1 - x0), abs(y1 - y0)) * 2) + 1
        r = width / 2.0
        for i in range(steps + 1):
            t = i / steps
            cx, cy = x0 + (x1 - x0) * t, y0 + (y1 - y0) * t
            for y in range(int(cy - r), int(cy + r) + 1):
                for x in range(int(cx - r), int(cx + r) + 1):
                    if (x + 0.5 - cx) ** 2 + (y + 0.5 - cy) ** 2 <= r * r:
                        self.put(x, y, rgba)

    def arrow(self, x0, y, x1, width, rgba):
        self.line(x0, y, x1, y, width, rgba)
        d = -1 if x1 < x0 else 1
        self.line(x1, y, x1 - d * width * 2.5, y - width * 2.5, width, rgba)
        self.line(x1, y, x1 - d * width * 2.5, y + width * 2.5, width, rgba)

    def save(self, name):
        raw = b"".join(b"\0" + bytes(v for p in self.px[y * self.w:(y + 1) * self.w] for v in p)
                       for y in range(self.h))
        def chunk(kind, data):
            return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xffffffff)
        png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", self.w, self.h, 8, 6, 0, 0, 0))
        png += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
        with open(os.path.join(HERE, "icons", name), "wb") as f:
            f.write(png)


INK = (40, 40, 40, 255)
BLUE = (30, 90, 200, 255)


def main():
    c = Canvas(32, 32)
    c.line(5, 26, 13, 8, 2.5, INK)
    c.line(13, 8, 20, 22, 2.5, INK)
    c.line(20, 22, 27, 6, 2.5, INK)
    c.save("type_cut.png")

    c = Canvas(32, 32)
    for y in range(5, 28, 4):
        c.line(5, y, 27, y, 1.6, INK)
    c.save("type_fill.png")

    c = Canvas(32, 32)
    for k in range(0, 12, 4):
        a, b = 4 + k, 28 - k
        for (x0, y0, x1, y1) in ((a, a, b, a), (b, a, b, b), (b, b, a, b), (a, b, a, a)):
            c.line(x0, y0, x1, y1, 1.6, INK)
    c.save("type_offset_fill.png")

    c = Canvas(32, 32)
    for y in range(4, 28):
        for x in range(4, 28):
            g = int(255 * (x - 4) / 23)
            c.put(x, y, (g, g, g, 255))
    c.save("type_image.png")

    c = Canvas(128, 128)
    c.rect(16, 54, 112, 74, INK)
    c.save("minus-5-128.png")

    # The dither sample: a soft sphere before a left-to-right ramp.
    c = Canvas(384, 138)
    for y in range(138):
        for x in range(384):
            g = 255 * x / 383.0
            d = math.hypot(x - 192, y - 69) / 60.0
            if d < 1.0:
                light = math.hypot(x - 172, y - 49) / 90.0
                g = 255 * max(0.0, min(1.0, 1.0 - light))
            g = int(g)
            c.put(x, y, (g, g, g, 255))
    c.save("DitherPreview.png")

    # Scan patterns, drawn for a horizontal scan; the editor turns them by the scan angle.
    c = Canvas(64, 64)
    for i, y in enumerate(range(12, 56, 10)):
        if i % 2 == 0:
            c.arrow(10, y, 54, 2.5, BLUE)
        else:
            c.arrow(54, y, 10, 2.5, BLUE)
    c.save("bidirectional.png")

    c = Canvas(64, 64)
    for y in range(12, 56, 10):
        c.arrow(10, y, 54, 2.5, BLUE)
    c.save("unidirectional.png")

    c = Canvas(64, 64)
    for k in range(0, 24, 8):
        a, b = 8 + k, 56 - k
        for (x0, y0, x1, y1) in ((a, a, b, a), (b, a, b, b), (b, b, a, b), (a, b, a, a)):
            c.line(x0, y0, x1, y1, 2.5, BLUE)
    c.save("offsetfill.png")


if __name__ == "__main__":
    main()

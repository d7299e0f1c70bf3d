#!/usr/bin/python3
# How the PDF fixtures of this folder were checked against poppler (poppler-utils): renders the
# page with `pdftoppm -r 72 -gray` (one pixel a point, y down from the page's top) and prints
#   box    the inked pixels' box in points, x0 y0 x1 y1 with y up from the page's bottom;
#   rows   with a picture placed at X Y W H points given after the file, the grey level at the
#          centre of each of its COLUMNS x ROWS pixels, top row first;
#   colour with --colour X Y, the red, green and blue of the pixel at X Y points (y up), rendered
#          in colour.
# Usage: poppler_check.py FILE [X Y W H COLUMNS ROWS | --colour X Y]
import subprocess
import sys


def render(name, colour=False):
    # Grey gives a PGM file, one byte a pixel; colour a PPM, three.
    command = ["pdftoppm", "-r", "72"] + ([] if colour else ["-gray"]) + [name]
    pgm = subprocess.run(command, check=True, capture_output=True).stdout
    fields, at = [], 0
    while len(fields) < 4:
        while pgm[at:at + 1].isspace():
            at += 1
        start = at
        while not pgm[at:at + 1].isspace():
            at += 1
        fields.append(pgm[start:at])
    width, height = int(fields[1]), int(fields[2])
    return width, height, pgm[at + 1:]


width, height, pixels = render(sys.argv[1])
inked = [(x, y) for y in range(height) for x in range(width) if pixels[y * width + x] < 250]
if inked:
    xs = [x for x, _ in inked]
    ys = [y for _, y in inked]
    print("box", min(xs), height - 1 - max(ys), max(xs) + 1, height - min(ys))
if len(sys.argv) == 8:
    x, y, w, h, columns, rows = (float(v) for v in sys.argv[2:])
    for r in range(int(rows)):
        py = int(height - (y + h) + (r + 0.5) * h / rows)
        print("row", r, [pixels[py * width + int(x + (c + 0.5) * w / columns)] for c in range(int(columns))])
if len(sys.argv) == 5 and sys.argv[2] == "--colour":
    _, _, colours = render(sys.argv[1], colour=True)
    x, y = int(float(sys.argv[3])), height - 1 - int(float(sys.argv[4]))
    print("colour", list(colours[(y * width + x) * 3:(y * width + x) * 3 + 3]))

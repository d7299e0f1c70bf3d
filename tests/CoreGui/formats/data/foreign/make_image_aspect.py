#!/usr/bin/python3
"""Writes the picture-aspect fixtures around one 4 x 2 grey PNG (no resolution chunk), rows
10 60 110 160 / 210 180 130 80, embedded as Base64. One user unit is one millimetre.

svg-image-align.svg: the nine align values, meet, each twice: in a 20 x 20 box (the 2:1 picture
is drawn 20 x 10, so the y part moves it: YMin top, YMid 5 down, YMax 10 down) on the row at
y 10, and in a 40 x 10 box (drawn 20 x 10: xMin left, xMid 10 right, xMax 20 right) on the row
at y 40. Box i of a row lies at x 10 + 45 i.
svg-image-slice-none.svg: slice and none, and the default:
  at (10, 60) 20 x 20 xMidYMid slice: drawn 40 x 20 from x 0, columns 1-2 shown;
  at (40, 60) 10 x 20 xMaxYMin slice: drawn 40 x 20 from x 10, column 3 shown;
  at (60, 60) 40 x 10 xMinYMax slice: drawn 40 x 20 from y 50, row 1 shown;
  at (110, 60) 10 x 20 none: stretched;
  at (130, 60) 20 x 20 without the attribute: xMidYMid meet, drawn 20 x 10 at y 65.
"""
import base64
import os
import struct
import sys
import zlib

ROWS = [[10, 60, 110, 160], [210, 180, 130, 80]]

def png(rows):
    def chunk(kind, data):
        return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data) & 0xffffffff)
    raw = b''.join(b'\0' + bytes(r) for r in rows)
    ihdr = struct.pack('>IIBBBBB', len(rows[0]), len(rows), 8, 0, 0, 0, 0)  # 8-bit grey
    return b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', ihdr) + chunk(b'IDAT', zlib.compress(raw)) + chunk(b'IEND', b'')

HREF = 'data:image/png;base64,' + base64.b64encode(png(ROWS)).decode()
HEAD = '<svg xmlns="http://www.w3.org/2000/svg" width="%dmm" height="%dmm" viewBox="0 0 %d %d">'

def image(x, y, w, h, aspect):
    attribute = ' preserveAspectRatio="%s"' % aspect if aspect else ''
    return '  <image x="%g" y="%g" width="%g" height="%g"%s href="%s"/>' % (x, y, w, h, attribute, HREF)

ALIGNS = ['x%sY%s' % (a, b) for b in ('Min', 'Mid', 'Max') for a in ('Min', 'Mid', 'Max')]

here = os.path.dirname(os.path.abspath(sys.argv[0]))
lines = [HEAD % (420, 60, 420, 60)]
lines += [image(10 + 45 * i, 10, 20, 20, a) for i, a in enumerate(ALIGNS)]
lines += [image(10 + 45 * i, 40, 40, 10, a) for i, a in enumerate(ALIGNS)]
with open(os.path.join(here, 'svg-image-align.svg'), 'w') as f:
    f.write('\n'.join(lines + ['</svg>']) + '\n')
lines = [HEAD % (160, 90, 160, 90),
         image(10, 60, 20, 20, 'xMidYMid slice'),
         image(40, 60, 10, 20, 'xMaxYMin slice'),
         image(60, 60, 40, 10, 'xMinYMax slice'),
         image(110, 60, 10, 20, 'none'),
         image(130, 60, 20, 20, None)]
with open(os.path.join(here, 'svg-image-slice-none.svg'), 'w') as f:
    f.write('\n'.join(lines + ['</svg>']) + '\n')

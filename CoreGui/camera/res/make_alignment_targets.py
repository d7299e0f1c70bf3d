#!/usr/bin/env python3
"""Draws the overhead camera alignment target: the project file alignmenttargets.ztrl and its
picture alignment-targets.png (through an SVG and rsvg-convert).

Geometry in mm, y up, origin at the target's centre:
  - rings of radius 5.5 and 10.5 at the centre (line layer 1);
  - four marks 180 mm apart, "1" (-90, 90), "2" (90, 90), "3" (90, -90), "4" (-90, -90), each two
    filled quarter discs of radius 7.5 in the quadrants x > 0, y > 0 and x < 0, y < 0 (fill layer 0),
    a ring of radius 10.5 and a cross of two 21 mm lines through its centre (layer 1), and its
    numeral, 18 mm high, 20 mm from its centre towards the vertical centre line (layer 1).
Run: python3 make_alignment_targets.py  (writes beside itself)
"""
import math
import os
import subprocess

HERE = os.path.dirname(os.path.abspath(__file__))
MARKS = [("1", -90.0, 90.0), ("2", 90.0, 90.0), ("3", 90.0, -90.0), ("4", -90.0, -90.0)]
DISC_R = 7.5
RING_R = 10.5
CROSS = 10.5
DIGIT_H = 18.0
DIGIT_W = 10.0
DIGIT_OFFSET = 20.0

# Numerals as strokes on a 0..1 x 0..1 box (y up), each a list of polylines.
DIGITS = {
    "1": [[(0.5, 0.0), (0.5, 1.0), (0.25, 0.8)], [(0.25, 0.0), (0.75, 0.0)]],
    "2": [[(0.0, 1.0), (1.0, 1.0), (1.0, 0.5), (0.0, 0.5), (0.0, 0.0), (1.0, 0.0)]],
    "3": [[(0.0, 1.0), (1.0, 1.0), (1.0, 0.0), (0.0, 0.0)], [(0.2, 0.5), (1.0, 0.5)]],
    "4": [[(0.0, 1.0), (0.0, 0.5), (1.0, 0.5)], [(0.75, 1.0), (0.75, 0.0)]],
}


def num(v):
    text = "%.4f" % v
    text = text.rstrip("0").rstrip(".")
    return "0" if text in ("-0", "") else text


def quarter_disc(sx, sy, segments=12):
    """A closed outline: the centre, then the arc of the quadrant (sx, sy)."""
    pts = [(0.0, 0.0)]
    for i in range(segments + 1):
        a = math.pi / 2 * i / segments
        pts.append((sx * DISC_R * math.cos(a), sy * DISC_R * math.sin(a)))
    return pts


def digit_strokes(char, cx, cy):
    strokes = []
    for line in DIGITS[char]:
        strokes.append([(cx + (x - 0.5) * DIGIT_W, cy + (y - 0.5) * DIGIT_H) for x, y in line])
    return strokes


def path_xml(polylines, closed, layer, indent):
    verts = []
    prims = []
    for line in polylines:
        start = len(verts)
        verts.extend(line)
        for i in range(len(line) - 1):
            prims.append("L%d %d" % (start + i, start + i + 1))
        if closed:
            prims.append("L%d %d" % (start + len(line) - 1, start))
    vtext = "".join("V%s %s" % (num(x), num(y)) for x, y in verts)
    return (
        '%s<Shape Type="Path" CutIndex="%d"><XForm>1 0 0 1 0 0</XForm>'
        "<VertList>%s</VertList><PrimList>%s</PrimList></Shape>\n" % (indent, layer, vtext, "".join(prims))
    )


def ring_xml(r, layer, indent):
    return '%s<Shape Type="Ellipse" CutIndex="%d" Rx="%s" Ry="%s"><XForm>1 0 0 1 0 0</XForm></Shape>\n' % (
        indent, layer, num(r), num(r))


def project_xml():
    out = ['<?xml version="1.0" encoding="UTF-8"?>\n',
           '<ZentrelProject AppVersion="1.0.0" FormatVersion="1" MaterialHeight="0">\n',
           '    <CutSetting type="Scan"><index Value="0"/><name Value="C00"/><interval Value="0.2"/>'
           '<bidir Value="1"/><overscan Value="1"/><overscanPercent Value="5"/></CutSetting>\n',
           '    <CutSetting type="Cut"><index Value="1"/><name Value="C01"/></CutSetting>\n',
           '    <Shape Type="Group"><XForm>1 0 0 1 0 0</XForm><Children>\n']
    inner = "            "
    out.append(ring_xml(5.5, 1, "        "))
    out.append(ring_xml(10.5, 1, "        "))
    for char, mx, my in MARKS:
        out.append('        <Shape Type="Group"><XForm>1 0 0 1 %s %s</XForm><Children>\n' % (num(mx), num(my)))
        out.append(path_xml([quarter_disc(1, 1)], True, 0, inner))
        out.append(path_xml([quarter_disc(-1, -1)], True, 0, inner))
        out.append(ring_xml(RING_R, 1, inner))
        out.append(path_xml([[(-CROSS, 0.0), (CROSS, 0.0)], [(0.0, -CROSS), (0.0, CROSS)]], False, 1, inner))
        towards_centre = DIGIT_OFFSET if mx < 0 else -DIGIT_OFFSET
        out.append(path_xml(digit_strokes(char, towards_centre, 0.0), False, 1, inner))
        out.append("        </Children></Shape>\n")
    out.append("    </Children></Shape>\n</ZentrelProject>\n")
    return "".join(out)


def svg():
    size = 240.0
    def p(x, y):
        return "%s,%s" % (num(x + size / 2), num(size / 2 - y))
    parts = ['<svg xmlns="http://www.w3.org/2000/svg" width="480" height="480" viewBox="0 0 %s %s">' % (num(size), num(size)),
             '<rect width="100%" height="100%" fill="white"/>',
             '<g stroke="black" stroke-width="0.8" fill="none">']
    for r in (5.5, 10.5):
        parts.append('<circle cx="%s" cy="%s" r="%s"/>' % (num(size / 2), num(size / 2), num(r)))
    for char, mx, my in MARKS:
        for sx, sy in ((1, 1), (-1, -1)):
            pts = " ".join(p(mx + x, my + y) for x, y in quarter_disc(sx, sy))
            parts.append('<polygon points="%s" fill="black"/>' % pts)
        parts.append('<circle cx="%s" cy="%s" r="%s"/>' % (num(mx + size / 2), num(size / 2 - my), num(RING_R)))
        parts.append('<polyline points="%s %s"/>' % (p(mx - CROSS, my), p(mx + CROSS, my)))
        parts.append('<polyline points="%s %s"/>' % (p(mx, my - CROSS), p(mx, my + CROSS)))
        towards_centre = DIGIT_OFFSET if mx < 0 else -DIGIT_OFFSET
        for line in digit_strokes(char, mx + towards_centre, my):
            parts.append('<polyline points="%s" stroke-width="1.6"/>' % " ".join(p(x, y) for x, y in line))
    parts.append("</g></svg>\n")
    return "\n".join(parts)


def main():
    with open(os.path.join(HERE, "alignmenttargets.ztrl"), "w", encoding="utf-8") as f:
        f.write(project_xml())
    svg_path = os.path.join(HERE, "alignment-targets.svg")
    with open(svg_path, "w", encoding="utf-8") as f:
        f.write(svg())
    subprocess.run(["rsvg-convert", "-o", os.path.join(HERE, "alignment-targets.png"), svg_path], check=True)
    os.remove(svg_path)


if __name__ == "__main__":
    main()

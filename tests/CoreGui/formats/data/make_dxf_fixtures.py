#!/usr/bin/python3
"""Writes DXF drawings with ezdxf into the folder given and prints what each holds, in
millimetres, for the import test to compare with:

    file NAME
    preference U     the "DXFUnits" preference to import with (files without $INSUNITS)
    count N          leaf shapes the import must give
    vertex X Y       a path vertex
    circle X Y R     a circle's centre and radius
    near X Y         a point on some outline
    text X Y STRING  a TEXT at its insertion point
    mtext X Y STRING an MTEXT whose box has its top left corner there
    bounds X0 Y0 X1 Y1  the extents of every shape but texts, by ezdxf.bbox

Exits with 77 when ezdxf is not installed (the test then skips).
"""
import math
import os
import sys

try:
    import ezdxf
    import ezdxf.bbox
except ImportError:
    sys.exit(77)

FACTORS = {1: 25.4, 4: 1.0, 6: 1000.0}
EXTMIN = (-10.0, -20.0)


def mm(factor, x, y):
    return factor * (x - EXTMIN[0]), factor * (y - EXTMIN[1])


def bulge_points(p0, p1, b):
    """The arc's middle point of a bulged segment."""
    (x0, y0), (x1, y1) = p0, p1
    mx, my = (x0 + x1) / 2, (y0 + y1) / 2
    dx, dy = x1 - x0, y1 - y0
    h = math.hypot(dx, dy) / 2
    s = b * h  # signed sagitta, positive to the right of p0 -> p1 when walking counter-clockwise
    nx, ny = dy / (2 * h), -dx / (2 * h)
    return mx + nx * s, my + ny * s


def write(folder, name, version, units):
    f = FACTORS[units]
    doc = ezdxf.new(version)
    doc.header['$INSUNITS'] = units
    msp = doc.modelspace()
    # Saving copies the model space's extents into the header.
    msp.dxf.extmin = (EXTMIN[0], EXTMIN[1], 0)
    msp.dxf.extmax = (500, 500, 0)
    out = ['file ' + name]
    count = 0

    def p(kind, x, y, rest=''):
        X, Y = mm(f, x, y)
        out.append('%s %.9g %.9g%s' % (kind, X, Y, rest))

    msp.add_line((1, 2), (11, 7))
    p('vertex', 1, 2)
    p('vertex', 11, 7)
    count += 1
    msp.add_circle((20, 5), 3)
    p('circle', 20, 5, ' %.9g' % (3 * f))
    count += 1
    msp.add_arc((40, 5), 4, 30, 200)
    for a in (30, 200, 115):
        p('vertex' if a != 115 else 'near', 40 + 4 * math.cos(math.radians(a)), 5 + 4 * math.sin(math.radians(a)))
    count += 1

    pts = [(0, 20, 0.5), (10, 20, 0), (10, 30, -1), (0, 30, 0)]
    if version == 'R12':
        pl = msp.add_polyline2d([(x, y) for x, y, _ in pts], close=True)
        for v, (_, _, b) in zip(pl.vertices, pts):
            v.dxf.bulge = b
    else:
        msp.add_lwpolyline(pts, format='xyb', close=True)
    for i, (x, y, b) in enumerate(pts):
        p('vertex', x, y)
        if b:
            nx, ny = pts[(i + 1) % len(pts)][:2]
            mx, my = bulge_points((x, y), (nx, ny), b)
            p('near', mx, my)
    count += 1

    inner = doc.blocks.new('INNER', base_point=(1, 1))
    inner.add_circle((2, 1), 0.5)
    outer = doc.blocks.new('OUTER')
    outer.add_line((0, 0), (4, 0))
    outer.add_blockref('INNER', (5, 0), dxfattribs={'rotation': 90})
    ref = msp.add_blockref('OUTER', (60, 40), dxfattribs={'rotation': 30, 'xscale': 2, 'yscale': 2})

    def expand(insert):
        n = 0
        for e in insert.virtual_entities():
            if e.dxftype() == 'INSERT':
                n += expand(e)
            elif e.dxftype() == 'LINE':
                p('vertex', e.dxf.start.x, e.dxf.start.y)
                p('vertex', e.dxf.end.x, e.dxf.end.y)
                n += 1
            elif e.dxftype() == 'CIRCLE':
                p('circle', e.dxf.center.x, e.dxf.center.y, ' %.9g' % (e.dxf.radius * f))
                n += 1
        return n

    count += expand(ref)

    msp.add_text('Hello DXF', dxfattribs={'height': 2.5, 'insert': (5, 60)})
    p('text', 5, 60, ' Hello DXF')
    count += 1

    if version != 'R12':
        control = [(70, 0), (72, 6), (76, 6), (78, 0), (82, -4), (86, 2)]
        spline = msp.add_open_spline(control, degree=3)
        for q in spline.construction_tool().approximate(12):
            p('near', q.x, q.y)
        p('vertex', *control[0])
        p('vertex', *control[-1])
        count += 1
        rational = msp.add_rational_spline([(90, 0), (90, 10), (80, 10)], [1, math.sqrt(0.5), 1], degree=2)
        for q in rational.construction_tool().approximate(8):
            p('near', q.x, q.y)
        count += 1
        msp.add_mtext('Two\\Plines', dxfattribs={'insert': (0, 80), 'char_height': 4, 'width': 50,
                                                 'attachment_point': 1, 'flow_direction': 1})
        p('mtext', 0, 80, ' Two\\nlines')
        count += 1

    out.insert(1, 'count %d' % count)
    if version == 'R12':
        # R12 has no $INSUNITS: the "DXFUnits" preference gives the unit.
        out.insert(1, 'preference %d' % {1: 4, 4: 0}[units])
    doc.saveas(os.path.join(folder, name))
    print('\n'.join(out))


def write_model(folder, name):
    """Model space beside a sheet: a paper-space title block far away stays out; a multiple
    insert gives every copy; an MTEXT without a width is read."""
    doc = ezdxf.new('R2018')
    doc.header['$INSUNITS'] = 4
    msp = doc.modelspace()
    hole = doc.blocks.new('HOLE')
    hole.add_circle((0, 0), 1.5)
    out = ['file ' + name]
    count = 0
    ref = msp.add_blockref('HOLE', (20, 30), dxfattribs={'rotation': 30})
    ref.grid(size=(4, 3), spacing=(5, 10))
    for copy in ref.multi_insert():
        for e in copy.virtual_entities():
            out.append('circle %.9g %.9g %.9g' % (e.dxf.center.x, e.dxf.center.y, e.dxf.radius))
            count += 1
    msp.add_line((0, 0), (60, 5))
    out.append('vertex 60 5')
    count += 1
    msp.add_mtext('No width', dxfattribs={'insert': (0, 80), 'char_height': 4, 'attachment_point': 1})
    out.append('mtext 0 80 No width')
    count += 1
    sheet = doc.layout()
    sheet.add_line((174000, 0), (174100, 50))
    sheet.add_circle((-500, 0), 3)
    box = ezdxf.bbox.extents([e for e in msp if e.dxftype() != 'MTEXT'])
    out.append('bounds %.9g %.9g %.9g %.9g' % (box.extmin.x, box.extmin.y, box.extmax.x, box.extmax.y))
    out.insert(1, 'count %d' % count)
    doc.saveas(os.path.join(folder, name))
    print('\n'.join(out))


def main():
    folder = sys.argv[1]
    write(folder, 'r12_inches.dxf', 'R12', 1)
    write(folder, 'r12_mm.dxf', 'R12', 4)
    write(folder, 'r2018_mm.dxf', 'R2018', 4)
    write(folder, 'r2018_metres.dxf', 'R2018', 6)
    write_model(folder, 'r2018_model_and_copies.dxf')


if __name__ == '__main__':
    main()

#!/usr/bin/python3
"""Prints what ezdxf makes of each SPLINE: what its audit removed, the knot and control point
counts, and for a spline it can draw the box of its flattening and its points at a quarter, a half
and three quarters of its parameter range, or why it refuses: python3 ezdxf_splines.py FILE..."""
import sys
from ezdxf import recover
for f in sys.argv[1:]:
    doc, auditor = recover.readfile(f)
    print(f, "errors", len(auditor.errors), "fixes", len(auditor.fixes))
    for fix in auditor.fixes:
        print("  fixed:", fix.message)
    for e in doc.modelspace().query("SPLINE"):
        print(e.dxf.handle, "knots", len(e.knots), "control points", len(e.control_points),
              "weights", len(e.weights))
        try:
            curve = e.construction_tool()
        except ValueError as refusal:
            print("  refused:", refusal)
            continue
        pts = list(curve.flattening(0.0001))
        print("  box", min(p.x for p in pts), min(p.y for p in pts), max(p.x for p in pts), max(p.y for p in pts))
        for t in (0.25, 0.5, 0.75):
            p = curve.point(t * curve.max_t)
            print("  at", t, round(p.x, 4), round(p.y, 4))

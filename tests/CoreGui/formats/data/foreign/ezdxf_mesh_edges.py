#!/usr/bin/python3
"""Prints the edges ezdxf draws of each polygon mesh (the edges of its virtual 3DFACEs, in x and y,
each once), and the extents: python3 ezdxf_mesh_edges.py FILE..."""
import sys
from ezdxf import recover, bbox
for f in sys.argv[1:]:
    doc, auditor = recover.readfile(f)
    print(f, "errors", len(auditor.errors), "fixes", len(auditor.fixes))
    for e in doc.modelspace():
        print(e.dxftype(), e.get_mode(), "M", e.dxf.m_count, "N", e.dxf.n_count, "closedM", e.is_m_closed, "closedN", e.is_n_closed)
        edges = set(); faces = 0
        for face in e.virtual_entities():
            faces += 1
            pts = [face.dxf.vtx0, face.dxf.vtx1, face.dxf.vtx2, face.dxf.vtx3]
            for k in range(4):
                a, b = pts[k], pts[(k+1) % 4]
                edges.add(tuple(sorted([(round(a.x,4), round(a.y,4)), (round(b.x,4), round(b.y,4))])))
        print(faces, "faces", len(edges), "edges")
        for ed in sorted(edges): print("  ", ed)
    print("extents", bbox.extents(doc.modelspace()))

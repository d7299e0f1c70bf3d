#!/usr/bin/env python3
"""Loads a DXF written by the export with ezdxf (an independent DXF library), runs its audit
and prints one line per entity: its type and layer. Exit 77 when ezdxf is missing, 1 when
the audit finds an error or has to fix anything."""
import sys

try:
    import ezdxf
except ImportError:
    sys.exit(77)

doc = ezdxf.readfile(sys.argv[1])
auditor = doc.audit()
if auditor.has_errors or auditor.has_fixes:
    for e in auditor.errors + auditor.fixes:
        print("audit", e.message, file=sys.stderr)
    sys.exit(1)
for e in doc.modelspace():
    print(e.dxftype(), e.dxf.layer)

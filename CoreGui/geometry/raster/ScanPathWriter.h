#pragma once

#include "PathShape.h"

// Appends the vertices and line primitives of scan output to a path; a vertex carries its
// power factor in both control points, as (power, 0).
class ScanPathWriter
{
public:
    explicit ScanPathWriter(PathShape *path)
        : m_verts(path->verts.edit()), m_prims(path->prims.edit())
    {
    }

    int vertex(Point2 p, float power, quint8 flags)
    {
        m_verts.append(PathVertex(p, Point2(power, 0.0f), Point2(power, 0.0f), flags));
        return m_verts.size() - 1;
    }
    void line(int from, int to) { m_prims.append({PathPrim::Line, from, to}); }
    int lastVertex() const { return m_verts.size() - 1; }

private:
    QVector<PathVertex> &m_verts;
    QVector<PathPrim> &m_prims;
};

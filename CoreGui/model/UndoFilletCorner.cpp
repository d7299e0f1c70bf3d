/*
 * Replaces a corner vertex by a chain of cubic segments and puts the saved vertex and its two
 * primitives back on undo. Invalid input clears the path pointer, which turns both undo and redo
 * into no-ops.
 */
#include "UndoFilletCorner.h"

#include "LaserEvent.h"
#include "PathShape.h"

namespace {

const Point2 unusedHandle(1.0f, 0.0f);

} // namespace

UndoFilletCorner::UndoFilletCorner(PathShape *path, int primitiveIndex,
                                   const QVector<Point2> &points)
    : m_a(primitiveIndex), m_segments(points.size() / 4), m_path(path), m_points(points)
{
    if (!path || primitiveIndex < 0 || primitiveIndex >= path->prims.size() || m_segments < 1) {
        m_path = nullptr;
        return;
    }
    // Wraps round: with 4 primitives, the one after index 3 is index 0.
    m_b = (m_a + 1) % path->prims.size();
    m_primA = path->prims.at(m_a);
    m_primB = path->prims.at(m_b);
    m_corner = m_primA.end;
    if (m_corner < 0 || m_corner >= path->verts.size()) {
        m_path = nullptr;
        return;
    }
    m_cornerVertex = path->verts.at(m_corner);
    redo();
}

QString UndoFilletCorner::name() const
{
    return QStringLiteral("Radius corner");
}

void UndoFilletCorner::redo()
{
    if (!m_path)
        return;
    const int c = m_corner;
    const int n = m_segments;
    m_path->renumberVertices(c, n, false);
    QVector<PathPrim> &p = m_path->prims.edit();
    // Both neighbours are set before the loop inserts anything, because the insertions move the
    // second one, and the first as well when the second has index 0.
    p[m_a].end = c;
    p[m_b].start = c + n;
    QVector<PathVertex> &v = m_path->verts.edit();
    int m = c;
    int t = m_b;
    // With corner 2 and 2 segments, vertex 2 becomes the arc's start, 3 and 4 are inserted, and
    // the cubics run 2-3 and 3-4. Later segments start at the previous end, so their own first
    // point is not read.
    for (int s = 0; s < n; ++s) {
        if (s == 0) {
            v[c] = PathVertex(m_points.at(0), unusedHandle, unusedHandle, 0);
            m = c + 1;
        }
        v[m - 1].cp1 = m_points.at(4 * s + 1);
        if (s > 0)
            v[m - 1].smooth = 1;
        v.insert(m, PathVertex(m_points.at(4 * s + 3), unusedHandle, m_points.at(4 * s + 2), 0));
        p.insert(t, PathPrim{PathPrim::Cubic, m - 1, m});
        ++m;
        ++t;
    }
    m_path->updateBounds();
    m_path->notifyFullChange();
    SendLaserEvent(LE_ShapesModified);
}

void UndoFilletCorner::undo()
{
    if (!m_path)
        return;
    const int c = m_corner;
    const int n = m_segments;
    QVector<PathPrim> &p = m_path->prims.edit();
    p.remove(m_b, n);
    QVector<PathVertex> &v = m_path->verts.edit();
    // The arc's last vertex slides into the corner's index and is then overwritten by the saved
    // one.
    v.remove(c, n);
    v[c] = m_cornerVertex;
    m_path->renumberVertices(c, -n, false);
    QVector<PathPrim> &q = m_path->prims.edit();
    q[m_a] = m_primA;
    q[m_b] = m_primB;
    m_path->updateBounds();
    m_path->notifyFullChange();
    SendLaserEvent(LE_ShapesModified);
}

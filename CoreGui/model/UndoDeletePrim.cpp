/*
 * Deletes one segment of a path and renumbers what is left. If the segments run through the
 * vertices in plain order, the path counts as canonical, and undo reverses the recorded rotations
 * and vertex removal. Otherwise redo merges duplicate vertices, and undo restores full copies
 * taken before the first redo. A null path or an index out of range clears m_path, which makes
 * both do nothing.
 */
#include "UndoDeletePrim.h"

#include "LaserEvent.h"
#include "PathShape.h"

UndoDeletePrim::UndoDeletePrim(PathShape *path, int primitiveIndex, int startVertex)
    : m_path(path), m_prim(primitiveIndex), m_startVertex(startVertex)
{
    if (!path || primitiveIndex < 0 || primitiveIndex >= path->prims.size()) {
        m_path = nullptr;
        return;
    }
    m_wasClosed = path->isClosed();
    m_deleted = path->prims.at(primitiveIndex);
    const int n = path->verts.size();
    const int count = path->prims.size();
    if (m_wasClosed) {
        for (int i = 0; i < count && m_canonical; ++i) {
            const PathPrim &p = path->prims.at(i);
            m_canonical = n > 0 && p.start == i && p.end == (i + 1) % n;
        }
        // Turns the vertices so that the new open path starts at 0. With four vertices and segment
        // 1 to 2 deleted, the rest runs 2-3, 3-0, 0-1; a rotation by -2 makes it 0-1, 1-2, 2-3.
        if (m_canonical)
            m_vertexRotation = -m_deleted.end;
    } else {
        for (int i = 0; i < count && m_canonical; ++i) {
            const PathPrim &p = path->prims.at(i);
            m_canonical = p.start == i && p.end == i + 1;
        }
        if (m_canonical) {
            // An end vertex that no other segment uses goes with the segment: the start of the
            // first segment or the end of the last. An inner segment leaves both in use, so no
            // vertex is dropped.
            bool startUsed = false;
            bool endUsed = false;
            for (int i = 0; i < count; ++i) {
                if (i == primitiveIndex)
                    continue;
                const PathPrim &p = path->prims.at(i);
                startUsed |= p.start == m_deleted.start || p.end == m_deleted.start;
                endUsed |= p.start == m_deleted.end || p.end == m_deleted.end;
            }
            if (!startUsed)
                m_removedVertex = m_deleted.start;
            else if (!endUsed)
                m_removedVertex = m_deleted.end;
        }
    }
    if (!m_canonical) {
        m_primSnapshot = path->prims.items();
        m_vertSnapshot = path->verts.items();
    }
    redo();
}

QString UndoDeletePrim::name() const
{
    return QStringLiteral("Delete Line");
}

void UndoDeletePrim::rotateVertices(int r)
{
    const int n = m_path->verts.size();
    if (r == 0 || n == 0)
        return;
    const QVector<PathVertex> old = m_path->verts.items();
    QVector<PathVertex> moved(n);
    // The remainder of a negative number is negative in C++, hence the added n: for i = 1, r = -2
    // and n = 4, -1 becomes 3.
    for (int i = 0; i < n; ++i)
        moved[((i + r) % n + n) % n] = old.at(i);
    m_path->verts = moved;
    QVector<PathPrim> &p = m_path->prims.edit();
    for (PathPrim &x : p) {
        x.start = ((x.start + r) % n + n) % n;
        x.end = ((x.end + r) % n + n) % n;
    }
}

void UndoDeletePrim::redo()
{
    if (!m_path)
        return;
    m_path->prims.edit().remove(m_prim);
    const int count = m_path->prims.size();
    m_primRotation = 0;
    // The segment after the gap becomes the first; at either end of the list nothing needs
    // turning. The stored value is where the old first segment then sits: with three left and
    // m_prim 1, that is 2.
    if (m_prim != 0 && m_prim != count) {
        m_path->setStartPrimitive(m_prim);
        m_primRotation = count - m_prim;
    }
    if (m_removedVertex >= 0) {
        m_vertex = m_path->verts.at(m_removedVertex);
        m_path->verts.edit().remove(m_removedVertex);
        m_path->renumberVertices(m_removedVertex, -1, false);
        m_path->notifyFullChange();
    }
    if (m_canonical)
        rotateVertices(m_vertexRotation);
    else
        m_path->mergeDuplicateVertices();
    m_path->startV = -1;
    m_path->markModified();
    if (m_removedVertex >= 0)
        SendLaserEvent(LE_SelectionGeometryChanged);
    SendLaserEvent(LE_ShapesModified);
}

void UndoDeletePrim::undo()
{
    if (!m_path)
        return;
    if (m_canonical) {
        if (m_removedVertex >= 0) {
            m_path->renumberVertices(m_removedVertex, +1, true);
            m_path->verts.edit().insert(m_removedVertex, m_vertex);
            m_path->notifyFullChange();
        }
        if (m_primRotation != 0)
            m_path->setStartPrimitive(m_primRotation);
        if (m_vertexRotation != 0)
            rotateVertices(-m_vertexRotation);
        // Goes in last, because m_prim and the vertex numbers in m_deleted belong to the original
        // order, which the steps above have just restored.
        m_path->prims.edit().insert(m_prim, m_deleted);
    } else {
        m_path->prims = m_primSnapshot;
        m_path->verts = m_vertSnapshot;
    }
    // This is the value handed to the constructor, not one read from the path, which redo sets to
    // -1.
    m_path->startV = m_startVertex;
    m_path->markModified();
    if (m_removedVertex >= 0)
        SendLaserEvent(LE_SelectionGeometryChanged);
    SendLaserEvent(LE_ShapesModified);
}

/*
 * Cuts a path open at one vertex by duplicating that vertex, so that a primitive ending there gets
 * a vertex of its own. The constructor checks the arguments and picks one of two ways: a plain
 * ring is rotated and can be rotated back, while other paths are kept as snapshots for undo. A
 * refused path or index leaves the pointer null, and redo and undo then do nothing.
 */
#include "UndoBreakPath.h"

#include "LaserEvent.h"
#include "PathShape.h"

UndoBreakPath::UndoBreakPath(PathShape *path, int vertexIndex)
    : m_path(path), m_vertex(vertexIndex)
{
    if (!path || vertexIndex < 0 || vertexIndex >= path->verts.size() || path->prims.isEmpty()) {
        m_path = nullptr;
        return;
    }
    const int count = path->prims.size();
    // A rotation needs one vertex per primitive as well.
    m_canonical = path->verts.size() == count;
    for (int i = 0; i < count && m_canonical; ++i) {
        const PathPrim &p = path->prims.at(i);
        // Plain ring: primitive i runs from vertex i to i + 1 and the last one returns to 0.
        m_canonical = p.start == i && p.end == (i + 1) % count;
    }
    if (!m_canonical) {
        m_vertSnapshot = path->verts.items();
        m_primSnapshot = path->prims.items();
    }
    redo();
}

QString UndoBreakPath::name() const
{
    return QStringLiteral("Break path");
}

void UndoBreakPath::redo()
{
    if (!m_path)
        return;
    const int k = m_vertex;
    const QVector<PathVertex> v = m_path->verts.items();
    const QVector<PathPrim> p = m_path->prims.items();
    const int nv = v.size();
    const int np = p.size();
    QVector<PathVertex> verts;
    QVector<PathPrim> prims;
    if (m_canonical) {
        // With 4 vertices and k = 1 the order becomes 1, 2, 3, 0 plus a copy of 1, and the
        // primitives run 0-1, 1-2, 2-3, 3-4.
        for (int i = 0; i < nv; ++i)
            verts.append(v.at((i + k) % nv));
        verts.append(v.at(k));
        for (int i = 0; i < np; ++i)
            prims.append(PathPrim{p.at((i + k) % np).kind, i, i + 1});
    } else {
        QVector<PathPrim> cut = p;
        QVector<PathVertex> all = v;
        // Only the first primitive touching k moves to the copy at index nv; moving the others too
        // would join them there again.
        for (PathPrim &x : cut) {
            if (x.start == k) {
                x.start = nv;
                all.append(v.at(k));
                break;
            }
            if (x.end == k) {
                x.end = nv;
                all.append(v.at(k));
                break;
            }
        }
        // Vertices renumbered by first use; unused ones go.
        QVector<int> newIndex(all.size(), -1);
        auto take = [&](int old) {
            if (newIndex[old] < 0) {
                newIndex[old] = verts.size();
                verts.append(all.at(old));
            }
            return newIndex[old];
        };
        for (PathPrim &x : cut) {
            x.start = take(x.start);
            x.end = take(x.end);
        }
        prims = cut;
    }
    m_path->verts = verts;
    m_path->prims = prims;
    m_path->markModified();
    SendLaserEvent(LE_ShapesModified);
}

void UndoBreakPath::undo()
{
    if (!m_path)
        return;
    if (m_canonical) {
        QVector<PathVertex> v = m_path->verts.items();
        // Dropping the copy of vertex k leaves the ring, which is then turned forward by k: with 4
        // vertices and k = 1, slot 0 goes back to 1 and slot 3 to 0.
        v.removeLast();
        const int nv = v.size();
        const int np = m_path->prims.size();
        const int k = m_vertex;
        QVector<PathVertex> verts(nv);
        for (int i = 0; i < nv; ++i)
            verts[(i + k) % nv] = v.at(i);
        QVector<PathPrim> prims(np);
        for (int j = 0; j < np; ++j) {
            const int at = (j + k) % np;
            prims[at] = PathPrim{m_path->prims.at(j).kind, at, (j + k + 1) % np};
        }
        m_path->verts = verts;
        m_path->prims = prims;
    } else {
        m_path->verts = m_vertSnapshot;
        m_path->prims = m_primSnapshot;
    }
    m_path->markModified();
    SendLaserEvent(LE_ShapesModified);
}

/*
 * Splits one line or cubic of a path at parameter t by inserting a vertex and a second primitive.
 * The constructor checks the index and saves the primitive with its two end vertices, and redo
 * builds the split from those copies. Undo takes the insertions out and writes the copies back.
 */
#include "UndoSplitPrimitive.h"

#include "CubicBezier.h"
#include "LaserEvent.h"
#include "PathShape.h"

UndoSplitPrimitive::UndoSplitPrimitive(PathShape *path, int primitiveIndex, float t)
    : m_path(path), m_prim(primitiveIndex), m_t(t)
{
    if (!path || primitiveIndex < 0 || primitiveIndex >= path->prims.size()
        || !path->primIsValid(path->prims.at(primitiveIndex))) {
        // A null path makes both redo and undo do nothing.
        m_path = nullptr;
        return;
    }
    m_saved = path->prims.at(primitiveIndex);
    m_start = path->verts.at(m_saved.start);
    m_end = path->verts.at(m_saved.end);
    redo();
}

QString UndoSplitPrimitive::name() const
{
    return QStringLiteral("Insert shape vertex");
}

void UndoSplitPrimitive::redo()
{
    if (!m_path || (m_saved.kind != PathPrim::Line && m_saved.kind != PathPrim::Cubic))
        return;
    PathVertex inserted;
    if (m_saved.kind == PathPrim::Line) {
        inserted = m_start;
        inserted.pos = Lerp(m_start.pos, m_end.pos, m_t);
    } else {
        // Of the seven resulting points, q[3] is the split point, q[2] and q[4] are its handles,
        // and q[1] and q[5] are the shortened handles of the old ends.
        const auto q = SplitCubicBezier(
                CubicBezier(m_start.pos, m_start.cp1, m_end.cp2, m_end.pos), m_t);
        QVector<PathVertex> &v = m_path->verts.edit();
        // The ends' handles change before the insertion moves their indices.
        v[m_saved.start].cp1 = q[1];
        v[m_saved.end].cp2 = q[5];
        inserted = PathVertex(q[3], q[4], q[2], 1);
    }
    // The new vertex takes the index of the old end, which moves up by one. A primitive from 2 to
    // 3 becomes 2 to 3 and 3 to 4, where 3 is the inserted vertex.
    m_newVertex = m_saved.end;
    m_path->verts.edit().insert(m_newVertex, inserted);
    m_path->renumberVertices(m_newVertex, +1, true);
    QVector<PathPrim> &p = m_path->prims.edit();
    p.insert(m_prim + 1, PathPrim{m_saved.kind, m_newVertex, m_saved.end + 1});
    p[m_prim].end = m_newVertex;
    m_path->notifyFullChange();
    SendLaserEvent(LE_ShapesModified);
}

void UndoSplitPrimitive::undo()
{
    if (!m_path || m_newVertex < 0)
        return;
    m_path->renumberVertices(m_newVertex, -1, false);
    m_path->verts.edit().remove(m_newVertex);
    QVector<PathPrim> &p = m_path->prims.edit();
    p.remove(m_prim + 1);
    // The saved primitive and vertices use the old numbering, so they fit only after the inserted
    // vertex is gone.
    p[m_prim] = m_saved;
    QVector<PathVertex> &v = m_path->verts.edit();
    v[m_saved.start] = m_start;
    v[m_saved.end] = m_end;
    m_path->notifyFullChange();
    SendLaserEvent(LE_ShapesModified);
}

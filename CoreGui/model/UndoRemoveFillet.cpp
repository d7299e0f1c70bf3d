/*
 * Replaces what lies between two prims of a path by the corner where their lines meet. The
 * constructor computes the result once and keeps the vertex and prim lists from before and after;
 * undo and redo just put one pair of lists back through apply.
 */
#include "UndoRemoveFillet.h"

#include "LaserEvent.h"
#include "LineHelpers.h"
#include "PathShape.h"

#include <QPointF>

#include <array>

UndoRemoveFillet::UndoRemoveFillet(PathShape *path, int a, int b) : m_path(path)
{
    if (!path)
        return;
    m_vertsBefore = path->verts.items();
    m_primsBefore = path->prims.items();
    const int count = m_primsBefore.size();
    // Indices out of range or equal make the lists after the same as those before, so the step
    // changes nothing.
    if (a < 0 || b < 0 || a >= count || b >= count || a == b) {
        m_vertsAfter = m_vertsBefore;
        m_primsAfter = m_primsBefore;
        apply(m_vertsAfter, m_primsAfter);
        return;
    }
    const Transform2 w = path->worldTransform();
    auto world = [&](int v) {
        const Point2 p = w.map(m_vertsBefore.at(v).pos);
        return QPointF(p.x, p.y);
    };
    const PathPrim la = m_primsBefore.at(a);
    const PathPrim lb = m_primsBefore.at(b);
    QPointF x;
    if (LineIntersectionF(world(la.start), world(la.end), world(lb.start), world(lb.end), x)) {
        // The crossing is found in world coordinates, but vertices are stored in local ones. With
        // a scale of 2 and dx 10, world x 30 maps back to 30 * 0.5 - 5 = 10.
        const std::array<double, 6> inv = InvertedAffineF(
                {w.m11, w.m12, w.m21, w.m22, w.dx, w.dy});
        const Point2 local(float(x.x() * inv[0] + x.y() * inv[2] + inv[4]),
                           float(x.x() * inv[1] + x.y() * inv[3] + inv[5]));
        // The end vertex of prim a becomes the corner, and prim b is then made to start at that
        // same vertex, which joins the two.
        path->verts.edit()[la.end] = PathVertex(local, Point2(1, 0), Point2(1, 0), 0);
        QVector<PathPrim> kept = m_primsBefore;
        kept[b].start = la.end;
        QVector<bool> drop(count, false);
        // The walk goes forward from a to b and wraps at the end: of 6 prims, a = 4 and b = 1 drop
        // 5 and 0, while a = 1 and b = 4 drop 2 and 3.
        for (int i = (a + 1) % count; i != b; i = (i + 1) % count)
            drop[i] = true;
        QVector<PathPrim> rebuilt;
        for (int i = 0; i < count; ++i) {
            if (!drop.at(i))
                rebuilt.append(kept.at(i));
        }
        path->prims = rebuilt;
        path->mergeDuplicateVertices();
    }
    // Read only after the merge of duplicate vertices, so that redo restores its result. Without a
    // crossing these lists equal the ones before.
    m_vertsAfter = path->verts.items();
    m_primsAfter = path->prims.items();
    apply(m_vertsAfter, m_primsAfter);
}

QString UndoRemoveFillet::name() const
{
    return QStringLiteral("Remove Radiused Corner");
}

void UndoRemoveFillet::apply(const QVector<PathVertex> &verts, const QVector<PathPrim> &prims)
{
    if (!m_path)
        return;
    m_path->verts = verts;
    m_path->prims = prims;
    m_path->notifyFullChange();
    SendLaserEvent(LE_ShapesModified);
}

void UndoRemoveFillet::redo()
{
    apply(m_vertsAfter, m_primsAfter);
}

void UndoRemoveFillet::undo()
{
    apply(m_vertsBefore, m_primsBefore);
}

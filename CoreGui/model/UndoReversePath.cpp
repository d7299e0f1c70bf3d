/*
 * Reverses a path in place by turning round both its vertex list and its primitive list. The same
 * operation applied twice gives the first state again, so nothing is saved.
 */
#include "UndoReversePath.h"

#include "LaserEvent.h"
#include "PathShape.h"

#include <QCoreApplication>

#include <algorithm>

UndoReversePath::UndoReversePath(PathShape *path) : m_path(path)
{
    flip();
}

QString UndoReversePath::name() const
{
    return QCoreApplication::translate("UndoReversePath", "Reverse path",
                                       "undo name for 'Reverse path'");
}

void UndoReversePath::flip()
{
    if (!m_path)
        return;
    QVector<PathVertex> &v = m_path->verts.edit();
    // A curve leaves its start by cp1 and reaches its end by cp2, so a reversed direction
    // exchanges the two.
    for (PathVertex &x : v)
        std::swap(x.cp1, x.cp2);
    std::reverse(v.begin(), v.end());
    const int n = v.size();
    QVector<PathPrim> &p = m_path->prims.edit();
    std::reverse(p.begin(), p.end());
    // Vertex i now sits at n - 1 - i. With 4 vertices, a primitive from 0 to 1 becomes one from 2
    // to 3.
    for (PathPrim &x : p) {
        std::swap(x.start, x.end);
        x.start = n - 1 - x.start;
        x.end = n - 1 - x.end;
    }
    SendLaserEvent(LE_ShapesModified);
}

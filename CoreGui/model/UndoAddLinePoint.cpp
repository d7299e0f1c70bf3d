#include "UndoAddLinePoint.h"

#include "LaserEvent.h"
#include "PathShape.h"

#include <QCoreApplication>

UndoAddLinePoint::UndoAddLinePoint(PathShape *path, const PathVertex &vertex, int primitiveKind)
    : m_vertex(vertex), m_kind(primitiveKind), m_path(path)
{
    redo();
}

QString UndoAddLinePoint::name() const
{
    return QCoreApplication::translate("UndoAddLinePoint", "Add line",
                                       "undo name for 'Add line'");
}

void UndoAddLinePoint::redo()
{
    if (!m_path)
        return;
    const int n = m_path->verts.size();
    m_path->verts.edit().append(m_vertex);
    // The first point of a path has no segment before it.
    if (n > 0)
        m_path->prims.edit().append(PathPrim{m_kind, n - 1, n});
    m_path->updateBounds();
    m_path->markModified();
    SendLaserEvent(LE_ShapesModified);
}

void UndoAddLinePoint::undo()
{
    if (!m_path)
        return;
    const bool closing = !m_path->prims.isEmpty() && m_path->prims.at(m_path->prims.size() - 1).end == 0;
    if (!closing && !m_path->verts.isEmpty())
        m_path->verts.edit().removeLast();
    if (!m_path->prims.isEmpty())
        m_path->prims.edit().removeLast();
    m_path->updateBounds();
    m_path->markModified();
    SendLaserEvent(LE_ShapesModified);
}

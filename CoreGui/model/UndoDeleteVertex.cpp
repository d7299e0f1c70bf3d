/*
 * Deletes a vertex through the path, which fills the step's fields with what it took out. Undo
 * hands those same fields back, so each redo has to refill them first.
 */
#include "UndoDeleteVertex.h"

#include "LaserEvent.h"
#include "PathShape.h"

UndoDeleteVertex::UndoDeleteVertex(PathShape *path, int vertexIndex, int startVertex)
    : m_path(path), m_vertexIndex(vertexIndex), m_startVertex(startVertex)
{
    redo();
}

QString UndoDeleteVertex::name() const
{
    return QStringLiteral("Delete Vertex");
}

void UndoDeleteVertex::redo()
{
    m_savedPrims.clear();
    if (!m_path || m_vertexIndex < 0 || m_vertexIndex >= m_path->verts.size())
        return;
    m_path->deleteVertex(m_vertexIndex, m_incoming, m_outgoing, m_vertex, m_savedPrims);
    m_path->notifyFullChange();
    SendLaserEvent(LE_ShapesModified);
}

void UndoDeleteVertex::undo()
{
    // One index past the end is accepted: deleting vertex 4 of 5 leaves 4 vertices, and index 4
    // must still pass.
    if (!m_path || m_vertexIndex < 0 || m_vertexIndex > m_path->verts.size())
        return;
    m_path->restoreVertex(m_vertexIndex, m_incoming, m_outgoing, m_vertex, m_savedPrims,
                          m_startVertex);
    m_path->notifyFullChange();
    SendLaserEvent(LE_ShapesModified);
}

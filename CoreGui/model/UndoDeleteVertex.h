#pragma once

#include "PathPrim.h"
#include "PathVertex.h"
#include "UndoNode.h"

#include <QVector>

class PathShape;

// Deletes one vertex of a path; the segments on either side become one.
class UndoDeleteVertex : public UndoNode
{
public:
    UndoDeleteVertex(PathShape *path, int vertexIndex, int startVertex);

    QString name() const override;
    void undo() override;
    void redo() override;

private:
    PathShape *m_path;
    int m_vertexIndex;
    int m_incoming = -1;
    int m_outgoing = -1;
    int m_startVertex;
    PathVertex m_vertex;
    QVector<PathPrim> m_savedPrims;
};

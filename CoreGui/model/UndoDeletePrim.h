#pragma once

#include "PathPrim.h"
#include "PathVertex.h"
#include "UndoNode.h"

#include <QVector>

class PathShape;

// Deletes one primitive of a path. A path in canonical order stays canonical (a closed one
// opens at the gap); any other path is restored from snapshots on undo.
class UndoDeletePrim : public UndoNode
{
public:
    UndoDeletePrim(PathShape *path, int primitiveIndex, int startVertex);

    QString name() const override;
    void undo() override;
    void redo() override;

private:
    void rotateVertices(int r);

    PathShape *m_path;
    int m_prim;
    int m_primRotation = 0;
    int m_vertexRotation = 0;
    int m_removedVertex = -1;
    int m_startVertex;
    bool m_canonical = true;
    PathPrim m_deleted;
    PathVertex m_vertex;
    bool m_wasClosed = false;
    QVector<PathPrim> m_primSnapshot;
    QVector<PathVertex> m_vertSnapshot;
};

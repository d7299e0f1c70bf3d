#pragma once

#include "PathPrim.h"
#include "PathVertex.h"
#include "UndoNode.h"

#include <QVector>

class PathShape;

// Opens a closed path at one vertex, which then is both of its ends.
class UndoBreakPath : public UndoNode
{
public:
    UndoBreakPath(PathShape *path, int vertexIndex);

    QString name() const override;
    void undo() override;
    void redo() override;

private:
    PathShape *m_path;
    bool m_canonical = true;
    int m_vertex;
    QVector<PathVertex> m_vertSnapshot;
    QVector<PathPrim> m_primSnapshot;
};

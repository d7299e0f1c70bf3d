#pragma once

#include "PathVertex.h"
#include "UndoNode.h"

class PathShape;

// One point placed by the line tool: a vertex and the segment that reaches it.
class UndoAddLinePoint : public UndoNode
{
public:
    UndoAddLinePoint(PathShape *path, const PathVertex &vertex, int primitiveKind);

    QString name() const override;
    void undo() override;
    void redo() override;

private:
    PathVertex m_vertex;
    int m_kind;
    PathShape *m_path;
};

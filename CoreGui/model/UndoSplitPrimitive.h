#pragma once

#include "PathPrim.h"
#include "PathVertex.h"
#include "UndoNode.h"

class PathShape;

// Inserts a vertex into a line or a cubic at parameter t; a cubic keeps its shape.
class UndoSplitPrimitive : public UndoNode
{
public:
    UndoSplitPrimitive(PathShape *path, int primitiveIndex, float t);

    QString name() const override;
    void undo() override;
    void redo() override;

private:
    PathShape *m_path;
    int m_prim;
    int m_newVertex = -1;
    float m_t;
    PathPrim m_saved;
    PathVertex m_start;
    PathVertex m_end;
};

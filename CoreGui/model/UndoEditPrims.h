#pragma once

#include "PathPrim.h"
#include "UndoNode.h"

#include <QVector>

class PathShape;

// One primitive value of an edit, swapped with the path's like VertexEdit.
struct PrimEdit
{
    PathPrim prim;
    int index = 0;
    PathShape *path = nullptr;
};

// Changes primitives of paths (a line made a curve, an end moved to another vertex).
class UndoEditPrims : public UndoNode
{
public:
    explicit UndoEditPrims(const QVector<PrimEdit> &edits);

    QString name() const override;
    void undo() override { swap(); }
    void redo() override { swap(); }

    QVector<PrimEdit> edits;

private:
    void swap();
};

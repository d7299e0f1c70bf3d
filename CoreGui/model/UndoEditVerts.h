#pragma once

#include "PathVertex.h"
#include "UndoNode.h"

#include <QVector>

class PathShape;

// One vertex value of an edit: the new value when the step is made, afterwards the value the
// last swap took out of the path.
struct VertexEdit
{
    PathVertex vertex;
    int index = 0;
    PathShape *path = nullptr;
};

// Moves vertices or their control points. Edits of the same vertices following each other
// within 300 ms merge, so a node drag stays one step.
class UndoEditVerts : public UndoNode
{
public:
    explicit UndoEditVerts(const QVector<VertexEdit> &edits);

    QString name() const override;
    void undo() override { swap(); }
    void redo() override { swap(); }
    int kind() const override { return Kind_EditVerts; }
    bool mergeWith(UndoNode *previous) override;

    QVector<VertexEdit> edits;
    int timeStampMs = 0;    // milliseconds since midnight

private:
    void swap();
};

#pragma once

#include "PathVertex.h"
#include "Transform2.h"
#include "UndoNode.h"

#include <QVector>

class PathShape;

// Applies a path's transform to its vertices and control points and resets it to the
// identity. A path whose transform already is the identity is left alone, silently.
class UndoBakeTransform : public UndoNode
{
public:
    explicit UndoBakeTransform(PathShape *path);

    QString name() const override;
    void undo() override;
    void redo() override;

    PathShape *path = nullptr;
    Transform2 savedTransform;
    QVector<PathVertex> savedVerts;
    bool applies = false;
};

#pragma once

#include "Point2.h"
#include "Transform2.h"
#include "UndoNode.h"

#include <QVector>

class Shape;

// Rotates shapes about a centre by an angle in radians. Undo gives every shape the transform it
// had back, not a rotation the other way, so it restores them exactly.
class UndoRotateShapes : public UndoNode
{
public:
    UndoRotateShapes(const QVector<Shape *> &shapes, float angle, Point2 centre);

    QString name() const override;
    void undo() override;
    void redo() override;

    Point2 centre;
    float angle = 0;
    QVector<Shape *> shapes;
    // One per shape that was not skipped, between a redo and the following undo.
    QVector<Transform2> savedTransforms;

private:
    bool m_performed = false;
};

#pragma once

#include "Point2.h"
#include "UndoNode.h"

#include <QVector>

class Shape;

// Moves each shape by an offset of its own, as distributing and nesting do. Every listed shape
// moves: the caller has already left out what must stay.
class UndoSetShapePositions : public UndoNode
{
public:
    // Shapes without an offset (a shorter offset list) stay where they are.
    UndoSetShapePositions(const QVector<Shape *> &shapes, const QVector<Point2> &offsets);

    QString name() const override;
    void undo() override;
    void redo() override;

    QVector<Shape *> shapes;
    QVector<Point2> offsets;

private:
    void apply(float sign);
};

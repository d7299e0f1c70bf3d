#pragma once

#include "UndoNode.h"

#include <QVector>

class Shape;

// Locks or unlocks shapes; only the shapes whose state changes are part of the step, so undo
// leaves the others alone.
class UndoChangeShapeLocks : public UndoNode
{
public:
    UndoChangeShapeLocks(const QVector<Shape *> &shapes, bool lock);

    QString name() const override;
    void undo() override;
    void redo() override;

    QVector<Shape *> shapes;
    QVector<bool> previousStates;
    bool lock = false;
};

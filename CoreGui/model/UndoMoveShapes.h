#pragma once

#include "Point2.h"
#include "UndoNode.h"

#include <QVector>

class Shape;

// Moves shapes by one offset. Moves of the same shapes that follow each other within 300 ms
// become one step, as repeated arrow-key nudges do.
class UndoMoveShapes : public UndoNode
{
public:
    UndoMoveShapes(const QVector<Shape *> &shapes, Point2 offset);
    UndoMoveShapes(Shape *shape, Point2 offset);

    QString name() const override;
    void undo() override;
    void redo() override;
    int kind() const override { return Kind_MoveShapes; }
    bool mergeWith(UndoNode *previous) override;

    // Locked shapes and texts laid along a path stay where they are.
    static bool isSkipped(const Shape *shape);
    // Milliseconds since midnight, 0 when the clock gives no valid time.
    static int timeOfDayMs();
    // Two steps stamped with timeOfDayMs() follow closely enough to merge into one.
    static bool withinMergeWindow(int laterMs, int earlierMs);

    QVector<Shape *> shapes;
    Point2 offset;
    int timeStampMs = 0;

private:
    void apply(Point2 d);
};

/*
 * Translates a list of shapes by an offset, and back by its negative. The constructor applies the
 * move at once and stamps it with the time of day, which mergeWith later compares to fold quick
 * repeats into one step.
 */
#include "UndoMoveShapes.h"

#include "LaserEvent.h"
#include "Shape.h"
#include "TransformRules.h"

#include <QTime>

UndoMoveShapes::UndoMoveShapes(const QVector<Shape *> &list, Point2 d)
    : shapes(list), offset(d), timeStampMs(timeOfDayMs())
{
    apply(offset);
}

UndoMoveShapes::UndoMoveShapes(Shape *shape, Point2 d)
    : UndoMoveShapes(QVector<Shape *>{shape}, d)
{
}

QString UndoMoveShapes::name() const
{
    return QStringLiteral("Move selection");
}

void UndoMoveShapes::undo()
{
    apply(-offset);
}

void UndoMoveShapes::redo()
{
    apply(offset);
}

bool UndoMoveShapes::isSkipped(const Shape *s)
{
    return TransformRules::isSkipped(s);
}

int UndoMoveShapes::timeOfDayMs()
{
    const QTime now = QTime::currentTime();
    return now.isValid() ? now.msecsSinceStartOfDay() : 0;
}

bool UndoMoveShapes::withinMergeWindow(int laterMs, int earlierMs)
{
    constexpr int mergeWindowMs = 300;
    constexpr int dayMs = 24 * 60 * 60 * 1000;
    // A time of day runs backwards only across midnight (or when the clock is set back); the
    // earlier stamp then counts as most of a day ago, never within the window.
    int elapsed = laterMs - earlierMs;
    // Adding a day gives the true gap across midnight: stamps 86399900 and then 100 differ by
    // -86399800, which becomes 200.
    if (elapsed < 0)
        elapsed += dayMs;
    return elapsed <= mergeWindowMs;
}

void UndoMoveShapes::apply(Point2 d)
{
    for (Shape *s : qAsConst(shapes)) {
        if (s && !isSkipped(s))
            s->translate(d);
    }
    SendLaserEvent(LE_SelectionGeometryChanged);
    SendLaserEvent(LE_ShapesModified);
}

bool UndoMoveShapes::mergeWith(UndoNode *previous)
{
    if (!previous || previous->kind() != Kind_MoveShapes)
        return false;
    auto *earlier = static_cast<UndoMoveShapes *>(previous);
    if (!withinMergeWindow(timeStampMs, earlier->timeStampMs)
        || shapes.size() != earlier->shapes.size())
        return false;
    // With equal sizes, finding each shape in the earlier list accepts the same shapes in a
    // different order.
    for (Shape *s : qAsConst(shapes)) {
        if (!earlier->shapes.contains(s))
            return false;
    }
    // Both moves are already applied, so only the offset grows: (1, 0) after (1, 0) gives (2, 0).
    // The newer time stamp stays, so a long series keeps merging as long as each gap is short
    // enough.
    offset += earlier->offset;
    return true;
}

/*
 * Moves each shape by its own offset and takes the move back by applying the opposite one. No
 * positions are saved, so undo relies on the shapes being where this step left them.
 */
#include "UndoSetShapePositions.h"

#include "LaserEvent.h"
#include "Shape.h"

#include <algorithm>

UndoSetShapePositions::UndoSetShapePositions(const QVector<Shape *> &list,
                                             const QVector<Point2> &moves)
    : shapes(list), offsets(moves)
{
    apply(1);
}

QString UndoSetShapePositions::name() const
{
    return QStringLiteral("Set selection positions");
}

void UndoSetShapePositions::apply(float sign)
{
    // Extra entries in the longer list are ignored, and a null shape is passed over with its
    // offset. With sign -1, an offset of (3, -2) moves its shape by (-3, 2).
    const int n = std::min(shapes.size(), offsets.size());
    for (int i = 0; i < n; ++i) {
        if (shapes.at(i))
            shapes.at(i)->translate(offsets.at(i) * sign);
    }
    SendLaserEvent(LE_SelectionGeometryChanged);
    SendLaserEvent(LE_ShapesModified);
}

void UndoSetShapePositions::redo()
{
    apply(1);
}

void UndoSetShapePositions::undo()
{
    apply(-1);
}

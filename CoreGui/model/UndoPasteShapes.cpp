/*
 * Hands the shapes and offset to UndoDuplicateShapes and supplies its own name.
 */
#include "UndoPasteShapes.h"

UndoPasteShapes::UndoPasteShapes(const QVector<Shape *> &shapes, Point2 offset)
    : UndoDuplicateShapes(shapes, offset, true)
{
}

QString UndoPasteShapes::name() const
{
    return QStringLiteral("Paste selection");
}

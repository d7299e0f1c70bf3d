#include "UndoCreateEllipse.h"

#include "EllipseShape.h"

namespace {

EllipseShape *sized(Point2 size)
{
    auto *shape = new EllipseShape();
    // The shape keeps half extents, so its width and height are the given size.
    shape->radiusX = size.x / 2;
    shape->radiusY = size.y / 2;
    return shape;
}

} // namespace

UndoCreateEllipse::UndoCreateEllipse(Point2 centre, Point2 size, const CutLayer *layer)
    : UndoCreateShape(sized(size), centre, layer)
{
    redo();
}

QString UndoCreateEllipse::name() const
{
    return QStringLiteral("Create Ellipse");
}

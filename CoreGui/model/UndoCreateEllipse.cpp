#include "UndoCreateEllipse.h"

#include "EllipseShape.h"

#include <cmath>

namespace {

EllipseShape *sized(Point2 size)
{
    auto *shape = new EllipseShape();
    // The shape keeps half extents, so its width and height are the given size.
    shape->radiusX = std::fabs(size.x) / 2;
    shape->radiusY = std::fabs(size.y) / 2;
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

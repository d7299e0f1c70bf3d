#include "UndoCreatePolygon.h"

#include "PolygonShape.h"

namespace {

PolygonShape *sized(Point2 size, int sides)
{
    auto *shape = new PolygonShape();
    // The shape keeps half extents, so its width and height are the given size.
    shape->radiusX = size.x / 2;
    shape->radiusY = size.y / 2;
    shape->sides = sides;
    return shape;
}

} // namespace

UndoCreatePolygon::UndoCreatePolygon(Point2 centre, Point2 size, const CutLayer *layer, int sides)
    : UndoCreateShape(sized(size, sides), centre, layer)
{
    redo();
}

QString UndoCreatePolygon::name() const
{
    return QStringLiteral("Create Polygon");
}

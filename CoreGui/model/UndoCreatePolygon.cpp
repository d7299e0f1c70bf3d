#include "UndoCreatePolygon.h"

#include "PolygonShape.h"

#include <QtGlobal>

#include <cmath>

namespace {

PolygonShape *sized(Point2 size, int sides)
{
    auto *shape = new PolygonShape();
    // The shape keeps half extents, so its width and height are the given size.
    shape->radiusX = std::fabs(size.x) / 2;
    shape->radiusY = std::fabs(size.y) / 2;
    // The sides the properties panel offers; fewer than three make no outline.
    shape->sides = qBound(3, sides, 40);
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

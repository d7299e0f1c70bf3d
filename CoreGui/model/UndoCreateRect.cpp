#include "UndoCreateRect.h"

#include "RectShape.h"

#include <cmath>

namespace {

RectShape *sized(Point2 size, float cornerRadius)
{
    auto *shape = new RectShape();
    // The shape keeps half extents, so its width and height are the given size.
    shape->halfWidth = std::fabs(size.x) / 2;
    shape->halfHeight = std::fabs(size.y) / 2;
    shape->setCornerRadius(cornerRadius);
    return shape;
}

} // namespace

UndoCreateRect::UndoCreateRect(Point2 centre, Point2 size, const CutLayer *layer, float cornerRadius)
    : UndoCreateShape(sized(size, cornerRadius), centre, layer)
{
    redo();
}

QString UndoCreateRect::name() const
{
    return QStringLiteral("Create Rect");
}

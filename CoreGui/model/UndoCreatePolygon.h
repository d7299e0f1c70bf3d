#pragma once

#include "UndoCreateShape.h"

class PolygonShape;

// Draws one new polygon of the given width and height (size x, y) centred on a point.
class UndoCreatePolygon : public UndoCreateShape
{
public:
    UndoCreatePolygon(Point2 centre, Point2 size, const CutLayer *layer, int sides);

    QString name() const override;
};

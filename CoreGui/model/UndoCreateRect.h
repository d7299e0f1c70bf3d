#pragma once

#include "UndoCreateShape.h"

class RectShape;

// Draws one new rect of the given width and height (size x, y) centred on a point.
class UndoCreateRect : public UndoCreateShape
{
public:
    UndoCreateRect(Point2 centre, Point2 size, const CutLayer *layer, float cornerRadius);

    QString name() const override;
};

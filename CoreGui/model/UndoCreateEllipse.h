#pragma once

#include "UndoCreateShape.h"

class EllipseShape;

// Draws one new ellipse of the given width and height (size x, y) centred on a point.
class UndoCreateEllipse : public UndoCreateShape
{
public:
    UndoCreateEllipse(Point2 centre, Point2 size, const CutLayer *layer);

    QString name() const override;
};

/*
 * Supplies only the name, creation step and preview of a rectangle; the rest is inherited from
 * ShapeCreationTool.
 */
#pragma once

#include "ShapeCreationTool.h"

// Tool 3: drags out a new rectangle.
class RectTool : public ShapeCreationTool
{
public:
    using ShapeCreationTool::ShapeCreationTool;
    const char *name() const override { return "Rectangle"; }

protected:
    void create() override;
    void paintPreview(QPainter *painter, const QRectF &box) override;
};

#pragma once

#include "ShapeCreationTool.h"

// Tool 5: drags out a new hexagon in the box.
class PolygonTool : public ShapeCreationTool
{
public:
    using ShapeCreationTool::ShapeCreationTool;
    const char *name() const override { return "Polygon"; }

protected:
    void create() override;
    void paintPreview(QPainter *painter, const QRectF &box) override;
};

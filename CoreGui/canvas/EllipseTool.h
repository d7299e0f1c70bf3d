#pragma once

#include "ShapeCreationTool.h"

// Tool 4: drags out a new ellipse in the box.
class EllipseTool : public ShapeCreationTool
{
public:
    using ShapeCreationTool::ShapeCreationTool;
    const char *name() const override { return "Ellipse"; }

protected:
    int lineCentreCursor() const override { return Cursor_Line; }
    void create() override;
    void paintPreview(QPainter *painter, const QRectF &box) override;
    QString sizeText(bool inches) const override;
};

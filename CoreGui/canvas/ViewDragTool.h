#pragma once

#include "UITool.h"

// Tool 10: the canvas pans with the left button while it is current.
class ViewDragTool : public UITool
{
public:
    using UITool::UITool;

    void mouseDown(Point2) override {}
    void refresh() override {}
    void mouseMove(Point2) override {}
    void mouseUp(Point2) override {}
    void paint(QPainter *) override {}
    const char *name() const override { return "ViewDrag"; }
};

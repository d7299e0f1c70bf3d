#pragma once

#include "UITool.h"

// Tool 22: a debugging aid that does nothing on the canvas.
class PathTreeTool : public UITool
{
public:
    using UITool::UITool;

    void mouseDown(Point2) override {}
    void refresh() override {}
    void mouseMove(Point2) override {}
    void mouseUp(Point2) override {}
    void paint(QPainter *) override {}
    const char *name() const override { return "PathTree"; }
};

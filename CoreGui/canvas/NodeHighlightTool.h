#pragma once

#include "UITool.h"

// Tool 12: edits nothing and shows the vertices and handles of every selected shape's outline,
// whatever its kind; it keeps every key, so the canvas's own key commands rest meanwhile.
class NodeHighlightTool : public UITool
{
public:
    using UITool::UITool;

    void mouseDown(Point2) override {}
    void refresh() override {}
    void mouseMove(Point2) override {}
    void mouseUp(Point2) override {}
    void paint(QPainter *painter) override;
    bool keyPress(QKeyEvent *) override { return true; }
    const char *name() const override { return "NodeHighlight"; }
};

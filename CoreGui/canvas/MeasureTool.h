#pragma once

#include "UITool.h"

class MeasureToolDialog;
class Shape;

// Tool 20: feeds the measurement dialog with the hovered segment, the clicked shape or the
// distance between two dragged points.
class MeasureTool : public UITool
{
public:
    using UITool::UITool;

    void setDialog(MeasureToolDialog *dialog) { m_dialog = dialog; }
    MeasureToolDialog *dialog() const { return m_dialog; }

    void mouseDown(Point2 world) override;
    void refresh() override {}
    void mouseMove(Point2 world) override;
    void mouseUp(Point2 world) override;
    bool keyPress(QKeyEvent *event) override;
    void paint(QPainter *painter) override;
    const char *name() const override { return "Measure"; }

    // Shift: horizontal, vertical or a 45-degree diagonal as long as the larger component.
    static Point2 constrain(Point2 d);

    bool buttonDown = false;
    Point2 anchor;
    Point2 current;
    Shape *hoveredShape = nullptr;
    int hoveredSegment = -1;

private:
    void hover(Point2 p);

    MeasureToolDialog *m_dialog = nullptr;
};

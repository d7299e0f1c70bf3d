#pragma once

#include "UITool.h"

// Tool 7: moves the laser head to the point pressed and dragged to.
class PositionLaserTool : public UITool
{
public:
    explicit PositionLaserTool(EditWindow *canvas);

    void mouseDown(Point2 world) override;
    void refresh() override;
    void mouseMove(Point2 world) override;
    void mouseUp(Point2 world) override;
    void paint(QPainter *) override {}
    const char *name() const override { return "PositionLaser"; }

    bool buttonDown = false;
    Point2 target;
    // Far off, so that the first target always differs.
    Point2 lastSent{-1e20f, -1e20f};
};

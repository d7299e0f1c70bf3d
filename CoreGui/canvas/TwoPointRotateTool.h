#pragma once

#include "UITool.h"

#include <QVector>

#include <memory>

class Shape;
class UndoRotateShapes;
class UndoScaleShapes;

// Tool 14: rotates the shapes selected when it was chosen about a clicked centre, by the angle
// from a pressed reference point to the pointer; Shift also scales them by the distance ratio.
class TwoPointRotateTool : public UITool
{
public:
    explicit TwoPointRotateTool(EditWindow *canvas);
    ~TwoPointRotateTool() override;

    void mouseDown(Point2 world) override;
    void refresh() override;
    void mouseMove(Point2 world) override;
    void mouseUp(Point2 world) override;
    bool hasActiveEdit() override { return state == 1 && buttonDown; }
    bool finishEdit() override;
    void paint(QPainter *painter) override;
    const char *name() const override { return "Two Point Rotate"; }

    QVector<Shape *> shapes;
    int state = 0;
    bool buttonDown = false;
    Point2 centre;
    Point2 reference;
    Point2 current;

private:
    void dropLiveSteps();
    void hint(const char *text, bool strong);
    void clearHint();

    std::unique_ptr<UndoRotateShapes> m_rotate;
    std::unique_ptr<UndoScaleShapes> m_scale;
};

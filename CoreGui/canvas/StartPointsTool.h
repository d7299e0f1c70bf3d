#pragma once

#include "UITool.h"

#include <QImage>

class PathShape;
class Shape;

// Tool 13: a click on a vertex of a selected path makes it the path's start point (Shift
// reverses a closed path, Ctrl returns to an automatic start); a click away from every vertex
// changes the selection. The overlay shows the start arrows and the other vertices.
class StartPointsTool : public UITool
{
public:
    enum Mode { Mode_None = 0, Mode_StartSet = 1, Mode_Select = 2 };

    explicit StartPointsTool(EditWindow *canvas);

    void mouseDown(Point2 world) override;
    void refresh() override {}
    void mouseMove(Point2 world) override;
    void mouseUp(Point2 world) override;
    void paint(QPainter *painter) override;
    const char *name() const override { return "StartPoints"; }

    // The nearest vertex of the selected shapes' path forms within 10 px; the distance in
    // world millimetres, 1e26 when none.
    float findVertex(Point2 world, Shape *&shape, int &vertex) const;
    int mode() const { return m_mode; }

private:
    void paintArrow(QPainter *painter, PathShape *path, const QTransform &m, int start);

    Point2 m_press;
    Point2 m_pointer;
    Point2 m_release;
    int m_mode = Mode_None;
    bool m_pressed = false;
    QImage m_arrowSet;
    QImage m_arrowAuto;
};

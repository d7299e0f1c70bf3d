#pragma once

#include "UITool.h"

#include <QPointF>

class PathShape;
class QTransform;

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

    // The path's vertices mapped by m: a circle at a smooth one, a square at a corner.
    static void paintVertexMarkers(QPainter *painter, const PathShape &path, const QTransform &m);
    // A curve's handles in screen points: a line from each end to its handle, a dot on each.
    static void paintCurveHandles(QPainter *painter, QPointF start, QPointF c0, QPointF end,
                                  QPointF c1);
};

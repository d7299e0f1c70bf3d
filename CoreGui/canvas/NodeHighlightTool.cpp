/*
 * Draws node markers and curve handles over the selected shapes that reach into the visible part
 * of the canvas. For each such shape, paint builds one shape-to-screen transform and hands it to
 * the marker pass, then maps each cubic's points itself for the handle pass. It changes no shape,
 * only the painter's pen and brush.
 */
#include "NodeHighlightTool.h"

#include "EditWindow.h"
#include "PathShape.h"
#include "ShapeList.h"

#include <QBrush>
#include <QPainter>
#include <QPen>

void NodeHighlightTool::paintVertexMarkers(QPainter *painter, const PathShape &path,
                                           const QTransform &m)
{
    const QBrush smooth(QColor(0, 64, 64, 128)), corner(QColor(128, 0, 0, 128));
    painter->setPen(Qt::NoPen);
    for (int i = 0; i < path.verts.size(); ++i) {
        const PathVertex &v = path.verts.at(i);
        const QPointF p = m.map(v.pos.toQPointF());
        // The box is sized after mapping, so markers don't grow with zoom: a vertex mapped to
        // (100, 50) covers 98 to 102 by 48 to 52.
        const QRectF box(p.x() - 2, p.y() - 2, 4, 4);
        painter->setBrush(v.smooth ? smooth : corner);
        if (v.smooth)
            painter->drawEllipse(box);
        else
            painter->drawRect(box);
    }
}

void NodeHighlightTool::paintCurveHandles(QPainter *painter, QPointF start, QPointF c0,
                                          QPointF end, QPointF c1)
{
    painter->setPen(QPen(QColor(64, 64, 255, 64)));
    painter->setBrush(Qt::NoBrush);
    painter->drawLine(start, c0);
    painter->drawLine(end, c1);
    painter->setPen(Qt::NoPen);
    painter->setBrush(QBrush(QColor(0, 0, 0, 64)));
    painter->drawRect(QRectF(c0.x() - 1, c0.y() - 1, 2, 2));
    painter->drawRect(QRectF(c1.x() - 1, c1.y() - 1, 2, 2));
}

void NodeHighlightTool::paint(QPainter *painter)
{
    if (!painter || !canvas)
        return;
    const Rect2 visible(canvas->screenToWorld(QPoint(0, 0)),
                        canvas->screenToWorld(QPoint(canvas->width(), canvas->height())));
    // QTransform products apply left to right, so the shape's transform must stay the left factor
    // below.
    const QTransform &view = canvas->worldToScreenTransform();
    for (Shape *s : CurrentSelectionShapes()) {
        if (!s || !s->boundingBox().intersects(visible))
            continue;
        PathShape *path = s->toPath();
        if (!path)
            continue;
        // A path answers itself; another shape's outline sits in the shape's own space.
        const QTransform m = s->worldTransform().toQTransform() * view;
        paintVertexMarkers(painter, *path, m);
        for (int i = 0; i < path->prims.size(); ++i) {
            const PathPrim &pr = path->prims.at(i);
            // Validity is tested before verts.at(), which needs indexes in range.
            if (pr.kind != PathPrim::Cubic || !path->primIsValid(pr))
                continue;
            const PathVertex &a = path->verts.at(pr.start);
            const PathVertex &b = path->verts.at(pr.end);
            // A segment leaves its start vertex by cp1 and reaches its end vertex by cp2.
            paintCurveHandles(painter, m.map(a.pos.toQPointF()), m.map(a.cp1.toQPointF()),
                              m.map(b.pos.toQPointF()), m.map(b.cp2.toQPointF()));
        }
    }
    painter->setBrush(Qt::NoBrush);
}

/*
 * Paints an overlay on the canvas that shows the structure of the selected paths and, while a
 * resizer is set, the slots it found. For each slot the fixed edges are red and the moving ones
 * blue, with arrows showing which way and how far they go. Slot geometry is worked out in world
 * units and goes through m_view when a line is drawn, so paint() has to refresh that transform
 * first.
 */
#include "SlotResizerTool.h"

#include "CubicBezier.h"
#include "EditWindow.h"
#include "NodeHighlightTool.h"
#include "PathShape.h"
#include "ShapeList.h"
#include "SlotResizer.h"

#include <QPainter>
#include <QPolygonF>

#include <cmath>

namespace {

QPen edgePen(Qt::GlobalColor colour)
{
    QPen pen(QColor(colour), 2.0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
    return pen;
}

Rect2 visibleWorld(EditWindow *canvas)
{
    return Rect2(canvas->screenToWorld(QPoint(0, 0)),
                 canvas->screenToWorld(QPoint(canvas->width(), canvas->height())));
}

// The normal is (dy, -dx): (0,0) to (10,0) gives (0,-1), and swapping the ends turns it round.
// Equal points give (0,0) instead of a division by zero.
Point2 unitNormal(Point2 a, Point2 b)
{
    Point2 n(b.y - a.y, -(b.x - a.x));
    const float len = std::hypot(n.x, n.y);
    return len > 0.0f ? Point2(n.x / len, n.y / len) : Point2(0, 0);
}

} // namespace

SlotResizerTool::SlotResizerTool(EditWindow *canvas)
    : UITool(canvas), m_fixedPen(edgePen(Qt::red)), m_movingPen(edgePen(Qt::blue))
{
}

void SlotResizerTool::paint(QPainter *painter)
{
    if (!painter || !canvas)
        return;
    m_view = canvas->worldToScreenTransform();
    painter->save();
    paintStructure(painter);
    if (m_resizer)
        paintSlots(painter);
    painter->restore();
}

void SlotResizerTool::paintStructure(QPainter *painter)
{
    const Rect2 visible = visibleWorld(canvas);
    const QPen pieceStartPen(QColor(0, 0, 0, 64));
    const QBrush pieceStartBrush(QColor(255, 0, 0, 128));
    const QPen linePen(QColor(0, 255, 0, 160)), curvePen(QColor(255, 0, 255, 160));
    QVector<Point2> flat;
    for (Shape *s : CurrentSelectionShapes()) {
        if (!s || !s->boundingBox().intersects(visible))
            continue;
        PathShape *path = s->toPath();
        if (!path)
            continue;
        const QTransform m = s->worldTransform().toQTransform() * m_view;
        NodeHighlightTool::paintVertexMarkers(painter, *path, m);
        const int n = path->prims.size();
        for (int k = 0; k < n; ++k) {
            const PathPrim &pr = path->prims.at(k);
            if (!path->primIsValid(pr))
                continue;
            // The first primitive is compared with the last, so a closed loop gets no start
            // marker, while an open 0-1, 1-2 gets one at vertex 0.
            const PathPrim &before = path->prims.at(k == 0 ? n - 1 : k - 1);
            const PathVertex &a = path->verts.at(pr.start);
            const PathVertex &b = path->verts.at(pr.end);
            const QPointF start = m.map(a.pos.toQPointF()), end = m.map(b.pos.toQPointF());
            if (pr.start != before.end) {
                painter->setPen(pieceStartPen);
                painter->setBrush(pieceStartBrush);
                painter->drawEllipse(QRectF(start.x() - 4, start.y() - 4, 8, 8));
            }
            painter->setBrush(Qt::NoBrush);
            if (pr.kind != PathPrim::Cubic) {
                painter->setPen(linePen);
                painter->drawLine(start, end);
                continue;
            }
            const QPointF c0 = m.map(a.cp1.toQPointF()), c1 = m.map(b.cp2.toQPointF());
            flat.clear();
            // Flattening comes after mapping, so the point density follows the current zoom.
            FlattenCubicBezier(Point2(start), Point2(c0), Point2(c1), Point2(end), 0.5f, flat);
            QPolygonF poly;
            for (Point2 p : qAsConst(flat))
                poly << p.toQPointF();
            painter->setPen(curvePen);
            painter->drawPolyline(poly);
            NodeHighlightTool::paintCurveHandles(painter, start, c0, end, c1);
        }
    }
    painter->setBrush(Qt::NoBrush);
}

void SlotResizerTool::paintSlots(QPainter *painter)
{
    const Rect2 visible = visibleWorld(canvas);
    const float diff = m_resizer->oldSize - m_resizer->newSize;
    // 1 when the size goes down, -1 when it goes up, 0 when it stays, in which case no arrow is
    // drawn. Tab height mode turns the sign round.
    float sense = diff > 0.0f ? 1.0f : (diff < 0.0f ? -1.0f : 0.0f);
    if (m_resizer->mode == SlotResizer::Mode_TabHeight)
        sense = -sense;
    const float length = std::fabs(diff);
    for (const SlotRecord &slot : m_resizer->foundSlots) {
        Shape *s = slot.shape;
        if (!s || !s->boundingBox().intersects(visible))
            continue;
        PathShape *path = s->toPath();
        if (!path)
            continue;
        const Transform2 w = s->worldTransform();
        const bool flip = slot.reversed != 0;
        if (slot.isRectangle) {
            if (path->verts.size() < 4)
                continue;
            Point2 v[4];
            for (int i = 0; i < 4; ++i)
                v[i] = w.map(path->verts.at(i).pos);
            // Index 1 makes 0-1 and 2-3 the moving sides; any other value makes them 1-2 and 3-0.
            const int o = slot.index == 1 ? 0 : 1;
            // Corners (0,0), (10,0), (10,4), (0,4) with index 1, sense 1 and flip off have the
            // side normals (0,-1) and (0,1); times -1, both arrows point at the middle.
            paintSides(painter, v[o], v[(o + 1) % 4], v[(o + 2) % 4], v[(o + 3) % 4],
                       flip ? sense : -sense, length, true);
            continue;
        }
        const int e = path->prims.size();
        const int m = slot.index;
        if (e < 1 || m < 0 || m >= e)
            continue;
        // Adding e keeps the index from going negative when m is 0; both neighbours wrap round the
        // primitive list.
        const PathPrim &before = path->prims.at((m - 1 + e) % e);
        const PathPrim &at = path->prims.at(m);
        const PathPrim &after = path->prims.at((m + 1) % e);
        if (!path->primIsValid(before) || !path->primIsValid(at) || !path->primIsValid(after))
            continue;
        // A-B, B-C and C-D are three consecutive edges, with slot.index naming the middle one.
        const Point2 A = w.map(path->verts.at(before.start).pos);
        const Point2 B = w.map(path->verts.at(at.start).pos);
        const Point2 C = w.map(path->verts.at(at.end).pos);
        const Point2 D = w.map(path->verts.at(after.end).pos);
        const float a = flip ? -sense : sense;
        // The depth is what changes when the sides matched: the end edge moves.
        if (slot.kind == 1) {
            painter->setPen(m_fixedPen);
            worldLine(painter, A, B);
            worldLine(painter, C, D);
            painter->setPen(m_movingPen);
            worldLine(painter, B, C);
            // A single edge takes the whole change here, so its arrow has the full length.
            if (a != 0.0f) {
                const Point2 n = unitNormal(B, C);
                paintArrow(painter, Point2((B.x + C.x) / 2, (B.y + C.y) / 2),
                           Point2(n.x * a, n.y * a), length);
            }
        } else {
            paintSides(painter, A, B, C, D, a, length, false);
        }
    }
}

// p-q and r-s move while q-r stays; closing adds the fixed fourth side of a rectangle. Two sides
// share the change, so each arrow gets half: from 3.2 to 3.0 that is 0.1 each.
void SlotResizerTool::paintSides(QPainter *painter, Point2 p, Point2 q, Point2 r, Point2 s,
                                 float a, float length, bool closing)
{
    painter->setPen(m_fixedPen);
    worldLine(painter, q, r);
    if (closing)
        worldLine(painter, s, p);
    painter->setPen(m_movingPen);
    worldLine(painter, p, q);
    worldLine(painter, r, s);
    if (a == 0.0f)
        return;
    const Point2 n1 = unitNormal(p, q), n2 = unitNormal(r, s);
    paintArrow(painter, Point2((p.x + q.x) / 2, (p.y + q.y) / 2), Point2(n1.x * a, n1.y * a),
               length / 2);
    paintArrow(painter, Point2((r.x + s.x) / 2, (r.y + s.y) / 2), Point2(n2.x * a, n2.y * a),
               length / 2);
}

void SlotResizerTool::paintArrow(QPainter *painter, Point2 from, Point2 n, float length)
{
    const Point2 e(from.x + n.x * length, from.y + n.y * length);
    worldLine(painter, from, e);
    worldLine(painter, e, Point2(e.x - (n.x + n.y) / 4, e.y - (n.y - n.x) / 4));
    worldLine(painter, e, Point2(e.x - (n.x - n.y) / 4, e.y - (n.x + n.y) / 4));
}

// Maps the end points instead of giving the painter a transform, so the pen width stays in pixels
// at any zoom.
void SlotResizerTool::worldLine(QPainter *painter, Point2 a, Point2 b)
{
    painter->drawLine(m_view.map(a.toQPointF()), m_view.map(b.toQPointF()));
}

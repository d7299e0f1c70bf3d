/*
 * Turns mouse input on the canvas into calls on the measurement dialog and draws the matching
 * highlight. With the button up, each move looks for the nearest segment and hands it to the
 * dialog; with the button down, the move updates a point pair running from the press to the
 * pointer. Releasing the button passes on the shape that was hovered last. The hover state and the
 * point pair are shared with painting, which shows the dragged line or the hovered outline, not
 * both. Moves do nothing until a dialog has been set.
 */
#include "MeasureTool.h"

#include "CanvasViewState.h"
#include "CanvasHost.h"
#include "CubicBezier.h"
#include "EditWindow.h"
#include "KeyboardModifiers.h"
#include "LaserEvent.h"
#include "MeasureToolDialog.h"
#include "NodePickers.h"
#include "PathShape.h"
#include "Prefs.h"
#include "ProgramPointers.h"
#include "ProjectDocument.h"
#include "ShapeIterator.h"
#include "Snapping.h"
#include "ToolFactory.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPen>

#include <algorithm>
#include <cmath>

// Compares the length l with the gap between the components. For (10, 2), l is 10.2 and the gap 8,
// so d2 = 2.2 is below 8 and the result is (10, 0). For (10, 8), l is 12.8 and the gap only 2, so
// both differences exceed it and the result is the diagonal (10, 10).
Point2 MeasureTool::constrain(Point2 d)
{
    const float l = d.length();
    const float b = std::fabs(d.y) - std::fabs(d.x);
    const float d1 = std::fabs(b - l);
    const float d2 = std::fabs(-b - l);
    const float ab = std::fabs(b);
    if (d1 > d2 && d2 < ab)
        return Point2(d.x, 0);
    if (d1 < d2 && d1 < ab)
        return Point2(0, d.y);
    if (d2 > ab && d1 > ab) {
        // copysign keeps the quadrant: (-10, 8) becomes (-10, 10).
        const float m = std::max(std::fabs(d.x), std::fabs(d.y));
        return Point2(std::copysign(m, d.x), std::copysign(m, d.y));
    }
    return d;
}

void MeasureTool::mouseDown(Point2 world)
{
    Point2 p = world;
    Prefs &prefs = canvasPrefs();
    // Holding Ctrl turns snapping off, here as in the move and the release.
    if (!KeyboardModifiers::ctrlHeld())
        SnapPointToScene(viewState(), p, prefs.objectSnapEnabled(), prefs.gridSnapEnabled(),
                         nullptr, -1, -1, nullptr, 8, false, canvasPrefs());
    // Both ends start at the press, so a repaint before the first move draws a line of no length
    // instead of the previous one.
    anchor = current = p;
    buttonDown = true;
}

void MeasureTool::mouseMove(Point2 world)
{
    if (!m_dialog)
        return;
    Point2 p = world;
    // Reset first, because with Ctrl held nothing refills it and the cursor below would still show
    // the last snap.
    lastSnap.reset();
    if (!KeyboardModifiers::ctrlHeld())
        SnapPointWithPrefs(viewState(), p, nullptr, -1, -1, &lastSnap, 8, false, canvasPrefs());
    // Applied after snapping, so the constraint wins and the end may leave the snapped point.
    if (KeyboardModifiers::shiftHeld())
        p = anchor + constrain(p - anchor);
    setSnapCursor(lastSnap.kind, Cursor_Arrow);
    if (buttonDown) {
        current = p;
        m_dialog->setPoints(anchor, current);
    } else {
        hover(p);
    }
    repaintRequested = true;
    SendLaserEvent(LE_Repaint);
}

void MeasureTool::hover(Point2 p)
{
    if (!CurrentDocument)
        return;
    // The pick radius is in pixels and shapes are in world units, hence the factor.
    const float radius = viewState().nodePickRadius * viewState().viewMmPerPixel;
    float distance = radius;
    SegmentHit best;
    for (ShapeIterator it(CurrentDocument->firstShape()); it.current(); it.next(true)) {
        Shape *s = it.current();
        if (s->type() == Shape::Kind_Group || s->type() == Shape::Kind_Bitmap || s->isHidden())
            continue;
        Rect2 box = s->boundingBox();
        // The box is grown by the radius, so a pointer just outside an edge still reaches the
        // exact test.
        if (p.x < box.x - radius || p.x > box.x + box.width + radius || p.y < box.y - radius
            || p.y > box.y + box.height + radius)
            continue;
        NearestSegmentOfShape(p, s, best, distance);
    }
    // Compared in pixels: 0.4 mm at 0.1 mm per pixel counts as 4. A miss leaves the last hovered
    // segment in place, in the dialog and on the canvas.
    if (!best.shape || distance / viewState().viewMmPerPixel > canvasPrefs().clickSelectTolerance())
        return;
    if (best.shape == hoveredShape && best.primitive == hoveredSegment)
        return;
    hoveredShape = best.shape;
    hoveredSegment = best.primitive;
    m_dialog->setSegment(hoveredShape, hoveredSegment);
}

void MeasureTool::mouseUp(Point2 world)
{
    buttonDown = false;
    Point2 p = world;
    Prefs &prefs = canvasPrefs();
    if (!KeyboardModifiers::ctrlHeld())
        SnapPointToScene(viewState(), p, prefs.objectSnapEnabled(), prefs.gridSnapEnabled(),
                         nullptr, -1, -1, nullptr, 8, false, canvasPrefs());
    current = p;
    // A null shape is allowed here and empties the dialog.
    if (m_dialog)
        m_dialog->setShape(hoveredShape);
    repaintRequested = true;
}

bool MeasureTool::keyPress(QKeyEvent *event)
{
    // Only Escape is consumed; returning false leaves other keys to the caller.
    if (event->key() != Qt::Key_Escape)
        return false;
    if (canvas && canvas->host())
        canvas->host()->setTool(ToolId_Selection);
    return true;
}

void MeasureTool::paint(QPainter *painter)
{
    if (!canvas)
        return;
    painter->save();
    painter->setBrush(Qt::NoBrush);
    if (buttonDown) {
        painter->setPen(QPen(QColor(255, 0, 255, 192), 2));
        painter->drawLine(canvas->worldToScreen(anchor).toQPointF(),
                          canvas->worldToScreen(current).toQPointF());
        // The early return needs its own restore to balance the save above.
        painter->restore();
        return;
    }
    PathShape *outline = hoveredShape && !hoveredShape->isHidden() ? hoveredShape->toPath()
                                                                     : nullptr;
    if (outline) {
        const Transform2 world = hoveredShape->worldTransform();
        QVector<Point2> flat;
        for (int i = 0; i < outline->prims.size(); ++i) {
            const PathPrim &prim = outline->prims.at(i);
            if (!outline->primIsValid(prim))
                continue;
            painter->setPen(i == hoveredSegment ? QPen(QColor(255, 0, 255, 192), 3)
                                                : QPen(QColor(0, 255, 0, 96), 3));
            const Point2 a = canvas->worldToScreen(world.map(outline->verts.at(prim.start).pos));
            const Point2 b = canvas->worldToScreen(world.map(outline->verts.at(prim.end).pos));
            if (prim.kind != PathPrim::Cubic) {
                painter->drawLine(a.toQPointF(), b.toQPointF());
                continue;
            }
            // A cubic takes its first handle from cp1 of the start vertex and its second from cp2
            // of the end vertex.
            const Point2 c1 = canvas->worldToScreen(
                    world.map(outline->verts.at(prim.start).cp1));
            const Point2 c2 = canvas->worldToScreen(world.map(outline->verts.at(prim.end).cp2));
            flat.clear();
            // Flattened after mapping to the screen, so the smoothness follows the zoom.
            FlattenCubicBezier(a, c1, c2, b, 1.0f, flat);
            QPolygonF line;
            for (Point2 q : qAsConst(flat))
                line << q.toQPointF();
            painter->drawPolyline(line);
        }
    }
    painter->restore();
}

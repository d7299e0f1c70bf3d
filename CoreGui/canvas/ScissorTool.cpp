/*
 * Hovering finds the nearest segment among the document's shapes, asks the node editor for the cut
 * around that point and stores the shape with the cut's validity. Painting draws that stored piece
 * in red, and releasing the button trims it, or deletes the whole shape when there is no valid
 * cut. Shape, validity flag and editor state belong together and are reset together. Since the
 * document can change between hover and use, painting and releasing take the shape through
 * liveShape and not from the stored pointer.
 */
#include "ScissorTool.h"

#include "CanvasViewState.h"
#include "CanvasHost.h"
#include "EditWindow.h"
#include "GroupShape.h"
#include "KeyboardModifiers.h"
#include "LaserEvent.h"
#include "NodePickers.h"
#include "PathShape.h"
#include "Prefs.h"
#include "ProgramPointers.h"
#include "ProjectDocument.h"
#include "SegmentHit.h"
#include "ShapeBoundsIndex.h"
#include "UndoDeleteShapes.h"
#include "UndoManager.h"

#include <QCoreApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPen>

#include <algorithm>
#include <cmath>

namespace {

// The point of primitive i at parameter t, in the path's own coordinates.
Point2 pointAt(PathShape *path, int i, float t)
{
    const PathPrim &p = path->prims.at(i);
    const PathVertex &a = path->verts.at(p.start);
    const PathVertex &b = path->verts.at(p.end);
    if (p.kind != PathPrim::Cubic)
        return a.pos + (b.pos - a.pos) * t;
    // The curve uses cp1 of its start vertex and cp2 of its end vertex; at t = 0.5 the four points
    // weigh 1/8, 3/8, 3/8 and 1/8.
    const float u = 1 - t;
    return a.pos * (u * u * u) + a.cp1 * (3 * u * u * t) + b.cp2 * (3 * u * t * t)
            + b.pos * (t * t * t);
}

// Primitive i from t0 to t1 onto the painter path, curves in short straight steps.
void addPiece(QPainterPath &out, PathShape *path, int i, float t0, float t1, const QTransform &m,
              bool start)
{
    const Point2 a = pointAt(path, i, t0);
    // Without start the piece continues from where the painter path ended, so the caller must pass
    // adjoining pieces in order. An empty path gets its moveTo in either case.
    if (start || out.elementCount() == 0)
        out.moveTo(m.map(a.toQPointF()));
    if (path->prims.at(i).kind != PathPrim::Cubic) {
        out.lineTo(m.map(pointAt(path, i, t1).toQPointF()));
        return;
    }
    // Steps of about 1.5 px along the curve's control polygon.
    const PathVertex &s = path->verts.at(path->prims.at(i).start);
    const PathVertex &e = path->verts.at(path->prims.at(i).end);
    const QPointF q[4] = {m.map(s.pos.toQPointF()), m.map(s.cp1.toQPointF()),
                          m.map(e.cp2.toQPointF()), m.map(e.pos.toQPointF())};
    double len = 0;
    for (int k = 1; k < 4; ++k)
        len += std::hypot(q[k].x() - q[k - 1].x(), q[k].y() - q[k - 1].y());
    // A control polygon of 300 px drawn from t 0 to 0.5 takes 300 * 0.5 / 1.5 = 100 steps. The
    // clamp gives tiny pieces one step and stops huge zooms at 512.
    const int steps = std::clamp(int(len * std::abs(t1 - t0) / 1.5), 1, 512);
    for (int k = 1; k <= steps; ++k)
        out.lineTo(m.map(pointAt(path, i, t0 + (t1 - t0) * float(k) / float(steps)).toQPointF()));
}

} // namespace

ScissorTool::ScissorTool(EditWindow *canvas) : UITool(canvas)
{
    m_editor.tolerance = 0.05f;
    m_editor.clear();
}

void ScissorTool::mouseDown(Point2 p)
{
    m_press = m_current = p;
    m_buttonDown = true;
}

void ScissorTool::clearIndication()
{
    if (m_shape || m_cutValid)
        m_editor.clear();
    m_shape = nullptr;
    m_cutValid = false;
}

// Also forgets the cut when the shape has left the document, so later calls don't use editor state
// that refers to it.
Shape *ScissorTool::liveShape()
{
    if (!m_shape || !CurrentDocument)
        return nullptr;
    // Compared by pointer only: an undo may have taken the shape out since the hover.
    const QVector<Shape *> all = CurrentDocument->allShapes(false);
    if (!all.contains(m_shape)) {
        m_shape = nullptr;
        m_cutValid = false;
        m_editor.clear();
    }
    return m_shape;
}

void ScissorTool::mouseMove(Point2 q)
{
    CanvasHost *host = canvas ? canvas->host() : nullptr;
    // The indication is frozen while the button is down, so the release cuts what was shown at the
    // press, wherever the pointer has moved since.
    if (m_buttonDown) {
        m_current = q;
        setArrowCursor();
        return;
    }
    ProjectDocument *doc = CurrentDocument;
    if (!doc)
        return;
    const float reach = viewState().nodePickRadius * viewState().mmPerPixel();
    float distance = reach;
    SegmentHit hit;
    bool grouped = false;
    const ShapeBoundsIndex &index = doc->boundsIndex();
    QVector<int> near;
    // The query only narrows the candidates to those near the pointer; the exact distance is
    // measured per segment below.
    index.query(Rect2(q.x - reach, q.y - reach, 2 * reach, 2 * reach), near);
    for (int position : qAsConst(near)) {
        Shape *top = index.shapeAt(position);
        if (top->type() == Shape::Kind_Group) {
            // All candidates share hit and distance, so grouped has to follow the latest winner: a
            // closer member sets it, and a still closer ungrouped shape clears it again.
            for (Shape *leaf : static_cast<GroupShape *>(top)->leafShapes()) {
                if (!leaf->isHidden() && HasSegments(leaf)
                    && NearestSegmentOfShape(q, leaf, hit, distance))
                    grouped = true;
            }
        } else if (!top->isHidden() && HasSegments(top)
                   && NearestSegmentOfShape(q, top, hit, distance)) {
            grouped = false;
        }
    }
    // Back in screen pixels for the tolerance. Without a hit, NoDistance is so large that the
    // branch for nothing indicated is taken.
    const float d = hit.shape ? distance / viewState().mmPerPixel() : NoDistance;
    if (d > canvasPrefs().clickSelectTolerance()) {
        setArrowCursor();
        if (host)
            host->clearHighlitMessage();
        clearIndication();
    } else if (grouped) {
        if (host)
            host->setHighlitMessage(QCoreApplication::translate(
                                            "ScissorTool",
                                            "Indicated shape is grouped - Ungroup first to trim"),
                                    true);
        setArrowCursor();
        clearIndication();
    } else {
        setCursorEntry(Cursor_Trim);
        m_shape = hit.shape;
        m_cutValid = m_editor.cutPathAt(hit.shape, hit.primitive, hit.t);
        // A cut from the very start of the run to its very end removes everything, so it is
        // treated as no cut and the release deletes the whole shape. The end is compared with a
        // small slack for rounding.
        if (m_cutValid && m_editor.path && m_editor.startIndex == 0 && m_editor.startParam == 0.0f
            && m_editor.endIndex == m_editor.run.size() - 1
            && m_editor.endParam >= 0.999999f)
            m_cutValid = false;
    }
    repaintRequested = true;
    // The canvas is updated directly when the event call returns false.
    if (!SendLaserEvent(LE_Repaint) && canvas)
        canvas->update();
}

void ScissorTool::mouseUp(Point2 q)
{
    // The cut comes from the last hover and q plays no part in it. Clearing the shape afterwards
    // means that another move has to indicate something before a further click can cut.
    if (Shape *shape = liveShape()) {
        if (m_cutValid) {
            m_editor.trimSelection(!KeyboardModifiers::ctrlHeld());
            m_editor.clear();
        } else {
            GlobalUndoManager.addUndo(new UndoDeleteShapes(QVector<Shape *>{shape}, false));
        }
    }
    m_shape = nullptr;
    m_cutValid = false;
    m_buttonDown = false;
    m_current = q;
    repaintRequested = true;
}

void ScissorTool::paint(QPainter *painter)
{
    Shape *shape = liveShape();
    if (!painter || !canvas || !shape || shape->isHidden())
        return;
    // With a valid cut the run's indices refer to the editor's path, so the primitives must be
    // read from there and not from the shape.
    PathShape *path = m_cutValid ? m_editor.path : shape->toPath();
    if (!path)
        return;
    // Qt applies the left matrix first: local to world, then world to screen.
    const QTransform m = shape->worldTransform().toQTransform() * canvas->worldToScreenTransform();
    QPainterPath piece;
    if (m_cutValid) {
        // The cuts are positions in the run of segments; a closed run may wrap past its end.
        const QVector<int> &run = m_editor.run;
        const int n = run.size();
        const int si = m_editor.startIndex, ei = m_editor.endIndex;
        // With four segments, a cut from 3 to 1 visits 3, 0 and 1. The steps limit allows n + 1
        // visits, because a cut that wraps fully comes back to its first segment.
        for (int k = si, steps = 0; n > 0 && k >= 0 && k < n && steps <= n; ++steps) {
            const bool first = steps == 0;
            const int i = run.at(k);
            if (i < 0 || i >= path->prims.size())
                break;
            const float t0 = first ? m_editor.startParam : 0.0f;
            // Start and end share a segment but the end lies before the start: from 0.7 round to
            // 0.3, the first visit draws 0.7 to 1 and the last one 0 to 0.3. Without this test the
            // first visit would draw 0.7 back to 0.3 and stop.
            const bool wrapsWhole = first && si == ei && m_editor.startParam >= m_editor.endParam;
            if (k == ei && !wrapsWhole) {
                addPiece(piece, path, i, t0, m_editor.endParam, m, first);
                break;
            }
            addPiece(piece, path, i, t0, 1.0f, m, first);
            k = (k + 1) % n;
        }
    } else {
        // A new subpath begins where a primitive does not start at the vertex the previous one
        // ended on, so separate outlines are not joined by a line.
        for (int i = 0; i < path->prims.size(); ++i)
            if (path->primIsValid(path->prims.at(i)))
                addPiece(piece, path, i, 0.0f, 1.0f, m,
                         i == 0 || path->prims.at(i).start != path->prims.at(i - 1).end);
    }
    painter->save();
    painter->setPen(QPen(QColor(255, 0, 0, 96), 3));
    painter->setBrush(Qt::NoBrush);
    painter->drawPath(piece);
    if (m_cutValid) {
        painter->setPen(Qt::NoPen);
        painter->setBrush(QColor(255, 0, 0, 128));
        // The two cut points are mapped by the view alone, without the shape's transform applied
        // to the pieces.
        const QTransform view = canvas->worldToScreenTransform();
        for (Point2 p : {m_editor.startPoint, m_editor.endPoint})
            painter->drawEllipse(view.map(p.toQPointF()), 3.0, 3.0);
    }
    painter->restore();
}

/*
 * Builds a path from presses, drags and moves, keeping the segment under the pointer as the newest
 * undo step, which is undone and made again as the pointer moves. mouseDown chooses a state;
 * mouseMove, also called by mouseUp, passes it to stateUpdate, which runs the update for a first
 * segment (1), a further point (2), an adopted path's end (3, then 4 from the next press) or a
 * join (5). placed counts the fixed points, so the rubber-band vertex has index placed. Fixing a
 * point means dropping ownStep, otherwise the next move would undo it.
 */
#include "LineTool.h"

#include "CanvasViewState.h"
#include "CanvasHost.h"
#include "CutLayer.h"
#include "EditWindow.h"
#include "KeyboardModifiers.h"
#include "LaserEvent.h"
#include "LayerLists.h"
#include "LineHelpers.h"
#include "Palette.h"
#include "PathShape.h"
#include "Prefs.h"
#include "ProgramPointers.h"
#include "ProjectDocument.h"
#include "ShapeJoiner.h"
#include "Snapping.h"
#include "UndoAddLinePoint.h"
#include "UndoBakeTransform.h"
#include "UndoClosePath.h"
#include "UndoEditPrims.h"
#include "UndoEditVerts.h"
#include "UndoImportShape.h"
#include "UndoManager.h"
#include "UndoReversePath.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QPen>

#include <algorithm>
#include <cmath>

bool LineTool::showNodes = true;

namespace {

// A click that moves this far in pixels becomes a drag that sets the point's handles.
constexpr float dragPixels = 12.0f;
constexpr float closeTolerance = 1e-4f;
// These are half sizes in screen pixels: paint draws squares 2 * h wide, so an entry of 3 gives a
// marker 6 pixels across.
constexpr int handleSizes[] = {3, 4, 5, 7};

int readHandleSize(const Prefs &prefs)
{
    const int size = prefs.nodeCursorSize;
    return size >= 0 && size < 4 ? handleSizes[size] : 3;
}

CutSetting *currentLayerSetting()
{
    // Until the palette has a current slot, lines go on the first layer.
    return layerCutSetting(std::max(CurrentPaletteIndex, 0), false);
}

// The ends follow the primitives, not the vertex order; only a path without primitives falls back
// to its vertex list.
int firstVertexOf(const PathShape *p)
{
    return p->prims.isEmpty() ? 0 : p->prims.at(0).start;
}

int lastVertexOf(const PathShape *p)
{
    return p->prims.isEmpty() ? p->verts.size() - 1 : p->prims.at(p->prims.size() - 1).end;
}

QString addLineName()
{
    return QCoreApplication::translate("UndoAddLinePoint", "Add line", "undo name for 'Add line'");
}

// True only for a top-level shape linked into the document's list. The head has no prev, just like
// an unlinked shape, so it needs its own comparison. The shape itself is read here, so the pointer
// must still be valid.
bool inDocument(const Shape *s)
{
    return CurrentDocument && s && !s->parent
            && (s->prev || CurrentDocument->shapes.head == s);
}

// The handles of a point from the directions to its neighbours, a third of the way and a bit.
PathVertex smoothed(PathVertex v, const Point2 *previous, const Point2 *next)
{
    // For a smooth point both handles lie on one tangent, the sum of the two directions, each 0.35
    // of its own neighbour's distance away. With neighbours (0, 0) and (30, 0), the point (10, 0)
    // gets cp1 (17, 0) and cp2 (6.5, 0). A missing or coinciding neighbour adds nothing, and if
    // the directions cancel, both handles stay on the point.
    const Point2 p = v.pos;
    if (!v.smooth) {
        v.cp1 = v.cp2 = p;
        return v;
    }
    Point2 in(0, 0), out(0, 0);
    if (previous && (p - *previous).lengthSquared() > 1e-6f)
        in = p - *previous;
    if (next && (*next - p).lengthSquared() > 1e-6f)
        out = *next - p;
    Point2 t = in + out;
    const float len = std::sqrt(t.lengthSquared());
    t = len > 0.0f ? t * (1.0f / len) : Point2(0, 0);
    v.cp1 = p + t * (std::sqrt(out.lengthSquared()) * 0.35f);
    v.cp2 = p - t * (std::sqrt(in.lengthSquared()) * 0.35f);
    return v;
}

} // namespace

LineTool::LineTool(EditWindow *canvas) : UITool(canvas)
{
    handleSize = readHandleSize(canvasPrefs());
    showHint();
}

LineTool::~LineTool()
{
    clearHint();
    if (canvas)
        canvas->setCursor(cursor(Cursor_Arrow, viewState().cursorScale, canvasPrefs()));
}

void LineTool::showHint()
{
    // mouseMove calls this on each move without a button, so the flag keeps the message from being
    // set again and again.
    if (hintShown || !canvas || !canvas->host())
        return;
    canvas->host()->setHighlitMessage(
            QCoreApplication::translate(
                    "LineTool", "Press the (S) key to toggle between smooth and corner point mode"),
            true);
    hintShown = true;
}

void LineTool::clearHint()
{
    if (!hintShown)
        return;
    hintShown = false;
    if (canvas && canvas->host())
        canvas->host()->clearHighlitMessage();
}

Point2 LineTool::constrain(Point2 p, Point2 anchor)
{
    // Each score is zero when the offset already has that direction, and the lowest wins. For (10,
    // 2) they are about 2.2 horizontal, 18.2 vertical and 8 diagonal, so y becomes 0; for (10, 7)
    // they are about 9.2, 15.2 and 3, so the result is (10, 10). A tie, as with a zero offset,
    // leaves the point unchanged.
    Point2 d = p - anchor;
    const float l = std::sqrt(d.lengthSquared());
    const float big = std::fabs(d.y) - std::fabs(d.x);
    const float horizontal = l + big;
    const float vertical = l - big;
    const float diagonal = std::fabs(big);
    if (horizontal < vertical && horizontal < diagonal) {
        d.y = 0;
    } else if (vertical < horizontal && vertical < diagonal) {
        d.x = 0;
    } else if (diagonal < horizontal && diagonal < vertical) {
        // The longer side sets both lengths, and copysign keeps the offset in its own quadrant.
        const float m = std::max(std::fabs(d.x), std::fabs(d.y));
        d = Point2(std::copysign(m, d.x), std::copysign(m, d.y));
    }
    return anchor + d;
}

PathVertex LineTool::smoothVertex(const PathShape *p, int i)
{
    // Neighbours are taken by index. An end vertex has only one, so its tangent points straight
    // along that segment and the handle on the open side stays on the point.
    const int n = p->verts.size();
    const Point2 *previous = i > 0 ? &p->verts.at(i - 1).pos : nullptr;
    const Point2 *next = i + 1 < n ? &p->verts.at(i + 1).pos : nullptr;
    return smoothed(p->verts.at(i), previous, next);
}

PathVertex LineTool::closingSmoothVertex(const PathShape *p)
{
    // The last vertex must still be the last placed point, so addPoint calls this before it adds
    // the closing point. Afterwards the previous neighbour would be the first point's own
    // position.
    const int f = firstVertexOf(p);
    if (p->prims.isEmpty())
        return p->verts.at(f);
    const Point2 previous = p->verts.at(lastVertexOf(p)).pos;
    const Point2 next = p->verts.at(p->prims.at(0).end).pos;
    return smoothed(p->verts.at(f), &previous, &next);
}

void LineTool::snap(Point2 &p, SnapResult *result)
{
    Prefs &prefs = canvasPrefs();
    // Ctrl inverts the object snap preference while it is held: it turns snapping off where it is
    // on, and on where it is off.
    const bool objectSnap = prefs.objectSnapEnabled() != KeyboardModifiers::ctrlHeld();
    // The rubber-band point and segment of the own path must not catch the pointer.
    SnapPointToScene(viewState(), p, objectSnap, prefs.gridSnapEnabled(), path, placed, placed - 1,
                     result, 8, false, canvasPrefs());
}

void LineTool::cursorForSnap()
{
    setSnapCursor(lastSnap.kind, smooth ? Cursor_FilletPoint : Cursor_PointCorner);
}

void LineTool::mouseDown(Point2 world)
{
    // This has to come before the state is chosen, because a line that has left the design resets
    // placed and state, and the press then starts a new one.
    lineStillThere();
    lastRaw = world;
    attached = false;
    clearHint();
    if (placed > 1) {
        // The first two presses both run in state 1, since together they define one segment. From
        // the third on, a press adds a point in state 2. The press after adopting a path goes to
        // state 4 and saves the handles dragged on the adopted end, because a new drag overwrites
        // dragControl and mirroredControl.
        if (state == 1 || state == 4) {
            state = 2;
        } else if (state == 3) {
            state = 4;
            savedDragControl = dragControl;
            savedMirroredControl = mirroredControl;
        }
    } else {
        state = 1;
    }
    Point2 p = world;
    SnapResult hit;
    snap(p, &hit);
    if (hit.kind == SnapKind_Vertex && hit.shape && hit.shape != path
        && hit.shape->type() == Shape::Kind_Path) {
        auto *other = static_cast<PathShape *>(hit.shape);
        // Only an open path on the current layer and in the document can be extended or joined,
        // and only at an end vertex; a snap to an inner vertex is just a position.
        if (!other->isClosed() && !other->prims.isEmpty()
            && other->cutSetting == currentLayerSetting() && inDocument(other)) {
            const bool atFirst = hit.index == firstVertexOf(other);
            const bool atLast = hit.index == lastVertexOf(other);
            if (placed == 0) {
                if (atFirst || atLast) {
                    // All vertices of the adopted path count as placed, so the next point follows
                    // its last one. A click on its first vertex therefore needs the path reversed
                    // before it is extended.
                    placed = other->verts.size();
                    lastPoint = hit.point;
                    path = other;
                    attached = true;
                    reverseNeeded = atFirst && !atLast;
                    state = 3;
                }
            } else if (atFirst || atLast) {
                lastPoint = hit.point;
                stateBeforeJoin = state;
                state = 5;
                joinTarget = other;
                attached = true;
            }
        }
    }
    // The constraint runs after the snap, so with Shift held the direction from the last point
    // wins over the snapped position.
    if (KeyboardModifiers::shiftHeld() && placed > 0)
        p = constrain(p, lastPoint);
    pressPoint = pointerPoint = p;
    pressed = true;
    dragging = false;
    smooth = smoothMode;
}

void LineTool::mouseMove(Point2 world)
{
    if (!pressed)
        lineStillThere();
    lastRaw = world;
    Point2 p = world;
    if (pressed) {
        clearHint();
        // The distance is turned into screen pixels, so the threshold feels the same at any zoom:
        // at 0.1 mm per pixel a drag starts at 1.2 mm. Once started, it stays a drag even if the
        // pointer comes back to the press point.
        if (!dragging && (p - pressPoint).length() / viewState().viewMmPerPixel < dragPixels) {
            setArrowCursor();
            stateUpdate();
            return;
        }
        dragging = true;
        // A drag makes a smooth point whatever smoothMode says; the next move without a button
        // restores the mode.
        smooth = true;
        if (KeyboardModifiers::shiftHeld())
            p = constrain(p, pressPoint);
        dragControl = p;
        // The second handle is the pointer reflected through the pressed point: a press at (10,
        // 10) dragged to (14, 12) gives (6, 8).
        mirroredControl = pressPoint * 2.0f - p;
        setCursorEntry(Cursor_FilletPoint);
        repaintRequested = true;
    } else {
        smooth = smoothMode;
        showHint();
        lastSnap.reset();
        snap(p, &lastSnap);
        if (KeyboardModifiers::shiftHeld() && placed > 0)
            p = constrain(p, lastPoint);
        cursorForSnap();
        pointerPoint = p;
    }
    stateUpdate();
}

void LineTool::refresh()
{
    mouseMove(lastRaw);
}

void LineTool::mouseUp(Point2 world)
{
    if (!pressed)
        return;
    if (placed == 0)
        first = FirstPoint{pressPoint, smooth, dragControl, mirroredControl, dragging};
    // The last position is handled while pressed is still true, so a drag ends at the release
    // point instead of counting as a hover move.
    mouseMove(world);
    pressed = false;
    previousPoint = lastPoint;
    lastPoint = pressPoint;
    lastDragged = dragging;
    // Dropping ownStep leaves the newest step in the history as the fixed point. State 1 keeps it
    // because the second point still edits the same path, and state 3 because the extension so far
    // is only a preview.
    if (state != 1 && state != 3)
        ownStep = nullptr;
    // The reversal is now part of the fixed step; doing it again would continue from the wrong
    // end.
    if (state == 4)
        reverseNeeded = false;
    // closed was set by the last update, when the new point fell on the first one. The line is
    // complete, so it is simplified and let go.
    if (closed) {
        if (!joinTarget && placed > 1)
            simplify();
        reset();
    } else {
        // A press that adopted a path's end placed no point of its own; one on another
        // path's end did, which counts if the join fails and drawing goes on.
        if (attached && state != 5)
            first.handles = true;
        else
            ++placed;
        attached = false;
    }
    if (state == 1 && placed > 1) {
        ownStep = nullptr;
        state = 2;
    } else if (state == 4) {
        state = 2;
    }
    // This hover move starts the rubber band from the point just fixed. For a join made by a plain
    // click it is also the call that carries the join out, since joinUpdate does nothing while the
    // button is down without a drag.
    mouseMove(world);
}

void LineTool::takeOwnStep()
{
    // Called once the step or its group is complete, so that undoOwnStep later takes back the
    // whole update and not a part of it.
    ownStep = GlobalUndoManager.newestUndo();
    ownStepCount = GlobalUndoManager.undoList.count;
}

bool LineTool::lineStillThere()
{
    // The window's Undo works between clicks: it may have taken the line out of the design,
    // and a later step may have freed it. The list is searched without touching the path.
    if (!path || (CurrentDocument && CurrentDocument->shapes.contains(path)))
        return true;
    reset();
    return false;
}

void LineTool::undoOwnStep()
{
    // A step that is no longer the newest is history now: forgotten, never undone. The count
    // tells the own step from a later one made where a freed one was.
    if (ownStep && GlobalUndoManager.undoList.count == ownStepCount
        && GlobalUndoManager.newestUndo() == ownStep) {
        // finishEdit returns at once while this flag is set, so an undo that reaches it does not
        // end the line being drawn.
        undoingOwnStep = true;
        GlobalUndoManager.undo();
        undoingOwnStep = false;
    }
    ownStep = nullptr;
}

void LineTool::stateUpdate()
{
    switch (state) {
    case 1:
        firstSegmentUpdate();
        break;
    case 2:
        // The order matters: the old rubber band goes first, then the new one is added and
        // remembered. The history therefore does not grow while the pointer moves.
        undoOwnStep();
        addingUpdate();
        takeOwnStep();
        break;
    case 3:
        extensionUpdate();
        break;
    case 4:
        // Once the extension has closed the path, it is left as it is until mouseUp finishes it;
        // there is no end left to add to.
        if (!closed)
            extensionUpdate();
        break;
    case 5:
        joinUpdate();
        break;
    default:
        break;
    }
}

PathVertex LineTool::pointerVertex() const
{
    return PathVertex(pointerPoint, pointerPoint, pointerPoint, smooth ? 1 : 0);
}

// The first segment is created once and then changed in place, so the first two points share a
// single undo step. Until the first point is released the far end sits on the press point, or on
// the dragged handle.
void LineTool::firstSegmentUpdate()
{
    const quint8 flag = smooth ? 1 : 0;
    PathVertex b;
    if (placed == 0) {
        const Point2 end = dragging ? dragControl : pressPoint;
        b = PathVertex(end, end, end, flag);
    } else if (pressed && dragging) {
        b = PathVertex(pressPoint, dragControl, mirroredControl, flag);
    } else {
        b = pointerVertex();
    }
    if (!ownStep) {
        if (placed != 0 || !CurrentDocument)
            return;
        // Both handles start on the point itself, and a drag pulls them out. One smooth end is
        // enough to make the segment a cubic, here and in the update below.
        PathVertex a(pressPoint, pressPoint, pressPoint, flag);
        if (dragging) {
            a.cp1 = dragControl;
            a.cp2 = mirroredControl;
        }
        path = new PathShape;
        path->cutSetting = currentLayerSetting();
        path->verts.edit() = {a, b};
        path->prims.edit() = {PathPrim{(a.smooth || b.smooth) ? PathPrim::Cubic : PathPrim::Line,
                                       0, 1}};
        path->invalidate();
        GlobalUndoManager.addUndo(new UndoImportShape(
                path, QCoreApplication::translate("QObject", "New Line")));
        takeOwnStep();
    } else if (path && path->verts.size() >= 2 && !path->prims.isEmpty()) {
        QVector<PathVertex> &v = path->verts.edit();
        if (placed == 0) {
            v[0] = PathVertex(pressPoint, pressPoint, pressPoint, flag);
            if (dragging) {
                v[0].cp1 = dragControl;
                v[0].cp2 = mirroredControl;
            }
        }
        // The vertex is written without an undo step, so the change notice, the geometry revision
        // and the bounds have to be brought up to date here.
        v[1] = b;
        path->prims.edit()[0].kind = (v[0].smooth || b.smooth) ? PathPrim::Cubic : PathPrim::Line;
        path->notifyFullChange();
        ++shapeGeometryRevision;
    }
    if (path)
        path->updateBounds();
    repaintRequested = true;
}

void LineTool::addPoint(PathVertex n, QVector<VertexEdit> &edits)
{
    const int f = firstVertexOf(path);
    const PathVertex &firstVertex = path->verts.at(f);
    // Closing onto a smooth first point: the closing point takes matching handles.
    if (firstVertex.smooth && FuzzyEqual(firstVertex.pos, pointerPoint)) {
        PathVertex c = firstVertex;
        // Handles the user dragged on the first point are kept. Otherwise they are worked out
        // anew, now that the point has a neighbour on both sides, and queued as an edit of the
        // first vertex too, so both copies of the corner agree.
        if (!first.handles) {
            c = closingSmoothVertex(path);
            edits.append(VertexEdit{c, f, path});
        }
        n.pos = c.pos;
        n.cp1 = c.cp1;
        n.cp2 = c.cp2;
        smooth = true;
        n.smooth = 1;
    }
    const int lastPlaced = std::min(placed - 1, path->verts.size() - 1);
    const PathVertex &before = path->verts.at(std::max(lastPlaced, 0));
    // The handle edits for the previous point may still be waiting in edits, so a corner just
    // dragged on an adopted end can read as not smooth here. lastDragged makes its segment a cubic
    // all the same.
    const bool cubic = smooth || before.smooth || (!before.smooth && !pressed && lastDragged);
    GlobalUndoManager.addUndo(
            new UndoAddLinePoint(path, n, cubic ? PathPrim::Cubic : PathPrim::Line));
}

void LineTool::addingUpdate()
{
    if (!path || path->verts.isEmpty())
        return;
    // The point, the handle edits and the closing form one group, so undoOwnStep removes them
    // together on the next move.
    GlobalUndoManager.beginGroup();
    PathVertex n = pointerVertex();
    if (pressed && dragging)
        n = PathVertex(pressPoint, dragControl, mirroredControl, smooth ? 1 : 0);
    QVector<VertexEdit> edits;
    addPoint(n, edits);
    const int lastPlaced = placed - 1;
    // The automatic handles of the last fixed point depend on the next one, which moves with the
    // pointer, so they are computed again each time. Handles set by a drag are left alone.
    if (!lastDragged && lastPlaced >= 0 && lastPlaced < path->verts.size()) {
        const PathVertex v = smoothVertex(path, lastPlaced);
        if (!(v == path->verts.at(lastPlaced)))
            edits.append(VertexEdit{v, lastPlaced, path});
    }
    if (!edits.isEmpty())
        GlobalUndoManager.addUndo(new UndoEditVerts(edits));
    // The test reads the path after the point has been added. Moving off the first point undoes
    // the group and clears closed again.
    const int f = firstVertexOf(path);
    if (FuzzyEqual(path->verts.at(lastVertexOf(path)).pos, path->verts.at(f).pos)) {
        GlobalUndoManager.addUndo(new UndoClosePath(path, closeTolerance));
        closed = true;
    } else {
        closed = false;
    }
    GlobalUndoManager.endGroup();
    repaintRequested = true;
}

void LineTool::extensionUpdate()
{
    // While the button is down without a drag, the rubber band from the last hover move stays and
    // becomes the new point.
    if (!path || (pressed && !dragging))
        return;
    undoOwnStep();
    GlobalUndoManager.beginGroup();
    // New points are in world coordinates, whereas the adopted path's vertices go through its
    // transform. It is baked in first so that both share one space, and the reversal then makes
    // the clicked end the last vertex.
    GlobalUndoManager.addUndo(new UndoBakeTransform(path));
    if (reverseNeeded)
        GlobalUndoManager.addUndo(new UndoReversePath(path));
    GlobalUndoManager.setGroupName(addLineName());

    PathVertex n(pointerPoint, pointerPoint, pointerPoint, 0);
    if (pressed && dragging) {
        if (state == 3)
            n = PathVertex(dragControl, dragControl, dragControl, 0);
        else
            n = PathVertex(pressPoint, dragControl, mirroredControl, 1);
    }
    QVector<VertexEdit> edits;
    const int ai = std::min(placed - 1, path->verts.size() - 1);
    PathVertex attach = path->verts.at(ai);
    const PathVertex was = attach;
    const bool lastCubic = !path->prims.isEmpty() && path->prims.at(path->prims.size() - 1).kind == PathPrim::Cubic;
    // dragging stays true after the release until the next press, so in state 3 the handles
    // dragged on the adopted end also hold during the hover moves that follow. In state 4 that
    // drag is applied again from the saved controls, because undoOwnStep has just removed it.
    if (dragging) {
        if (state == 3) {
            attach.cp1 = dragControl;
            attach.cp2 = mirroredControl;
            attach.smooth = 1;
        } else if (lastDragged) {
            attach.cp1 = savedDragControl;
            attach.cp2 = savedMirroredControl;
            attach.smooth = 1;
        } else if (!(attach.smooth && lastCubic)) {
            attach.cp1 = attach.pos;
        }
    } else {
        if (smooth)
            n.smooth = 1;
        // An end that is a corner, or that was reached by a straight line, leaves without a curve
        // of its own; a smooth end after a cubic keeps its handle so the curve runs on.
        if (!attach.smooth || !lastCubic)
            attach.cp1 = attach.pos;
    }
    if (!(attach == was))
        edits.append(VertexEdit{attach, ai, path});
    addPoint(n, edits);
    if (!edits.isEmpty())
        GlobalUndoManager.addUndo(new UndoEditVerts(edits));
    const int f = firstVertexOf(path);
    if (FuzzyEqual(path->verts.at(lastVertexOf(path)).pos, path->verts.at(f).pos)) {
        GlobalUndoManager.addUndo(new UndoClosePath(path, closeTolerance));
        closed = true;
    } else {
        closed = false;
    }
    GlobalUndoManager.endGroup();
    repaintRequested = true;
    takeOwnStep();
}

void LineTool::joinUpdate()
{
    if (!path || !joinTarget || (pressed && !dragging))
        return;
    GlobalUndoManager.beginGroup();
    GlobalUndoManager.setGroupName(addLineName());
    // The rubber-band step is not undone here: its segment already reaches the target's end and
    // becomes the last one of the joined path.
    simplify();
    ShapeJoiner joiner;
    joiner.showProgress = false;
    joiner.setShapes({joinTarget, path});
    joiner.join();
    // A join replaces both paths by the joined one.
    const bool joined = !inDocument(path);
    if (joined)
        closed = true;
    else
        joinTarget = nullptr;
    GlobalUndoManager.endGroup();
    takeOwnStep();
    if (joined) {
        // One undo takes back the last point and the join.
        GlobalUndoManager.mergeLastTwo();
        reset();
    } else {
        state = 2;
    }
    repaintRequested = true;
}

void LineTool::simplify()
{
    if (!path)
        return;
    // The changes are made on copies and compared with the path, so only real differences are
    // recorded. They are appended to the newest undo step and do not become a step of their own.
    QVector<PathPrim> prims = path->prims.items();
    QVector<PathVertex> verts = path->verts.items();
    QVector<PrimEdit> primEdits;
    for (int i = 0; i < prims.size(); ++i) {
        PathPrim &p = prims[i];
        if (p.start < 0 || p.end < 0 || p.start >= verts.size() || p.end >= verts.size())
            continue;
        PathVertex &a = verts[p.start];
        PathVertex &b = verts[p.end];
        if (p.kind == PathPrim::Cubic) {
            // A cubic is straight if its handles sit on its ends or on the chord between them.
            // From (0, 0) to (10, 0), handles at (3, 0) and (7, 0) make it a line, while one
            // overshooting to (12, 0) is 2 away from the segment and keeps the cubic.
            const bool onVertices = FuzzyEqual(a.cp1, a.pos) && FuzzyEqual(b.cp2, b.pos);
            const bool onChord = PointSegmentDistance(a.cp1, a.pos, b.pos) < 1e-4f
                    && PointSegmentDistance(b.cp2, a.pos, b.pos) < 1e-4f;
            if (onVertices || onChord) {
                p.kind = PathPrim::Line;
                primEdits.append(PrimEdit{p, i, path});
            }
        }
        if (p.kind == PathPrim::Line) {
            // Line handles carry no geometry; (1, 0) is what a plain line stores there.
            a.cp1 = Point2(1, 0);
            b.cp2 = Point2(1, 0);
            a.smooth = 0;
            b.smooth = 0;
        }
    }
    QVector<VertexEdit> vertEdits;
    for (int i = 0; i < verts.size(); ++i) {
        if (!(verts.at(i) == path->verts.at(i)))
            vertEdits.append(VertexEdit{verts.at(i), i, path});
    }
    if (!primEdits.isEmpty())
        GlobalUndoManager.appendToLastUndo(new UndoEditPrims(primEdits));
    if (!vertEdits.isEmpty())
        GlobalUndoManager.appendToLastUndo(new UndoEditVerts(vertEdits));
}

void LineTool::reset()
{
    // Only the tool's references are dropped; the path and its undo steps stay as they are. State
    // 0 makes later moves update nothing, and smoothMode carries over to the next line.
    placed = 0;
    pressed = false;
    smooth = false;
    attached = false;
    closed = false;
    first.handles = false;
    path = nullptr;
    ownStep = nullptr;
    joinTarget = nullptr;
    state = 0;
}

bool LineTool::finishEdit()
{
    if (undoingOwnStep)
        return true;
    lineStillThere();
    if (!path && placed == 0)
        return false;
    // This removes the unfixed segment under the pointer. After a single click that step is the
    // one that made the path, so nothing is left of the line.
    undoOwnStep();
    if (!joinTarget && placed > 1)
        simplify();
    reset();
    repaintRequested = true;
    SendLaserEvent(LE_Repaint);
    return true;
}

void LineTool::paint(QPainter *painter)
{
    if (!canvas)
        return;
    handleSize = readHandleSize(canvasPrefs());
    painter->save();
    if (pressed && smooth && dragging && !closed) {
        QPen pen(QColor(0, 128, 255, 128));
        pen.setCosmetic(true);
        painter->setPen(pen);
        const QPointF drag = canvas->worldToScreen(dragControl).toQPointF();
        painter->drawLine(canvas->worldToScreen(mirroredControl).toQPointF(), drag);
        // The second line previews the direction in which the path leaves the pressed point, in
        // the colour of the current layer.
        if ((state == 1 || state == 2 || state == 4) && placed > 0) {
            const CutLayer *layer = CurrentPaletteIndex >= 0 ? currentPaletteEntry() : nullptr;
            QPen own(layer ? layer->colour : defaultPaletteColour(0));
            own.setCosmetic(true);
            painter->setPen(own);
            painter->drawLine(canvas->worldToScreen(pressPoint).toQPointF(), drag);
        }
    }
    if (path && showNodes && inDocument(path)) {
        const bool dark = canvasPrefs().darkBackground;
        const Transform2 t = path->worldTransform();
        // Vertices are mapped to the screen first and the markers drawn around the result, so
        // their size does not change with zoom or the path's transform.
        auto screen = [&](Point2 p) { return canvas->worldToScreen(t.map(p)).toQPointF(); };
        const qreal h = handleSize;
        painter->setPen(Qt::NoPen);
        for (const PathVertex &v : path->verts) {
            const QPointF c = screen(v.pos);
            if (v.smooth) {
                painter->setBrush(QColor(0, 64, 64, 48));
                painter->drawEllipse(c, h + 1, h + 1);
            } else {
                painter->setBrush(QColor(64, 0, 0, 48));
                painter->drawRect(QRectF(c.x() - h, c.y() - h, 2 * h, 2 * h));
            }
        }
        const QPen handlePen(dark ? QColor(0, 0, 192, 48) : QColor(0, 64, 255, 48));
        const QColor handleFill = dark ? QColor(0, 0, 96, 48) : QColor(0, 0, 128, 48);
        for (const PathPrim &p : path->prims) {
            // Lines are skipped because their stored handles are no real positions.
            if (p.kind != PathPrim::Cubic || !path->primIsValid(p))
                continue;
            const std::pair<Point2, Point2> legs[] = {
                {path->verts.at(p.start).pos, path->verts.at(p.start).cp1},
                {path->verts.at(p.end).pos, path->verts.at(p.end).cp2},
            };
            for (const auto &leg : legs) {
                const QPointF a = screen(leg.first);
                const QPointF b = screen(leg.second);
                // A handle lying on its vertex has no leg to draw.
                if (a == b)
                    continue;
                painter->setPen(handlePen);
                painter->drawLine(a, b);
                painter->setPen(Qt::NoPen);
                painter->setBrush(handleFill);
                painter->drawRect(QRectF(b.x() - h, b.y() - h, 2 * h, 2 * h));
            }
        }
    }
    painter->restore();
}

bool LineTool::statusText(QString &text)
{
    const bool inches = canvasPrefs().units() >= 2;
    const float k = inches ? 1.0f / 25.4f : 1.0f;
    const double x = pointerPoint.x * k;
    const double y = pointerPoint.y * k;
    if (placed == 0) {
        text = inches ? QString::asprintf("x: %1.3f,  y: %1.3f", x, y)
                      : QString::asprintf("x: %1.2f,  y: %1.2f", x, y);
        return true;
    }
    const Point2 d = pointerPoint - lastPoint;
    const double dx = d.x * k;
    const double dy = d.y * k;
    const double len = std::sqrt(d.lengthSquared()) * k;
    text = inches ? QString::asprintf("x: %1.3f,  y: %1.3f  (dx: %1.3f,  dy: %1.3f,  len: %1.3f)",
                                      x, y, dx, dy, len)
                  : QString::asprintf("x: %1.2f,  y: %1.2f  (dx: %1.2f,  dy: %1.2f,  len: %1.2f)",
                                      x, y, dx, dy, len);
    if (placed > 1) {
        // The angle lies between the way back to the previous point and the way to the pointer.
        // With points (0, 0) and (10, 0) and the pointer at (10, 10) it is 90 - 180 = -90; at (10,
        // -10) it is -270, which wraps to 90.
        const Point2 back = previousPoint - lastPoint;
        double angle = (std::atan2(d.y, d.x) - std::atan2(back.y, back.x)) * 57.29578;
        if (angle > 180.0)
            angle -= 360.0;
        if (angle < -180.0)
            angle += 360.0;
        text += QString::asprintf(",  %3.1f", angle) + QChar(0x00B0);
    }
    return true;
}

bool LineTool::keyPress(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_S:
        smoothMode = !smoothMode;
        SendLaserEvent(LE_ModifiersChanged);
        // The preview under a resting pointer follows at once.
        refresh();
        return true;
    case Qt::Key_H:
        showNodes = !showNodes;
        repaintRequested = true;
        SendLaserEvent(LE_Repaint);
        return true;
    case Qt::Key_C:
        // Closes the path as a click on its first point does.
        if (lineStillThere() && path && placed > 1 && !pressed && !closed) {
            // The position is copied because the calls below change the path. The move comes
            // first: it puts the rubber band on the first point and sets closed, which a press
            // without a drag would not do for an extension.
            const Point2 f = path->verts.at(firstVertexOf(path)).pos;
            mouseMove(f);
            mouseDown(f);
            mouseUp(f);
        }
        return true;
    default:
        return false;
    }
}

/*
 * Edits the nodes, handles and segments of the selected paths with the mouse and with single keys.
 * A press picks a mode (node drag, bend or box), moves rebuild a provisional undo step from the
 * state at the press, and the release hands that step to the undo manager or treats the gesture as
 * a click that changes the selection. Selected nodes are shape pointers with vertex indexes, so
 * they are pruned before use and dropped when a command renumbers a path. Key commands act at
 * m_anchor, which follows the pointer while no button is down. Picking distances are compared in
 * pixels, while geometry is stored in each path's own coordinates.
 */
#include "NodeEditTool.h"

#include "CanvasViewState.h"
#include "DebugLog.h"
#include "EditWindow.h"
#include "GroupShape.h"
#include "KeyboardModifiers.h"
#include "LaserEvent.h"
#include "LineHelpers.h"
#include "NodeEditor.h"
#include "NodePickers.h"
#include "PathShape.h"
#include "Prefs.h"
#include "ProgramPointers.h"
#include "ProjectDocument.h"
#include "SelectionTool.h"
#include "ShapeList.h"
#include "Snapping.h"
#include "UndoAddNewShapes.h"
#include "UndoBreakPath.h"
#include "UndoChangeSelection.h"
#include "UndoClosePath.h"
#include "UndoDeletePrim.h"
#include "UndoDeleteShapes.h"
#include "UndoDeleteVertex.h"
#include "UndoEditPrims.h"
#include "UndoEditVerts.h"
#include "UndoGroup.h"
#include "UndoManager.h"
#include "UndoRotateShapes.h"
#include "UndoSplitPrimitive.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QPainter>
#include <QPen>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace {

constexpr float Far = 1e26f;

// Null for a null pointer as well as for other kinds of shape, so one test covers both.
PathShape *asPath(Shape *s)
{
    return s && s->type() == Shape::Kind_Path ? static_cast<PathShape *>(s) : nullptr;
}

QVector<Shape *> eligibleShapes()
{
    QVector<Shape *> out;
    for (Shape *s : CurrentSelectionShapes())
        if (IsNodeEditable(s, false))
            out.append(s);
    return out;
}

// Turns the handle opposite the moved one to stay collinear, keeping its length.
Point2 opposite(Point2 pos, Point2 moved, Point2 other)
{
    // With the node at (0, 0), the moved handle at (3, 4) and the other 10 away, u is (-0.6, -0.8)
    // and the result (-6, -8).
    Point2 u = pos - moved;
    // A handle lying on its node has no direction to normalise; the result then stays practically
    // at the node.
    if (u.length() > 1e-5f)
        u.normalize();
    return pos + u * (pos - other).length();
}

// An index outside the table falls back to the smallest size, 3.
int nodeHalfSize(const Prefs &prefs)
{
    static const int sizes[] = {3, 4, 5, 7};
    const int i = prefs.nodeCursorSize;
    return i >= 0 && i < 4 ? sizes[i] : 3;
}

// The window repaints on the event; a canvas without one repaints itself.
void repaintNodeCanvas(EditWindow *canvas)
{
    if (!SendLaserEvent(LE_Repaint) && canvas)
        canvas->update();
}

// The copy of path keeping the primitives for which keep(i) holds, cleaned up.
PathShape *partOf(PathShape *path, const std::function<bool(int)> &keep)
{
    // The vertices are copied whole, so the indexes in the kept primitives stay valid until the
    // clean-up. The caller owns the copy until an undo step takes it.
    auto *copy = static_cast<PathShape *>(path->clone());
    QVector<PathPrim> &prims = copy->prims.edit();
    QVector<PathPrim> kept;
    for (int i = 0; i < prims.size(); ++i)
        if (keep(i))
            kept.append(prims[i]);
    prims = kept;
    // The start vertex of the source need not belong to this part.
    copy->startV = -1;
    copy->mergeDuplicateVertices();
    copy->invalidate();
    copy->markChanged();
    return copy;
}

// The selection with source replaced, in its place, by the parts.
QVector<Shape *> replacedSelection(Shape *source, const QVector<Shape *> &parts)
{
    QVector<Shape *> out;
    for (Shape *s : CurrentSelectionShapes()) {
        // If source is not selected, the parts are not added either.
        if (s == source)
            out += parts;
        else
            out.append(s);
    }
    return out;
}

} // namespace

NodeEditTool::NodeEditTool(EditWindow *canvas) : UITool(canvas) {}

// A tool destroyed in mid-drag gets no release, so the provisional edit is taken back and the edit
// flag cleared here.
NodeEditTool::~NodeEditTool()
{
    dropLive();
    if (m_buttonDown)
        canvasEditActive = false;
}

float NodeEditTool::pixels(float mm) const
{
    return mm / viewState().mmPerPixel();
}

// The share of a bend that goes to the handle at the segment's end, from 0 near the start to 1
// near the end. It eases in between: t = 1/3 gives 0.0625, 1/2 gives 0.5 and 2/3 gives 0.9375.
float NodeEditTool::BendWeight(float t)
{
    if (t <= 1.0f / 6.0f)
        return 0.0f;
    if (t <= 0.5f)
        return std::pow((6.0f * t - 1.0f) / 2.0f, 3.0f) / 2.0f;
    if (t <= 5.0f / 6.0f)
        return (1.0f - std::pow((6.0f * (1.0f - t) - 1.0f) / 2.0f, 3.0f)) / 2.0f + 0.5f;
    return 1.0f;
}

// Drops references whose shape has left the document or whose vertex index is out of range. What
// remains points at an existing path and vertex, which refreshSavedNodes() and paint() rely on
// when they skip the null test. Without a document nothing is kept.
void NodeEditTool::pruneNodes()
{
    if (m_nodes.isEmpty())
        return;
    QSet<Shape *> alive;
    if (CurrentDocument)
        for (Shape *s : CurrentDocument->allShapes(true))
            alive.insert(s);
    // Only pointers are compared: a shape that left the document may be freed already.
    QVector<NodeRef> kept;
    for (const NodeRef &n : qAsConst(m_nodes)) {
        if (!alive.contains(n.shape))
            continue;
        // Looks into the shape, so it has to follow the membership test.
        PathShape *path = asPath(n.shape);
        if (path && n.vertexIndex >= 0 && n.vertexIndex < path->verts.size())
            kept.append(n);
    }
    m_nodes = kept;
}

// Records where node and handles are now. editFor() adds its offset to these values, so they must
// be current before an edit starts and must stay put while a drag runs.
void NodeEditTool::refreshSavedNodes()
{
    pruneNodes();
    for (NodeRef &n : m_nodes) {
        const PathVertex &v = asPath(n.shape)->verts.at(n.vertexIndex);
        n.savedPos = v.pos;
        n.savedCp1 = v.cp1;
        n.savedCp2 = v.cp2;
    }
}

// Called around edits that renumber or replace a path, since an old index could then name a
// different vertex.
void NodeEditTool::removeNodesOf(Shape *shape)
{
    m_nodes.erase(std::remove_if(m_nodes.begin(), m_nodes.end(),
                                 [shape](const NodeRef &n) { return n.shape == shape; }),
                  m_nodes.end());
}

// Takes back the provisional edit before destroying it, which returns the path to its state before
// the drag. Doing nothing without one makes it usable at any point.
void NodeEditTool::dropLive()
{
    if (!m_live)
        return;
    m_live->undo();
    m_live.reset();
}

// Returns true only if there was a node selection to clear, so the caller can tell whether
// anything happened.
bool NodeEditTool::finishEdit()
{
    if (m_nodes.isEmpty())
        return false;
    m_nodes.clear();
    repaintRequested = true;
    return true;
}

// --- Press ---------------------------------------------------------------------------------

void NodeEditTool::mouseDown(Point2 p)
{
    // Stale references must go before the hit is compared with the selected nodes.
    pruneNodes();
    m_press = m_anchor = m_current = p;
    m_buttonDown = true;
    m_dragStarted = false;
    m_constrained = false;
    m_joinShape = nullptr;
    m_joinVertex = -1;
    m_mode = Mode_Idle;
    dropLive();

    const float r = viewState().nodePickRadius;
    NodeRef hit;
    // Nodes are searched to twice the radius because the segment test below needs distances beyond
    // r. With r = 8, a node 6 pixels away is picked; at 10 pixels neither node nor segment is, and
    // a box starts; past 12 a segment within 8 can be bent.
    const float dn = pixels(FindNodeNear(viewState(), p, hit, 2 * r, false));
    SegmentHit seg;
    const float ds = pixels(FindSegmentNear(viewState(), p, seg, r, true, false));
    const Qt::KeyboardModifiers mods = KeyboardModifiers::current();

    if (dn <= r) {
        const bool selected = m_nodes.contains(hit);
        // Pressing a node that is already selected keeps the others, so the whole group can be
        // dragged; an unselected one replaces them unless Shift is held.
        if (!mods.testFlag(Qt::ShiftModifier) && !selected)
            m_nodes.clear();
        // Removed and appended so that the pressed node is last, which is where hoverSnap() looks
        // for it.
        m_nodes.removeAll(hit);
        m_nodes.append(hit);
        refreshSavedNodes();
        // Measuring the drag from the node's exact position, not from the press a few pixels away,
        // lets the node land exactly on a snapped point.
        if (hit.partMask == NodeRef::Part_Node)
            m_anchor = m_current = hit.shape->worldTransform().map(hit.savedPos);
        m_mode = Mode_NodeDrag;
        canvasEditActive = true;
        return;
    }
    if (dn > 1.5f * r && ds < r) {
        // An exact comparison: Ctrl together with another modifier bends instead of splitting.
        if (mods == Qt::ControlModifier) {
            Point2 q = p;
            SnapResult snap;
            SnapPointToScene(viewState(), q, canvasPrefs().objectSnapEnabled(),
                             canvasPrefs().gridSnapEnabled(), nullptr, -1, -1, &snap,
                             SnapFlag_SkipLocked, false, canvasPrefs());
            if (snap.kind == SnapKind_None)
                q = p;
            // Snapping may have moved the point, so the segment and its parameter are looked up
            // again at q.
            SegmentHit again;
            if (pixels(FindSegmentNear(viewState(), q, again, r, true, false)) < r
                && asPath(again.shape)) {
                GlobalUndoManager.addUndo(
                        new UndoSplitPrimitive(asPath(again.shape), again.primitive, again.t));
                NodeRef made;
                // The split makes a new vertex; finding it at once lets the same press go on to
                // drag it.
                if (pixels(FindNodeNear(viewState(), q, made, r, false)) < r) {
                    m_nodes = {made};
                    m_anchor = m_current = made.shape->worldTransform().map(made.savedPos);
                    m_mode = Mode_NodeDrag;
                    canvasEditActive = true;
                }
            }
            return;
        }
        m_mode = Mode_Bend;
        m_bendHit = seg;
        canvasEditActive = true;
        // Taken once at the press, so the balance between the two handles does not change during
        // the drag.
        m_bendWeight = BendWeight(seg.t);
        return;
    }
    // Nothing close enough was hit, so the press starts a selection box.
    m_mode = Mode_Box;
}

// --- Hover and drag ------------------------------------------------------------------------

void NodeEditTool::hoverSnap(Point2 &q)
{
    lastSnap.reset();
    Shape *excluded = nullptr;
    int excludedVertex = -1;
    int flags = 0;
    // The dragged vertex is excluded, or it would snap to itself. A dragged handle excludes its
    // own control point and also turns off snapping to the nearest point of a line.
    if (m_buttonDown && m_mode == Mode_NodeDrag && !m_nodes.isEmpty()) {
        const NodeRef &last = m_nodes.last();
        excluded = last.shape;
        excludedVertex = last.vertexIndex;
        if (last.partMask == NodeRef::Part_FirstHandle)
            flags |= SnapFlag_SkipExcludedFirstControl | SnapFlag_NoNearest;
        else if (last.partMask == NodeRef::Part_SecondHandle)
            flags |= SnapFlag_SkipExcludedSecondControl | SnapFlag_NoNearest;
    }
    if (!m_buttonDown)
        flags |= SnapFlag_NoCentre | SnapFlag_SkipLocked;
    if (!KeyboardModifiers::ctrlHeld()) {
        SnapPointWithPrefs(viewState(), q, excluded, excludedVertex, -1, &lastSnap, flags, false,
                           canvasPrefs());
        // Such a shape never becomes a join target; the point keeps its snapped value.
        if (lastSnap.shape
            && (lastSnap.shape->isHidden() || lastSnap.shape->testUser(Shape::locked)))
            lastSnap.kind = SnapKind_None;
    }
}

void NodeEditTool::mouseMove(Point2 q)
{
    if (m_buttonDown) {
        // A box follows the raw pointer; snapping would make its corner jump.
        if (m_mode == Mode_Box) {
            m_current = q;
            drag();
            return;
        }
        if (m_mode == Mode_Bend || m_mode == Mode_NodeDrag) {
            if (!m_dragStarted) {
                // The pointer has to travel twice the threshold before anything moves: with 3,
                // that is 6 pixels. It is measured from m_press because m_anchor may have been
                // moved onto the node. Once passed, the drag continues even if the pointer
                // returns.
                if (pixels((m_press - q).length()) < 2 * canvasPrefs().dragSelThreshold)
                    return;
                m_dragStarted = true;
            }
            // Bending uses the unsnapped point, so it ends before the snapping below.
            if (m_mode == Mode_Bend) {
                m_current = q;
                drag();
                return;
            }
        }
    } else {
        m_anchor = q;
    }
    hoverSnap(q);
    // Stored again because hoverSnap() may have changed q.
    if (m_buttonDown)
        m_current = q;
    else
        m_anchor = q;
    switch (lastSnap.kind) {
    case SnapKind_Vertex:
    case 3:
    case SnapKind_FirstControl:
    case SnapKind_SecondControl:
        setCursorEntry(Cursor_PointCorner);
        break;
    case SnapKind_Nearest:
        setLineCursor();
        break;
    case SnapKind_Midpoint:
        setPointCursor();
        break;
    case SnapKind_Intersection:
        setIntersectionCursor();
        break;
    default:
        setArrowCursor();
        break;
    }
    drag();
}

// Runs the drag again from the stored points, which picks up a change of the Shift key without a
// mouse move.
void NodeEditTool::refresh()
{
    drag();
}

void NodeEditTool::drag()
{
    // Cleared on each pass and set again by dragNodes(), so the guide rays vanish as soon as Shift
    // is released.
    m_constrained = false;
    if (!m_buttonDown)
        return;
    if (m_mode == Mode_NodeDrag && m_dragStarted)
        dragNodes();
    else if (m_mode == Mode_Bend && m_dragStarted)
        dragBend();
    repaintRequested = true;
    repaintNodeCanvas(canvas);
}

// Builds the new vertex for one selected part moved by d, given in the path's own coordinates. It
// starts from the saved positions, so repeated calls in a drag do not add up. Returns false,
// leaving out untouched, if the path or vertex no longer exists.
bool NodeEditTool::editFor(const NodeRef &n, Point2 d, VertexEdit &out)
{
    PathShape *path = asPath(n.shape);
    if (!path || n.vertexIndex < 0 || n.vertexIndex >= path->verts.size())
        return false;
    PathVertex v = path->verts.at(n.vertexIndex);
    if (n.partMask == NodeRef::Part_Node) {
        // Both handles move with the node, so the curve keeps its shape around it.
        v.pos = n.savedPos + d;
        v.cp1 = n.savedCp1 + d;
        v.cp2 = n.savedCp2 + d;
    } else if (n.partMask == NodeRef::Part_FirstHandle) {
        v.cp1 = n.savedCp1 + d;
        // On a smooth node the other handle turns to stay in line; on a corner it is left alone.
        if (v.smooth)
            v.cp2 = opposite(v.pos, v.cp1, v.cp2);
    } else if (n.partMask == NodeRef::Part_SecondHandle) {
        v.cp2 = n.savedCp2 + d;
        if (v.smooth)
            v.cp1 = opposite(v.pos, v.cp2, v.cp1);
    }
    out.vertex = v;
    out.index = n.vertexIndex;
    out.path = path;
    return true;
}

void NodeEditTool::dragNodes()
{
    // The previous preview has to be gone before the vertices are read, or its change would be
    // part of the new edit.
    dropLive();
    Point2 t = m_current;
    if (KeyboardModifiers::shiftHeld()) {
        t = m_anchor + ConstrainDelta(m_current - m_anchor);
        m_constrained = true;
    }
    pruneNodes();
    if (m_nodes.isEmpty())
        return;
    QVector<VertexEdit> edits;
    Shape *lastShape = nullptr;
    Transform2 inverse;
    for (const NodeRef &n : qAsConst(m_nodes)) {
        // Consecutive nodes of one shape share the inverse transform instead of computing it for
        // each node.
        if (n.shape != lastShape) {
            inverse = n.shape->worldTransform().inverted();
            lastShape = n.shape;
        }
        VertexEdit e;
        // Subtracting two mapped points cancels the translation and leaves the offset in local
        // units: in a shape scaled by 2, a 10 mm drag becomes 5.
        if (editFor(n, inverse.map(t) - inverse.map(m_anchor), e))
            edits.append(e);
    }
    // Only a single moved vertex can be joined to another. The target is just remembered here;
    // release() carries out the join.
    if (edits.size() == 1 && lastSnap.kind == SnapKind_Vertex && lastSnap.shape) {
        m_joinShape = lastSnap.shape;
        m_joinVertex = lastSnap.index;
    } else {
        m_joinShape = nullptr;
        m_joinVertex = -1;
    }
    if (!edits.isEmpty())
        m_live.reset(new UndoEditVerts(edits));
}

// Turns a line into a cubic that still looks straight, with handles a quarter of the way in from
// each end: from (0, 0) to (8, 0) they sit at x = 2 and x = 6. With a group, the steps are added
// to it for the caller to submit; without one they are submitted here as their own group. Returns
// false if the segment is not a valid line.
bool NodeEditTool::convertSegmentToCurve(PathShape *path, int i, UndoGroup *group)
{
    if (!path || i < 0 || i >= path->prims.size())
        return false;
    PathPrim prim = path->prims.at(i);
    if (prim.kind != PathPrim::Line || !path->primIsValid(prim))
        return false;
    PathVertex s = path->verts.at(prim.start);
    PathVertex e = path->verts.at(prim.end);
    const Point2 p = s.pos, q = e.pos;
    s.cp1 = p + (q - p) * 0.25f;
    e.cp2 = q - (q - p) * 0.25f;
    prim.kind = PathPrim::Cubic;
    QVector<VertexEdit> verts;
    verts.append(VertexEdit{s, prim.start, path});
    // If both ends are the same vertex, a second edit would overwrite the first and lose its cp1.
    if (prim.end != prim.start)
        verts.append(VertexEdit{e, prim.end, path});
    auto *prims = new UndoEditPrims({PrimEdit{prim, i, path}});
    auto *edit = new UndoEditVerts(verts);
    if (group) {
        group->children.insertAfter(nullptr, prims);
        group->children.insertAfter(nullptr, edit);
        return true;
    }
    GlobalUndoManager.beginGroup();
    GlobalUndoManager.setGroupName(QStringLiteral("Smooth Line"));
    GlobalUndoManager.addUndo(prims);
    GlobalUndoManager.addUndo(edit);
    GlobalUndoManager.endGroup();
    return true;
}

void NodeEditTool::dragBend()
{
    // Has to precede the test of the segment's kind: taking the preview back turns a converted
    // line into a line again, so each pass converts it anew.
    dropLive();
    PathShape *path = asPath(m_bendHit.shape);
    pruneNodes();
    if (!path || !CurrentDocument || m_bendHit.primitive < 0
        || m_bendHit.primitive >= path->prims.size())
        return;
    std::unique_ptr<UndoGroup> group;
    if (path->prims.at(m_bendHit.primitive).kind == PathPrim::Line) {
        // A line has no handles to pull, so the conversion and the bend go into one group and are
        // undone together.
        group = std::make_unique<UndoGroup>(QStringLiteral("Edit Line"));
        convertSegmentToCurve(path, m_bendHit.primitive, group.get());
    }
    const PathPrim prim = path->prims.at(m_bendHit.primitive);
    // The ends themselves would need an infinite pull.
    const float t = std::clamp(m_bendHit.t, 0.001f, 0.999f);
    const float w = m_bendWeight;
    const Point2 delta = m_current - m_anchor;
    // At parameter t, a cubic weighs its handles by 3t(1-t)^2 and 3t^2(1-t). Dividing the shares
    // 1-w and w by these weights makes the grabbed point move by exactly delta. For t = w = 0.5
    // both factors are 1.333, and 0.375 * 1.333 * 2 = 1.
    const float k0 = (1 - w) / (3 * t * (1 - t) * (1 - t));
    const float k1 = w / (3 * t * t * (1 - t));
    const Transform2 m = path->worldTransform();
    const Transform2 inv = m.inverted();
    PathVertex s = path->verts.at(prim.start);
    PathVertex e = path->verts.at(prim.end);
    // The offset is in world units, so the handle is mapped out, moved and mapped back.
    s.cp1 = inv.map(m.map(s.cp1) + delta * k0);
    e.cp2 = inv.map(m.map(e.cp2) + delta * k1);
    // Keeps a smooth end smooth, which also bends the neighbouring segment.
    if (s.smooth)
        s.cp2 = opposite(s.pos, s.cp1, s.cp2);
    if (e.smooth)
        e.cp1 = opposite(e.pos, e.cp2, e.cp1);
    QVector<VertexEdit> edits{VertexEdit{s, prim.start, path}};
    if (prim.end != prim.start)
        edits.append(VertexEdit{e, prim.end, path});
    auto *edit = new UndoEditVerts(edits);
    if (group) {
        group->children.insertAfter(nullptr, edit);
        m_live = std::move(group);
    } else {
        m_live.reset(edit);
    }
}

// --- Release -------------------------------------------------------------------------------

void NodeEditTool::mouseUp(Point2 q)
{
    m_current = q;
    // A box smaller than the threshold is really a click; clearing the flag sends it to click()
    // below.
    if (m_buttonDown && m_mode == Mode_Box
        && (m_anchor - q).length() < canvasPrefs().dragSelThreshold * viewState().mmPerPixel())
        m_buttonDown = false;
    if (m_buttonDown) {
        // One last move brings the release point, with its snapping and modifiers, into the edit
        // before it is committed. It must run while m_buttonDown is still set.
        mouseMove(q);
        m_buttonDown = false;
        canvasEditActive = false;
        release();
    } else {
        canvasEditActive = false;
        click(q);
    }
    m_mode = Mode_Idle;
    repaintRequested = true;
}

void NodeEditTool::release()
{
    switch (m_mode) {
    case Mode_NodeDrag:
        // The target is checked again, since its index must be valid before joinOrClose() uses it.
        if (m_dragStarted && asPath(m_joinShape) && m_joinVertex >= 0
            && m_joinVertex < asPath(m_joinShape)->verts.size()) {
            joinOrClose();
            return;
        }
        [[fallthrough]];
    case Mode_Bend:
        // Ownership passes to the undo manager. A press without a drag has no live step, so
        // nothing is recorded.
        if (m_live)
            GlobalUndoManager.addUndo(m_live.release());
        return;
    case Mode_Box: {
        QVector<NodeRef> found;
        CollectNodesInRect(Rect2(m_anchor, m_current), found);
        // Shift adds the nodes in the box, skipping those already selected; otherwise they replace
        // the selection, and an empty box clears it.
        if (KeyboardModifiers::shiftHeld()) {
            for (const NodeRef &n : qAsConst(found))
                if (!m_nodes.contains(n))
                    m_nodes.append(n);
        } else {
            m_nodes = found;
        }
        return;
    }
    default:
        return;
    }
}

void NodeEditTool::joinOrClose()
{
    PathShape *target = asPath(m_joinShape);
    const Point2 t = target->worldTransform().map(target->verts.at(m_joinVertex).pos);
    // One group, so a single undo takes back both the move and the join.
    GlobalUndoManager.beginGroup();
    if (m_live)
        GlobalUndoManager.addUndo(m_live.release());
    pruneNodes();
    const NodeRef *match = nullptr;
    for (const NodeRef &n : qAsConst(m_nodes)) {
        PathShape *path = asPath(n.shape);
        if (!path || path->cutSetting != target->cutSetting)
            continue;
        const Point2 at = path->worldTransform().map(path->verts.at(n.vertexIndex).pos);
        // Confirms that a selected node really lies on the target. The Shift constraint, for one,
        // may have kept it away from the snapped point. Only paths with the same cut setting are
        // joined.
        if ((at - t).length() < 0.005f) {
            match = &n;
            break;
        }
    }
    if (match) {
        PathShape *path = asPath(match->shape);
        // match points into m_nodes, so the path is taken out before the list is cleared.
        m_nodes.clear();
        // Two ends of the same path close it. Ends of different paths give a new path that
        // replaces both; if that join fails, only the move is recorded.
        if (path == target) {
            GlobalUndoManager.addUndo(new UndoClosePath(path, 0.006f));
        } else if (PathShape *joined = joinOpenPaths(path, target, 0.0025f, 0.0025f)) {
            GlobalUndoManager.addUndo(new UndoChangeSelection(QVector<Shape *>{joined}));
            GlobalUndoManager.addUndo(new UndoAddNewShapes(QVector<Shape *>{joined}));
            GlobalUndoManager.addUndo(new UndoDeleteShapes(QVector<Shape *>{path, target}, false));
        }
    }
    GlobalUndoManager.endGroup();
}

void NodeEditTool::click(Point2 q)
{
    ProjectDocument *doc = CurrentDocument;
    if (!doc)
        return;
    QVector<Shape *> found;
    // A short gesture picks what is near the point, a longer one what lies in the rectangle.
    if (pixels((m_anchor - q).length()) < canvasPrefs().dragSelThreshold)
        doc->shapesNear(m_anchor, canvasPrefs().clickSelectTolerance() * viewState().mmPerPixel(),
                        found, false, true);
    else
        doc->shapesInRect(Rect2(m_anchor, q), found, false);
    const Qt::KeyboardModifiers mods = KeyboardModifiers::current();
    const bool ctrl = mods.testFlag(Qt::ControlModifier);
    const bool shift = mods.testFlag(Qt::ShiftModifier);
    QVector<Shape *> next = CurrentSelectionShapes();
    if (ctrl || shift) {
        // The selection tool's rules, looked up by hash: a band over thousands of shapes.
        const QVector<Shape *> current = next;
        if (!SelectionTool::SelectionByModifiers(current, found, ctrl, shift, next))
            return;
        // The nodes of a shape that left the selection go with it.
        const QSet<Shape *> kept(next.cbegin(), next.cend());
        QSet<Shape *> left;
        for (Shape *s : current)
            if (!kept.contains(s))
                left.insert(s);
        if (!left.isEmpty())
            m_nodes.erase(std::remove_if(m_nodes.begin(), m_nodes.end(),
                                         [&left](const NodeRef &n) { return left.contains(n.shape); }),
                          m_nodes.end());
    } else {
        // Without modifiers the node selection is dropped even when nothing was hit, while the
        // shape selection stays. Clicking the only selected shape again records no step.
        m_nodes.clear();
        if (found.isEmpty() || (next.size() == 1 && found.size() == 1 && next.first() == found.first()))
            return;
        next = found;
    }
    // An empty result is not recorded, so the last shape stays selected.
    if (!next.isEmpty())
        GlobalUndoManager.addUndo(new UndoChangeSelection(next));
}

// --- Painting ------------------------------------------------------------------------------

void NodeEditTool::paint(QPainter *painter)
{
    if (!painter || !canvas)
        return;
    // The selected nodes are read without further checks below.
    pruneNodes();
    const int c = nodeHalfSize(canvasPrefs());
    const bool dark = canvasPrefs().darkBackground;
    const QBrush corner(QColor(64, 0, 0, 128)), smooth(QColor(0, 64, 64, 128));
    const QBrush ends(QColor(0, 128, 0, 128)), chosen(QColor(255, 0, 0, 128));
    const QPen handlePen(dark ? QColor(0, 0, 192, 128) : QColor(0, 64, 255, 128));
    const QBrush handleBrush(dark ? QColor(0, 0, 96, 128) : QColor(0, 0, 128, 128));
    const QTransform &view = canvas->worldToScreenTransform();

    if (m_buttonDown && m_constrained) {
        const QPointF o = canvas->worldToScreen(m_anchor).toQPointF();
        painter->setPen(QPen(QColor(64, 0, 255, 64), 1));
        // Eight rays, 45 degrees apart and 2000 pixels long, show the directions Shift allows. For
        // k = 0 the ray points up, as screen y grows downwards.
        for (int k = 0; k < 8; ++k) {
            const double a = k * M_PI / 4;
            painter->drawLine(o, o + QPointF(std::sin(a) * 2000, -std::cos(a) * 2000));
        }
    }
    const Rect2 visible(canvas->screenToWorld(QPoint(0, 0)),
                        canvas->screenToWorld(QPoint(canvas->width(), canvas->height())));
    auto square = [&](QPointF p, double h) { painter->drawRect(QRectF(p.x() - h, p.y() - h, 2 * h, 2 * h)); };
    auto circle = [&](QPointF p, double r) { painter->drawEllipse(p, r, r); };
    for (Shape *s : eligibleShapes()) {
        // Uses the bounds with control points, so a path is still drawn when only a handle is in
        // view.
        if (!s->controlPointBounds().intersects(visible))
            continue;
        PathShape *path = asPath(s);
        // Qt applies the left factor first: shape to world, then world to screen.
        const QTransform m = s->worldTransform().toQTransform() * view;
        const int n = path->verts.size();
        // Without primitives both are -1, which matches no vertex.
        const int first = path->prims.size() ? path->prims.at(0).start : -1;
        const int last = path->prims.size() ? path->prims.at(path->prims.size() - 1).end : -1;
        for (int i = 0; i < n; ++i) {
            const PathVertex &v = path->verts.at(i);
            const QPointF p = m.map(v.pos.toQPointF());
            if (i == first || i == last) {
                // End nodes are drawn larger: a half size of 3 becomes 5, and 7 becomes 11.
                const double l = c + std::floor(2.0 * c / 3.0);
                painter->setPen(i == first ? QPen(Qt::black) : QPen(Qt::gray));
                painter->setBrush(ends);
                if (v.smooth)
                    circle(p, l);
                else
                    square(p, l - 1);
            } else {
                painter->setPen(Qt::NoPen);
                painter->setBrush(v.smooth ? smooth : corner);
                if (v.smooth)
                    circle(p, c + 1);
                else
                    square(p, c);
            }
        }
        for (int i = 0; i < path->prims.size(); ++i) {
            const PathPrim &pr = path->prims.at(i);
            if (pr.kind != PathPrim::Cubic || !path->primIsValid(pr))
                continue;
            const PathVertex &a = path->verts.at(pr.start);
            const PathVertex &b = path->verts.at(pr.end);
            // Each cubic uses one handle from each end; the others belong to neighbouring
            // segments. A handle lying on its node is skipped, since it would cover the node.
            const std::pair<Point2, Point2> legs[] = {{a.pos, a.cp1}, {b.pos, b.cp2}};
            for (const auto &leg : legs) {
                if (leg.first == leg.second)
                    continue;
                const QPointF h = m.map(leg.second.toQPointF());
                painter->setPen(handlePen);
                painter->drawLine(m.map(leg.first.toQPointF()), h);
                painter->setPen(Qt::NoPen);
                painter->setBrush(handleBrush);
                square(h, c);
            }
        }
    }
    painter->setPen(Qt::NoPen);
    painter->setBrush(chosen);
    // Drawn after all paths, so the highlight lies on top.
    for (const NodeRef &ref : qAsConst(m_nodes)) {
        PathShape *path = asPath(ref.shape);
        const PathVertex &v = path->verts.at(ref.vertexIndex);
        const QTransform m = ref.shape->worldTransform().toQTransform() * view;
        if (ref.partMask & 1) {
            if (v.smooth)
                circle(m.map(v.pos.toQPointF()), c + 1);
            else
                square(m.map(v.pos.toQPointF()), c);
        } else if (ref.partMask == NodeRef::Part_FirstHandle) {
            circle(m.map(v.cp1.toQPointF()), c);
        } else if (ref.partMask == NodeRef::Part_SecondHandle) {
            circle(m.map(v.cp2.toQPointF()), c);
        }
    }
    painter->setBrush(Qt::NoBrush);
    if (m_buttonDown && m_mode == Mode_Box) {
        // Width 0 is a cosmetic pen, one pixel wide at any scale. The rectangle is normalised
        // because the box may be dragged in any direction.
        painter->setPen(QPen(QColor(255, 0, 0, dark ? 192 : 128), 0));
        painter->drawRect(QRectF(canvas->worldToScreen(m_anchor).toQPointF(),
                                 canvas->worldToScreen(m_current).toQPointF())
                                  .normalized());
    }
}

// --- Keys ----------------------------------------------------------------------------------

bool NodeEditTool::keyPress(QKeyEvent *event)
{
    // The commands and nudge() use m_nodes, so stale entries go first. A known key counts as
    // handled even if its command found nothing to do.
    pruneNodes();
    switch (event->key()) {
    case Qt::Key_B: breakCommand(); return true;
    case Qt::Key_C: cornerCommand(); return true;
    case Qt::Key_D: deleteCommand(); return true;
    case Qt::Key_I: insertCommand(false); return true;
    case Qt::Key_M: insertCommand(true); return true;
    case Qt::Key_L: lineCommand(); return true;
    case Qt::Key_S: smoothCommand(); return true;
    case Qt::Key_T: trimCommand(); return true;
    case Qt::Key_A: alignCommand(); return true;
    case Qt::Key_E: extendCommand(); return true;
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
        nudge(event->key(), event->modifiers());
        return true;
    default:
        return false;
    }
}

bool NodeEditTool::nudge(int key, Qt::KeyboardModifiers mods)
{
    if (m_nodes.isEmpty())
        return false;
    Point2 d = key == Qt::Key_Left ? Point2(-1, 0)
            : key == Qt::Key_Right ? Point2(1, 0)
            : key == Qt::Key_Up ? Point2(0, 1) : Point2(0, -1);
    Prefs &p = canvasPrefs();
    // Follows the device's mirrored axes, so an arrow key moves the node the way it points on
    // screen.
    d = p.applyMirror(d);
    const bool ctrl = mods.testFlag(Qt::ControlModifier);
    const bool shift = mods.testFlag(Qt::ShiftModifier);
    // Ctrl with Shift gives a tenth of the Ctrl step: 0.5 becomes 0.05.
    const float step = ctrl && shift ? p.controlMoveIncrement / 10.0f
            : ctrl ? p.controlMoveIncrement : shift ? p.shiftMoveIncrement : p.normalMoveIncrement;
    d = d * step;
    // Each key press starts from the present positions, so repeated presses add up.
    refreshSavedNodes();
    QVector<VertexEdit> edits;
    for (const NodeRef &n : qAsConst(m_nodes)) {
        const Transform2 inv = n.shape->transform.inverted();
        VertexEdit e;
        // mapVector leaves out the translation, as d is an offset and not a place.
        if (editFor(n, inv.mapVector(d), e))
            edits.append(e);
    }
    if (!edits.isEmpty())
        GlobalUndoManager.addUndo(new UndoEditVerts(edits));
    repaintNodeCanvas(canvas);
    return true;
}

// Works on the selected nodes if there are any, otherwise on the node under the pointer, and
// failing that on the segment there.
void NodeEditTool::deleteCommand()
{
    const float r = viewState().nodePickRadius;
    if (!m_nodes.isEmpty()) {
        QVector<NodeRef> order = m_nodes;
        // Greatest first, so a removal does not shift the indexes still to come: removing 2 before
        // 5 would make 5 name the wrong vertex. It also brings entries for the same vertex
        // together.
        std::sort(order.begin(), order.end(), NodeRefGreater);
        GlobalUndoManager.beginGroup();
        Shape *lastShape = nullptr;
        int lastVertex = -1;
        for (const NodeRef &n : qAsConst(order)) {
            // A vertex may be selected more than once, by its node and its handles, but can be
            // deleted only once.
            if (n.shape == lastShape && n.vertexIndex == lastVertex)
                continue;
            lastShape = n.shape;
            lastVertex = n.vertexIndex;
            PathShape *path = asPath(n.shape);
            if (path && n.vertexIndex < path->verts.size())
                GlobalUndoManager.addUndo(new UndoDeleteVertex(path, n.vertexIndex, path->startV));
        }
        GlobalUndoManager.endGroup();
        m_nodes.clear();
        repaintNodeCanvas(canvas);
        return;
    }
    NodeRef node;
    if (pixels(FindNodeNear(viewState(), m_anchor, node, r, false)) < r) {
        PathShape *path = asPath(node.shape);
        GlobalUndoManager.addUndo(new UndoDeleteVertex(path, node.vertexIndex, path->startV));
        removeNodesOf(path);
        repaintNodeCanvas(canvas);
        return;
    }
    SegmentHit seg;
    // Written as a negated comparison, so a distance that is not a number also counts as a miss.
    if (!(pixels(FindSegmentNear(viewState(), m_anchor, seg, r, true, false)) < r))
        return;
    PathShape *path = asPath(seg.shape);
    if (!path)
        return;
    removeNodesOf(path);
    const int i = seg.primitive;
    const int n = path->prims.size();
    // Removing an inner segment of an open path leaves two pieces: of segments 0 to 4 without 2,
    // the parts are 0, 1 and 3, 4. An end segment, or one in a closed path, leaves a single piece
    // and is removed in place; the last segment takes the shape with it.
    if (!path->isClosed() && i > 0 && i < n - 1) {
        PathShape *a = partOf(path, [i](int k) { return k < i; });
        PathShape *b = partOf(path, [i](int k) { return k > i; });
        GlobalUndoManager.beginGroup();
        GlobalUndoManager.setGroupName(QStringLiteral("Delete line"));
        // The parts join the document before the selection refers to them, and the source goes
        // last.
        GlobalUndoManager.addUndo(new UndoAddNewShapes(QVector<Shape *>{a, b}));
        GlobalUndoManager.addUndo(new UndoChangeSelection(replacedSelection(path, {a, b})));
        GlobalUndoManager.addUndo(new UndoDeleteShapes(QVector<Shape *>{path}, false));
        GlobalUndoManager.endGroup();
    } else if (n > 1) {
        GlobalUndoManager.addUndo(new UndoDeletePrim(path, i, path->startV));
    } else {
        GlobalUndoManager.addUndo(new UndoDeleteShapes(QVector<Shape *>{path}, false));
    }
    repaintNodeCanvas(canvas);
}

void NodeEditTool::cornerCommand()
{
    NodeRef node;
    const float r = viewState().nodePickRadius;
    // Tighter than the search radius: the pointer has to be within 4 pixels.
    if (!(pixels(FindNodeNear(viewState(), m_anchor, node, r, false)) <= 4.0f))
        return;
    PathShape *path = asPath(node.shape);
    if (node.partMask == NodeRef::Part_Node && path->verts.at(node.vertexIndex).smooth) {
        PathVertex v = path->verts.at(node.vertexIndex);
        // Only the flag changes; the handles stay where they are but can now be moved
        // independently.
        v.smooth = 0;
        GlobalUndoManager.addUndo(new UndoEditVerts({VertexEdit{v, node.vertexIndex, path}}));
    }
    repaintNodeCanvas(canvas);
}

void NodeEditTool::insertCommand(bool middle)
{
    Point2 at = m_anchor;
    // A plain insert uses the point of the last snap, if there was one; a middle insert only needs
    // to know which segment is meant.
    if (!middle && lastSnap.kind != SnapKind_None)
        at = lastSnap.point;
    SegmentHit seg;
    const float r = viewState().nodePickRadius;
    if (!(pixels(FindSegmentNear(viewState(), at, seg, r, true, false)) <= 4.0f))
        return;
    PathShape *path = asPath(seg.shape);
    if (!path)
        return;
    // Splitting renumbers the vertices, so references to this path would be off.
    removeNodesOf(path);
    GlobalUndoManager.addUndo(new UndoSplitPrimitive(path, seg.primitive, middle ? 0.5f : seg.t));
    repaintNodeCanvas(canvas);
}

void NodeEditTool::lineCommand()
{
    SegmentHit seg;
    const float r = viewState().nodePickRadius;
    if (!(pixels(FindSegmentNear(viewState(), m_anchor, seg, r, true, false)) <= 4.0f))
        return;
    PathShape *path = asPath(seg.shape);
    if (!path)
        return;
    PathPrim prim = path->prims.at(seg.primitive);
    if (prim.kind != PathPrim::Cubic)
        return;
    // Only the kind changes. The handle positions remain in the vertices but a line does not use
    // them.
    prim.kind = PathPrim::Line;
    GlobalUndoManager.addUndo(new UndoEditPrims({PrimEdit{prim, seg.primitive, path}}));
    repaintNodeCanvas(canvas);
}

void NodeEditTool::smoothCommand()
{
    const float r = viewState().nodePickRadius;
    NodeRef node;
    // A node within the radius takes precedence over the segment it sits on. Hitting a handle
    // changes nothing, and the segment is not tried.
    if (pixels(FindNodeNear(viewState(), m_anchor, node, r, false)) < r) {
        if (node.partMask == NodeRef::Part_Node)
            smoothNode(asPath(node.shape), node.vertexIndex);
        repaintNodeCanvas(canvas);
        return;
    }
    SegmentHit seg;
    if (pixels(FindSegmentNear(viewState(), m_anchor, seg, r, true, false)) < r
        && convertSegmentToCurve(asPath(seg.shape), seg.primitive, nullptr))
        repaintNodeCanvas(canvas);
}

// Gives the vertex handles based on its neighbours and turns adjoining lines into cubics. At an
// end of the path only the handle on the used side is set; elsewhere both are set along a common
// direction and the node becomes smooth.
void NodeEditTool::smoothNode(PathShape *path, int vertex)
{
    int incoming = -1, outgoing = -1;
    // Takes the first segment ending at the vertex and the first one starting there. A vertex
    // without either is left alone.
    for (int i = 0; i < path->prims.size(); ++i) {
        const PathPrim &p = path->prims.at(i);
        if (p.end == vertex && incoming < 0)
            incoming = i;
        if (p.start == vertex && outgoing < 0)
            outgoing = i;
    }
    if (incoming < 0 && outgoing < 0)
        return;
    PathVertex v = path->verts.at(vertex);
    const Point2 p = v.pos;
    QVector<VertexEdit> verts;
    QVector<PrimEdit> prims;
    auto unit = [](Point2 a) { Point2 u = a; u.normalize(); return u; };
    // Must be the first entry: the branches below fill in its handles through verts[0].
    verts.append(VertexEdit{v, vertex, path});
    // A line next to the vertex becomes a cubic; its far vertex gets a handle 0.15 of the way.
    auto curveFar = [&](int segment, bool farIsEnd) {
        PathPrim pr = path->prims.at(segment);
        if (pr.kind != PathPrim::Line)
            return;
        const int far = farIsEnd ? pr.end : pr.start;
        PathVertex f = path->verts.at(far);
        if (farIsEnd)
            f.cp2 = f.pos + (p - f.pos) * 0.15f;
        else
            f.cp1 = f.pos + (p - f.pos) * 0.15f;
        verts.append(VertexEdit{f, far, path});
        pr.kind = PathPrim::Cubic;
        prims.append(PrimEdit{pr, segment, path});
    };
    if (outgoing >= 0 && incoming < 0) {
        const Point2 q = path->verts.at(path->prims.at(outgoing).end).pos;
        // The handle goes 35% of the way to the neighbour: from (0, 0) towards (10, 0) it lands at
        // (3.5, 0).
        verts[0].vertex.cp1 = p - unit(p - q) * (p - q).length() * 0.35f;
        verts[0].vertex.smooth = 0;
        curveFar(outgoing, true);
    } else if (incoming >= 0 && outgoing < 0) {
        const Point2 rr = path->verts.at(path->prims.at(incoming).start).pos;
        verts[0].vertex.cp2 = p + unit(rr - p) * (rr - p).length() * 0.35f;
        verts[0].vertex.smooth = 0;
        curveFar(incoming, false);
    } else {
        const Point2 q = path->verts.at(path->prims.at(outgoing).end).pos;
        const Point2 rr = path->verts.at(path->prims.at(incoming).start).pos;
        const Point2 a = p - q, b = rr - p;
        // The mean of the two unit directions, so a long neighbour does not outweigh a short one.
        // With p at (0, 0), q at (10, 0) and rr at (0, 10), u is (-0.71, 0.71), cp1 about (2.5,
        // -2.5) and cp2 about (-2.5, 2.5).
        const Point2 u = unit((unit(a) + unit(b)) * 0.5f);
        verts[0].vertex.cp1 = p - u * a.length() * 0.35f;
        verts[0].vertex.cp2 = p + u * b.length() * 0.35f;
        verts[0].vertex.smooth = 1;
        curveFar(outgoing, true);
        curveFar(incoming, false);
    }
    GlobalUndoManager.beginGroup();
    GlobalUndoManager.setGroupName(QStringLiteral("Smooth Point"));
    GlobalUndoManager.addUndo(new UndoEditVerts(verts));
    if (!prims.isEmpty())
        GlobalUndoManager.addUndo(new UndoEditPrims(prims));
    GlobalUndoManager.endGroup();
    path->markChanged();
}

void NodeEditTool::breakCommand()
{
    NodeRef node;
    const float r = viewState().nodePickRadius;
    if (!(pixels(FindNodeNear(viewState(), m_anchor, node, r, false)) < r))
        return;
    PathShape *path = asPath(node.shape);
    if (!path)
        return;
    // A closed path is opened at the vertex and stays one shape; an open one is split into two
    // below.
    if (path->isClosed()) {
        GlobalUndoManager.addUndo(new UndoBreakPath(path, node.vertexIndex));
        removeNodesOf(path);
        repaintNodeCanvas(canvas);
        return;
    }
    const int n = path->prims.size();
    // Looks for the place where the chain is interrupted, which is its real start. Segment 0 is
    // compared with the last one, so an open path in order gives 0. Without a gap, g stays n.
    int g = n;
    for (int i = 0; i < n; ++i) {
        const int before = path->prims.at((i + n - 1) % n).end;
        if (path->prims.at(i).start != before) {
            g = i;
            break;
        }
    }
    // The segment that leaves the node. For the final node none does and f stays 0, which for a
    // path in order equals g, so nothing is broken.
    int f = 0;
    for (int i = 0; i < n; ++i) {
        if (path->prims.at(i).start == node.vertexIndex) {
            f = i;
            break;
        }
    }
    const int lo = std::min(g, f), hi = std::max(g, f);
    // At an end of the path one part would have no segment: nothing is broken then.
    if (lo == hi || (lo == 0 && hi >= n))
        return;
    // With five segments, g = 0 and f = 2, the parts are 2 to 4 and 0 to 1. If the chain starts in
    // the middle, g = 3 and f = 1, the first part is 0, 3, 4, which is connected through the wrap
    // from 4 to 0.
    PathShape *first = partOf(path, [lo, hi](int k) { return k < lo || k >= hi; });
    PathShape *second = partOf(path, [lo, hi](int k) { return k >= lo && k < hi; });
    // No undo step owns the parts yet, so they are deleted here.
    if (first->prims.size() == 0 || second->prims.size() == 0) {
        delete first;
        delete second;
        return;
    }
    removeNodesOf(path);
    GlobalUndoManager.beginGroup();
    GlobalUndoManager.setGroupName(QStringLiteral("Break Shape"));
    GlobalUndoManager.addUndo(new UndoAddNewShapes(QVector<Shape *>{first, second}));
    GlobalUndoManager.addUndo(new UndoChangeSelection(replacedSelection(path, {first, second})));
    GlobalUndoManager.addUndo(new UndoDeleteShapes(QVector<Shape *>{path}, false));
    GlobalUndoManager.endGroup();
    repaintNodeCanvas(canvas);
}

void NodeEditTool::trimCommand()
{
    SegmentHit seg;
    const float r = viewState().nodePickRadius;
    if (!(pixels(FindSegmentNear(viewState(), m_anchor, seg, r, true, false)) < r))
        return;
    QElapsedTimer clock;
    clock.start();
    NodeEditor editor;
    editor.tolerance = 0.05f;
    editor.clear();
    // The trim depends on the cut: if the path cannot be cut at this place, the nodes stay
    // selected and nothing is trimmed.
    if (editor.cutPathAt(seg.shape, seg.primitive, seg.t)) {
        removeNodesOf(seg.shape);
        editor.trimSelection(true);
    }
    if (DebugLogging())
        qDebug().noquote() << QStringLiteral("Trim: %1 ms").arg(clock.elapsed());
    repaintNodeCanvas(canvas);
}

// Turns the whole selection about the pointer until the line there lies on the nearest multiple of
// 45 degrees.
void NodeEditTool::alignCommand()
{
    SegmentHit seg;
    const float r = viewState().nodePickRadius;
    if (!(pixels(FindSegmentNear(viewState(), m_anchor, seg, r, false, true)) < r))
        return;
    // Works on the outline, so shapes that are not paths can be aligned by their lines too.
    PathShape *outline = seg.shape ? seg.shape->toPath() : nullptr;
    if (!outline || seg.primitive < 0 || seg.primitive >= outline->prims.size())
        return;
    const PathPrim &prim = outline->prims.at(seg.primitive);
    if (prim.kind != PathPrim::Line)
        return;
    const Transform2 m = seg.shape->worldTransform();
    const Point2 d = m.map(outline->verts.at(prim.end).pos) - m.map(outline->verts.at(prim.start).pos);
    // Taken from world positions, so a rotation already in the shape counts. A line at 100 degrees
    // gives n = round(2.22) = 2, leaving 10 degrees to turn.
    const float a = std::atan2(d.y, d.x) * 57.295776f;
    const float n = std::round(a / 45.0f);
    // A positive step angle turns clockwise: a - 45n brings the line onto 45n.
    GlobalUndoManager.addUndo(
            new UndoRotateShapes(CurrentSelectionShapes(), (a - 45.0f * n) * 0.017453292f, m_anchor));
    repaintNodeCanvas(canvas);
}

// Collects the steps first and submits them as one group, so extending both ends of a segment is a
// single undo and finding nothing leaves no empty group.
void NodeEditTool::extendCommand()
{
    QVector<UndoNode *> steps;
    NodeRef node;
    SegmentHit seg;
    const float r = viewState().nodePickRadius;
    if (pixels(FindNodeNear(viewState(), m_anchor, node, r, false)) <= 4.0f) {
        if (node.partMask == NodeRef::Part_Node)
            extendPathEnd(node.vertexIndex, asPath(node.shape), steps);
    } else if (pixels(FindSegmentNear(viewState(), m_anchor, seg, r, true, false)) < r) {
        PathShape *path = asPath(seg.shape);
        const PathPrim prim = path->prims.at(seg.primitive);
        // The ranges overlap: t = 0.2 extends only the start, 0.8 only the end, and 0.5 both.
        if (seg.t >= 0.0f && seg.t < 0.7f)
            extendPathEnd(prim.start, path, steps);
        // A cubic end replaces the path: the other end then belongs to a path that is gone.
        if (seg.t > 0.3f && seg.t <= 1.0f && (steps.isEmpty() || prim.kind == PathPrim::Line))
            extendPathEnd(prim.end, path, steps);
    }
    if (steps.isEmpty())
        return;
    GlobalUndoManager.beginGroup();
    GlobalUndoManager.setGroupName(QStringLiteral("Extend Path"));
    for (UndoNode *step : qAsConst(steps))
        GlobalUndoManager.addUndo(step);
    GlobalUndoManager.endGroup();
    m_nodes.clear();
    repaintNodeCanvas(canvas);
}

// Sends a ray out of the given end and stops at the first outline it meets. A line has its end
// moved there; a cubic gets a straight piece added in a copy that replaces the path. Nothing is
// appended to steps if the end has no direction or the ray meets nothing.
void NodeEditTool::extendPathEnd(int vertex, PathShape *path, QVector<UndoNode *> &steps)
{
    if (!path || vertex < 0 || vertex >= path->verts.size() || !CurrentDocument)
        return;
    int segment = -1;
    for (int i = 0; i < path->prims.size() && segment < 0; ++i)
        if (path->prims.at(i).start == vertex || path->prims.at(i).end == vertex)
            segment = i;
    if (segment < 0) {
        qDebug("Invalid vert!");
        return;
    }
    const PathPrim prim = path->prims.at(segment);
    const PathVertex &v = path->verts.at(vertex);
    const bool starts = prim.start == vertex;
    Point2 from;
    // A line continues away from its other end, a cubic along its handle, which is the tangent at
    // that vertex.
    if (prim.kind == PathPrim::Line)
        from = path->verts.at(starts ? prim.end : prim.start).pos;
    else
        from = starts ? v.cp1 : v.cp2;
    Point2 dir = v.pos - from;
    // A handle lying on the vertex gives no direction to follow.
    if (dir.length() <= 0.0f)
        return;
    dir.normalize();
    const Transform2 m = path->worldTransform();
    const Point2 a = m.map(v.pos);
    const Point2 b = m.map(v.pos + dir * 10000.0f);
    const Rect2 reach(a, b);

    // The nearest crossing of the ray with any outline, past the vertex itself.
    float best = 2.0f;
    Point2 hit;
    QVector<Shape *> outlines;
    for (Shape *s = CurrentDocument->firstShape(); s; s = s->nextShape()) {
        if (!s->boundingBox().intersects(reach, 0.05f))
            continue;
        // Groups are opened up, so the outlines inside them can stop the ray too.
        if (s->type() == Shape::Kind_Group)
            outlines += static_cast<GroupShape *>(s)->leafShapes();
        else
            outlines.append(s);
    }
    for (Shape *s : qAsConst(outlines)) {
        // Curves become short lines here, so one segment intersection test serves all shapes. The
        // flattened copy is released after each shape.
        std::unique_ptr<PathShape> flat(s->makePath(0.05f, Transform2()));
        if (!flat)
            continue;
        for (const PathPrim &p : flat->prims.items()) {
            if (!flat->primIsValid(p))
                continue;
            float t = 0.0f, u = 0.0f;
            Point2 at;
            if (!SegmentIntersectionParams(a, b, flat->verts.at(p.start).pos,
                                           flat->verts.at(p.end).pos, at, t, u))
                continue;
            // t runs along the ray, so 1e-5 of its 10000 units ignores crossings within 0.1 of the
            // vertex, where the path's own segment begins.
            if (t > 1e-5f && t < best) {
                best = t;
                hit = at;
            }
        }
    }
    // best starts at 2, beyond the end of the ray at 1, so a larger value here means no crossing
    // was found.
    if (best > 1.0f)
        return;
    // The crossing is in world coordinates, the vertices are in the path's own.
    const Point2 local = m.inverted().map(hit);
    if (prim.kind == PathPrim::Line) {
        PathVertex moved = v;
        moved.pos = local;
        steps.append(new UndoEditVerts({VertexEdit{moved, vertex, path}}));
        return;
    }
    // Moving the end of a cubic would change its curve, so the path is cloned and extended by a
    // line instead.
    auto *copy = static_cast<PathShape *>(path->clone());
    QVector<PathVertex> &verts = copy->verts.edit();
    QVector<PathPrim> &prims = copy->prims.edit();
    if (vertex == 0 && starts) {
        verts.insert(0, PathVertex(local));
        // Inserting at the front shifts the vertices by one, so each index must follow before the
        // new line from 0 to 1 is added.
        for (PathPrim &p : prims) {
            ++p.start;
            ++p.end;
        }
        prims.insert(0, PathPrim{PathPrim::Line, 0, 1});
    } else if (starts) {
        // Not settled by the file format's habits: the new end goes last, its line before
        // the segment it leads into, so the chain keeps its order.
        verts.append(PathVertex(local));
        prims.insert(segment, PathPrim{PathPrim::Line, verts.size() - 1, vertex});
    } else {
        verts.append(PathVertex(local));
        // The new vertex is last, so existing indexes stay valid, and the line runs outwards from
        // the old end.
        prims.append(PathPrim{PathPrim::Line, vertex, verts.size() - 1});
    }
    copy->mergeDuplicateVertices();
    copy->simplifyLines(0.001f);
    copy->invalidate();
    copy->markChanged();
    QVector<Shape *> selection;
    // The copy takes the place of the path, which is about to be deleted; shapes inside a group
    // are left out.
    for (Shape *s : CurrentSelectionShapes())
        if (s != path && !s->parent)
            selection.append(s);
    selection.append(copy);
    // The copy is added before the selection that contains it is set.
    steps.append(new UndoAddNewShapes(QVector<Shape *>{copy}));
    steps.append(new UndoDeleteShapes(QVector<Shape *>{path}, false));
    steps.append(new UndoChangeSelection(selection));
}

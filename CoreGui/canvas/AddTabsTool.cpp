/*
 * Lets the user add, move and remove tabs on shape outlines, and select shapes by click or band.
 * mouseDown decides what the gesture is and stores it in m_mode; mouseMove updates the marker or
 * band, and mouseUp carries the gesture out. A tab being dragged is taken off its shape for the
 * time being and remembered in m_moving, m_pickedFrom and m_movingFrom, so each way out of a drag
 * has to go through putBack. Lasting changes are made by UndoChangeTabs commands. Tab positions
 * are in the shape's own coordinates, while pointer positions are in world coordinates.
 */
#include "AddTabsTool.h"

#include "CanvasViewState.h"
#include "CubicBezier.h"
#include "CutSetting.h"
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
#include "SelectionTool.h"
#include "ShapeList.h"
#include "Snapping.h"
#include "UndoChangeTabs.h"
#include "UndoManager.h"

#include <QCoreApplication>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

constexpr float HitRadiusPx = 25.0f;

// Converts a length in screen pixels to world units, so tolerances keep their size on screen: 5
// pixels at 0.1 mm per pixel give 0.5 mm.
float px(const CanvasViewState &view, float n)
{
    return n * view.mmPerPixel();
}

void drawMarker(QPainter *painter, const QPointF &c)
{
    painter->drawEllipse(QRectF(c.x() - 5, c.y() - 5, 10, 10));
}

} // namespace

// Groups are walked recursively and their members culled one by one. Red marks a shape whose
// manual-tabs flag is set for the list in use, green the others.
void PaintShapeTabs(QPainter *painter, const QTransform &view, const Rect2 &visible,
                    Shape *shape)
{
    if (!painter || !shape || !shape->boundingBox().intersects(visible))
        return;
    if (shape->type() == Shape::Kind_Group) {
        for (Shape *m = static_cast<GroupShape *>(shape)->firstChild(); m; m = m->nextShape())
            PaintShapeTabs(painter, view, visible, m);
        return;
    }
    if (!shape->isVector())
        return;
    const QVector<Point2> tabs = shape->tabPositions(false, false);
    if (tabs.isEmpty())
        return;
    const bool edited = shape->testUser(shape->activeTabList() == 1 ? Shape::manualTabsEdit
                                                                   : Shape::manualTabs);
    painter->save();
    painter->setPen(QPen(Qt::black, 0));
    painter->setBrush(edited ? QColor(255, 0, 0, 96) : QColor(0, 255, 0, 96));
    // The shape's transform applies first, then the view. Only the centre is mapped, so the marker
    // stays 10 units wide at any zoom.
    const QTransform m = shape->worldTransform().toQTransform() * view;
    for (Point2 p : tabs)
        drawMarker(painter, m.map(p.toQPointF()));
    painter->restore();
}

AddTabsTool::AddTabsTool(EditWindow *canvas) : UITool(canvas) {}

// If the tool goes away in the middle of a drag, the lifted tab would otherwise be lost from its
// shape.
AddTabsTool::~AddTabsTool()
{
    putBack();
}

bool AddTabsTool::acceptsTabs(const Shape *shape)
{
    return shape && shape->cutSetting && shape->cutSetting->hasLine();
}

// Takes the size from the shape's own tabs when list 1 is active, else from the layer's. A shape
// without a cut setting gives 0.
float AddTabsTool::tabSize(const Shape *shape)
{
    if (!shape || !shape->cutSetting)
        return 0.0f;
    const CutSetting *c = shape->cutSetting;
    return shape->activeTabList() == 1 ? c->shapeTabs.tabSize : c->layerTabs.tabSize;
}

AddTabsTool::OutlineHit AddTabsTool::outlineHit(Point2 world) const
{
    OutlineHit out;
    SegmentHit hit;
    const float d = FindSegmentNear(viewState(), world, hit, HitRadiusPx, false, true);
    if (!hit.shape)
        return out;
    out.shape = hit.shape;
    out.primitive = hit.primitive;
    out.t = hit.t;
    out.distance = d;
    return out;
}

// Returns the hit in the shape's own coordinates, as tabs are stored: t = 0.25 on a line from
// (0,0) to (10,0) gives (2.5,0). A bad hit gives a default point that looks like a real one, so
// callers check the shape first.
Point2 AddTabsTool::outlinePoint(const OutlineHit &hit)
{
    PathShape *path = hit.shape ? hit.shape->toPath() : nullptr;
    if (!path || hit.primitive < 0 || hit.primitive >= path->prims.size())
        return Point2();
    Point2 c[4];
    if (path->bezierAt(hit.primitive, c))
        return CubicBezierPoint(c[0], c[1], c[2], c[3], hit.t);
    const PathPrim &p = path->prims.at(hit.primitive);
    if (!path->primIsValid(p))
        return Point2();
    const Point2 a = path->verts.at(p.start).pos, b = path->verts.at(p.end).pos;
    return a + (b - a) * hit.t;
}

// Finds the tab closest to point, which is in shape coordinates. Distances are measured in world
// space, so radius means the same on a scaled shape, but found comes back in shape coordinates,
// ready for removal. When nothing is within radius, found is left as it was.
bool AddTabsTool::findTabNear(Point2 point, Shape *shape, float radius, Point2 &found) const
{
    if (!shape)
        return false;
    const Transform2 w = shape->worldTransform();
    const Point2 target = w.map(point);
    QVector<Point2> tabs = shape->tabPositions(false, false);
    // The lifted tab is no longer in the shape's list. Counting it here lets a drop on its old
    // place be recognised as no move.
    if (m_moving && shape == m_pickedFrom)
        tabs.append(m_movingFrom);
    bool any = false;
    float best = radius;
    for (Point2 t : qAsConst(tabs)) {
        const float d = (w.map(t) - target).length();
        if (d <= best) {
            best = d;
            found = t;
            any = true;
        }
    }
    return any;
}

// Turns a release position into a place on an outline, or null if the outline is too far away.
// With a tab size of 0.5, a new tab may be 0.5 pixels off and a moved one 0.1; the search for a
// neighbouring tab reaches 10% further.
Shape *AddTabsTool::findDropPoint(Point2 world, int kind, Point2 &point, bool &tabNear) const
{
    tabNear = false;
    const OutlineHit hit = outlineHit(world);
    if (!acceptsTabs(hit.shape))
        return nullptr;
    const float w = tabSize(hit.shape);
    const float tolerance = kind == Drop_New ? w : std::min(0.1f, w);
    if (hit.distance > px(viewState(), tolerance))
        return nullptr;
    point = outlinePoint(hit);
    Point2 found;
    tabNear = findTabNear(point, hit.shape, px(viewState(), 1.1f * tolerance), found);
    return hit.shape;
}

void AddTabsTool::mouseDown(Point2 p)
{
    m_mode = Mode_None;
    m_pressed = true;
    m_pointer = m_press = m_bandEnd = p;
    m_doubleClicked = false;
    // A drag that never got its release still holds a tab; it must go back before the members are
    // used for a new one.
    putBack();
    m_tabShape = nullptr;
    const Qt::KeyboardModifiers mods = KeyboardModifiers::current();
    const OutlineHit hit = outlineHit(p);
    Shape *shape = nullptr;
    Point2 q, found;
    bool tabFound = false;
    if (acceptsTabs(hit.shape)) {
        const float w = tabSize(hit.shape);
        // The outline must be within 5 pixels, or more for large tabs, while an existing tab is
        // picked up from at least 15 pixels away. Pressing near a tab therefore grabs it rather
        // than starting another beside it.
        if (hit.distance <= px(viewState(), std::max(w, 5.0f))) {
            shape = hit.shape;
            q = outlinePoint(hit);
            tabFound = findTabNear(q, shape, std::max(w, px(viewState(), 15.0f)), found);
        }
    }
    // A press away from any usable outline starts a selection band.
    if (!shape) {
        m_mode = Mode_Band;
        return;
    }
    m_mode = Mode_Tab;
    // Ctrl is tested before Shift, so holding both clears all tabs. Both branches leave a mode
    // that mouseUp ignores, so the release adds nothing.
    if (mods.testFlag(Qt::ControlModifier)) {
        GlobalUndoManager.addUndo(
                new UndoChangeTabs(shape, UndoChangeTabs::Op_RemoveAllTabs, Point2(), true));
        m_mode = Mode_Cleared;
        return;
    }
    if (mods.testFlag(Qt::ShiftModifier) && tabFound) {
        GlobalUndoManager.addUndo(
                new UndoChangeTabs(shape, UndoChangeTabs::Op_RemoveTab, found, true));
        m_mode = Mode_None;
        return;
    }
    m_tabPoint = q;
    m_tabShape = shape;
    if (tabFound) {
        m_moving = true;
        m_movingFrom = found;
        m_pickedFrom = shape;
        // Lifted without an undo command, because the drag may still come to nothing; moveTab
        // records the change once the drop is accepted.
        shape->removeTab(found, false);
    }
    refresh();
}

void AddTabsTool::refresh()
{
    repaintRequested = true;
    if (!SendLaserEvent(LE_Repaint) && canvas)
        canvas->update();
}

void AddTabsTool::mouseMove(Point2 p)
{
    m_pointer = p;
    Prefs &prefs = canvasPrefs();
    if (m_pressed && m_mode == Mode_Tab) {
        // Ctrl inverts the object snap preference while dragging: with snapping on, holding it
        // turns snapping off, and the other way round.
        if (KeyboardModifiers::ctrlHeld() != prefs.objectSnapEnabled())
            SnapPointToScene(viewState(), p, true, prefs.gridSnapEnabled(), nullptr, -1, -1,
                             nullptr, 8, false, canvasPrefs());
        const OutlineHit hit = outlineHit(p);
        // Point and shape change together, since the point only has meaning in that shape's
        // coordinates. Off the outline the marker stays at its last good place, which mouseUp can
        // fall back on.
        if (acceptsTabs(hit.shape) && hit.distance <= px(viewState(), HitRadiusPx)) {
            m_tabPoint = outlinePoint(hit);
            m_tabShape = hit.shape;
        }
        setCursorEntry(Cursor_MoveTab);
        refresh();
        return;
    }
    if (m_pressed && m_mode == Mode_Band) {
        setArrowCursor();
        m_bandEnd = p;
        refresh();
        return;
    }
    m_hoverSnap.reset();
    SnapPointToScene(viewState(), p, prefs.objectSnapEnabled(), prefs.gridSnapEnabled(), nullptr,
                     -1, -1, &m_hoverSnap, 0, false, canvasPrefs());
    Shape *over = m_hoverSnap.shape;
    if (over && over->cutSetting)
        setCursorEntry(acceptsTabs(over) ? Cursor_InsertTab : Cursor_Invalid);
    else
        setArrowCursor();
    refresh();
}

// Ends a drag by returning the lifted tab to its shape. Clearing m_moving first makes further
// calls harmless, which callers rely on.
void AddTabsTool::putBack()
{
    if (!m_moving)
        return;
    m_moving = false;
    Shape *shape = m_pickedFrom;
    m_pickedFrom = nullptr;
    // The shape may have left the document meanwhile; then its tabs are no longer ours.
    if (shape && CurrentDocument && CurrentDocument->allShapes(true).contains(shape))
        shape->addTab(m_movingFrom, false);
}

void AddTabsTool::moveTab(Shape *to, Point2 position)
{
    Shape *from = m_pickedFrom;
    const Point2 old = m_movingFrom;
    // Restores the tabs as they were before the drag, so the remove command finds the tab it is to
    // take off. It also clears m_pickedFrom, hence the copy above.
    putBack();
    if (!from || !to)
        return;
    // Grouped so that one undo reverses both the removal and the addition, even when the tab
    // changed shapes.
    GlobalUndoManager.beginGroup();
    GlobalUndoManager.setGroupName(tr("Move tab"));
    GlobalUndoManager.addUndo(new UndoChangeTabs(from, UndoChangeTabs::Op_RemoveTab, old, true));
    GlobalUndoManager.addUndo(new UndoChangeTabs(to, UndoChangeTabs::Op_AddTab, position, true));
    GlobalUndoManager.endGroup();
}

void AddTabsTool::mouseUp(Point2 p)
{
    m_bandEnd = p;
    // The double click has already done its work, so its release only resets the flags.
    if (m_doubleClicked) {
        m_doubleClicked = false;
        m_pressed = false;
        return;
    }
    m_pressed = false;
    const int mode = m_mode;
    m_mode = Mode_None;
    if (mode == Mode_Band) {
        releaseBand(p);
    } else if (mode == Mode_Tab && !m_moving) {
        Point2 point;
        bool tabNear = false;
        Shape *shape = findDropPoint(p, Drop_New, point, tabNear);
        if (!shape && m_tabShape) {
            // The drop tolerance is much tighter than the 25 pixels allowed while dragging. A
            // release beside the outline therefore uses the marker's last place, unless a tab is
            // already there.
            const OutlineHit hit = outlineHit(m_tabShape->worldTransform().map(m_tabPoint));
            if (acceptsTabs(hit.shape)) {
                const float w = tabSize(hit.shape);
                Point2 found;
                point = outlinePoint(hit);
                if (hit.distance <= px(viewState(), w)
                    && !findTabNear(point, hit.shape, px(viewState(), 1.1f * w), found))
                    shape = hit.shape;
            }
        }
        if (shape)
            GlobalUndoManager.addUndo(
                    new UndoChangeTabs(shape, UndoChangeTabs::Op_AddTab, point, true));
    } else if (mode == Mode_Tab) {
        Point2 point;
        bool tabNear = false;
        if (Shape *shape = findDropPoint(p, Drop_Move, point, tabNear)) {
            // Dropped on its old place or on another tab: the lifted tab goes back and no undo
            // step is made.
            if (tabNear)
                putBack();
            else
                moveTab(shape, point);
        } else if (m_tabShape) {
            const OutlineHit hit = outlineHit(m_tabShape->worldTransform().map(m_tabPoint));
            Point2 found;
            if (acceptsTabs(hit.shape)) {
                const float tolerance = std::min(0.1f, tabSize(hit.shape));
                point = outlinePoint(hit);
                if (hit.distance <= px(viewState(), tolerance)
                    && !findTabNear(point, hit.shape, px(viewState(), 1.1f * tolerance), found)) {
                    moveTab(hit.shape, point);
                }
            }
            // Does nothing after a successful moveTab; otherwise it cancels the drag.
            putBack();
        } else {
            putBack();
        }
    }
    m_tabShape = nullptr;
    refresh();
}

void AddTabsTool::releaseBand(Point2 p)
{
    ProjectDocument *doc = CurrentDocument;
    if (!doc)
        return;
    Prefs &prefs = canvasPrefs();
    QVector<Shape *> hits;
    // Travel is compared in screen pixels: 0.4 mm at 0.1 mm per pixel is 4 pixels, a click if the
    // threshold is 5. Longer drags choose the test by horizontal direction, after mirroring.
    if ((p - m_press).length() / viewState().mmPerPixel() < prefs.dragSelThreshold) {
        doc->shapesNear(m_press, px(viewState(), prefs.clickSelectTolerance()), hits, false, true);
    } else {
        const Rect2 band(m_press, p);
        if (prefs.applyMirror(p - m_press).x < 0.0f)
            doc->shapesInsideRect(band, hits, false);
        else
            doc->shapesInRect(band, hits, false);
    }
    SelectionTool::SelectHitsByModifiers(hits, [](const Shape *s) {
        return s->type() != Shape::Kind_Bitmap && s->type() != Shape::Kind_BarCode;
    });
}

// Uses the same reach as mouseDown. If a first click has just added a tab here, that tab is found
// and removed again, as a separate undo step.
bool AddTabsTool::mouseDoubleClick(Point2 p)
{
    const OutlineHit hit = outlineHit(p);
    if (acceptsTabs(hit.shape)) {
        const float w = tabSize(hit.shape);
        if (hit.distance <= px(viewState(), std::max(w, 5.0f))) {
            Point2 found;
            if (findTabNear(outlinePoint(hit), hit.shape, std::max(w, px(viewState(), 15.0f)),
                            found))
                GlobalUndoManager.addUndo(new UndoChangeTabs(
                        hit.shape, UndoChangeTabs::Op_RemoveTab, found, true));
        }
    }
    m_doubleClicked = true;
    return true;
}

void AddTabsTool::paint(QPainter *painter)
{
    if (!painter || !canvas)
        return;
    const QTransform &view = canvas->worldToScreenTransform();
    if (m_mode == Mode_Tab && m_tabShape) {
        painter->setPen(QPen(Qt::black, 0));
        painter->setBrush(QColor(0, 0, 255, 96));
        const QTransform m = m_tabShape->worldTransform().toQTransform() * view;
        drawMarker(painter, m.map(m_tabPoint.toQPointF()));
    } else if (m_mode == Mode_Band && m_pressed) {
        paintDragRect(painter, m_press, m_bandEnd);
    }
    const Rect2 visible(canvas->screenToWorld(QPoint(0, 0)),
                        canvas->screenToWorld(QPoint(canvas->width(), canvas->height())));
    // Only selected shapes show their tabs. A lifted tab is missing from its shape's list, so the
    // blue marker stands in for it.
    for (Shape *s : CurrentSelectionShapes())
        PaintShapeTabs(painter, view, visible, s);
    painter->setBrush(Qt::NoBrush);
}

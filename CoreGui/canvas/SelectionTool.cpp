/*
 * Runs the selection tool: picking shapes, dragging handles, pulling guide lines from the canvas
 * edges, and the keys, hints and painting around them. mouseDown sets m_mode to a Mode_ value or
 * the grabbed handle's kind; mouseMove and the auto-scroll timer update m_current and call
 * refresh, which goes to hover or dragUpdate; mouseUp finishes by that mode. Move, scale, rotate,
 * shear and model drags keep one trial step in m_preview, undone before the next is built. Bend,
 * corner radius and polygon sides drags add their steps to the undo manager at once. Picking and
 * painting read m_handles, so rebuildHandles must follow changes.
 */
#include "SelectionTool.h"

#include "CanvasViewState.h"
#include "CanvasHost.h"
#include "CutSetting.h"
#include "DisplayUnits.h"
#include "EditWindow.h"
#include "KeyboardModifiers.h"
#include "LayerLists.h"
#include "ModelShape.h"
#include "NodePickers.h"
#include "PathShape.h"
#include "PolygonShape.h"
#include "Prefs.h"
#include "ProgramPointers.h"
#include "ProjectDocument.h"
#include "RectShape.h"
#include "SelectionDragMath.h"
#include "SelectionHandles.h"
#include "ShapeList.h"
#include "Snapping.h"
#include "TextShape.h"
#include "UndoChangeTextBend.h"
#include "UndoChangePolygonSides.h"
#include "UndoChangeRectCornerRadius.h"
#include "UndoChangeSelection.h"
#include "UndoImportShape.h"
#include "UndoManager.h"
#include "UndoMoveShapes.h"
#include "UndoRotateModel.h"
#include "UndoRotateShapes.h"
#include "UndoScaleModel.h"
#include "UndoScaleShapes.h"
#include "UndoShearShapes.h"

#include <QCoreApplication>
#include <QHash>
#include <QKeyEvent>
#include <QPainter>
#include <QPen>
#include <QPixmap>
#include <QPointer>
#include <QTimer>
#include <QTimerEvent>

#include <algorithm>
#include <cmath>

namespace {

// Width of the strip along the top and left canvas edges where a press starts a guide, a release
// throws it away and hovering shows the line cursor.
constexpr float EdgePixels = 8.0f;
constexpr int AutoScrollMs = 30;

// The picture of a rotate handle at 32 by 32 pixels. The constructor mirrors it for the other
// corners, and paintHandles counts on this size when it centres the icon.
QImage rotateIcon()
{
    QImage icon(QStringLiteral(":/res/icons/rotate-128.png"));
    if (!icon.isNull())
        return icon.scaled(32, 32, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // A drawn quarter arc with an arrow head, for a build without the picture.
    QImage drawn(32, 32, QImage::Format_ARGB32_Premultiplied);
    drawn.fill(Qt::transparent);
    QPainter p(&drawn);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(40, 40, 40), 3));
    // Qt takes arc angles in sixteenths of a degree. This is the quarter from the top, (28, 4), to
    // the left, (4, 28), of a circle about (28, 28), so the arc fits the picture although its box
    // is larger.
    p.drawArc(QRectF(4, 4, 48, 48), 90 * 16, 90 * 16);
    p.setBrush(QColor(40, 40, 40));
    const QPointF head[] = {QPointF(22, 0), QPointF(30, 4), QPointF(22, 9)};
    p.drawPolygon(head, 3);
    return drawn;
}

// Loads a cursor picture, or draws a three-quarter ring when the file can't be read. The hot spot
// (12, 12) is the middle of the drawn 24 by 24 picture.
QCursor rotateCursor(const char *file)
{
    QPixmap picture(QString::fromLatin1(file));
    if (picture.isNull()) {
        QImage drawn(24, 24, QImage::Format_ARGB32_Premultiplied);
        drawn.fill(Qt::transparent);
        QPainter p(&drawn);
        p.setPen(QPen(Qt::black, 2));
        p.drawArc(QRect(4, 4, 16, 16), 0, 270 * 16);
        picture = QPixmap::fromImage(drawn);
    }
    return QCursor(picture, 12, 12);
}

QVector<Shape *> selectedShapes()
{
    return CurrentSelectionShapes();
}

QString text(const char *source)
{
    return QCoreApplication::translate("SelectionTool", source);
}

// The one selected shape, when exactly one is selected.
Shape *singleSelected()
{
    return CurrentSelection && CurrentSelection->count() == 1 ? CurrentSelection->shapes.first()
                                                              : nullptr;
}

} // namespace

// The icon and cursor arrays are indexed by corner: paintHandles and hover turn a rotate handle's
// bits into a slot, so the order here must match theirs. hintCheck runs at the end for a shape
// that was selected before the tool started.
SelectionTool::SelectionTool(EditWindow *canvas) : UIToolWithGuides(canvas)
{
    m_pressSnap.reset();
    const QImage icon = rotateIcon();
    m_rotateIcons[0] = icon;
    m_rotateIcons[1] = icon.mirrored(true, false);
    m_rotateIcons[2] = icon.mirrored(false, true);
    m_rotateIcons[3] = icon.mirrored(true, true);
    m_rotateCursors[0] = rotateCursor(":/res/icons/cursor-rotate-upperleft.png");
    m_rotateCursors[1] = rotateCursor(":/res/icons/cursor-rotate-upperright.png");
    m_rotateCursors[2] = rotateCursor(":/res/icons/cursor-rotate-lowerleft.png");
    m_rotateCursors[3] = rotateCursor(":/res/icons/cursor-rotate-lowerright.png");
    hintCheck();
}

// A tool closed in mid-drag must leave the shapes as they were at the press, so a trial step still
// in m_preview is undone and not merely freed.
SelectionTool::~SelectionTool()
{
    stopAutoScroll();
    dropPreview();
    if (m_hintShown)
        clearHint();
}

// --- Handles -------------------------------------------------------------------------------

void SelectionTool::rebuildHandles(bool withExtras)
{
    // Measures the selection and lays out its handles and status text again. m_bounds, taken here,
    // also serves mouseDown as the press bounds and moveGuides as the box before the move.
    // withExtras adds the corner radius or polygon sides handle; the Ctrl key and the drags of
    // those two handles ask for it.
    m_bounds = CurrentSelection ? CurrentSelection->bounds() : Rect2();
    m_handles.clear();
    const QVector<Shape *> shapes = selectedShapes();
    if (shapes.isEmpty()) {
        m_status.clear();
        m_hasStatus = false;
        m_statusCount = -1;
        return;
    }
    m_statusCount = shapes.size();
    m_status = SelectionBoundsText(m_bounds, m_statusCount, DisplayUnitsIndex);
    m_hasStatus = true;

    Prefs &p = canvasPrefs();
    SelectionHandleInputs in;
    in.bounds = m_bounds;
    in.count = shapes.size();
    in.mmPerPixel = viewState().mmPerPixel();
    // Starts false and turns true at the first shape that UndoMoveShapes wouldn't skip, so one
    // movable shape among locked ones is enough to get handles in place of the locked marks.
    in.anyTransformable = false;
    for (Shape *s : shapes)
        in.anyTransformable = in.anyTransformable || !UndoMoveShapes::isSkipped(s);
    in.showMove = p.showMoveHandles;
    in.showRotate = p.showRotateHandles;
    in.showScale = p.showScaleHandles;
    in.showShear = p.showShearHandles;
    in.mirrorX = p.mirrorX;
    in.mirrorY = p.mirrorY;
    Shape *one = singleSelected();
    in.model = one && one->type() == Shape::Kind_Model;
    if (one && one->type() == Shape::Kind_Text) {
        auto *text = static_cast<TextShape *>(one);
        // The layout tells whether the bend handle shows (laid out, not on a path).
        text->toPath();
        if (text->bendHandleShown) {
            in.hasTextBend = true;
            in.textBend = one->worldTransform().map(text->bendHandle);
        }
    }
    if (one && withExtras) {
        const Transform2 world = one->worldTransform();
        if (one->type() == Shape::Kind_Rect) {
            auto *r = static_cast<RectShape *>(one);
            in.hasCornerRadius = true;
            in.cornerRadius = world.map(
                    CornerRadiusHandlePoint(r->halfWidth, r->halfHeight, r->cornerRadius));
        } else if (one->type() == Shape::Kind_Polygon) {
            auto *poly = static_cast<PolygonShape *>(one);
            // The handle rides at the larger of the two radii. The mirror is applied in the
            // polygon's own coordinates, before the world transform; dragPolygonSides goes back
            // through the two in reverse order.
            const float g = std::max(std::abs(poly->radiusX), std::abs(poly->radiusY));
            in.hasPolygonSides = true;
            in.polygonSides = world.map(p.applyMirror(PolygonSidesHandlePoint(poly->sides, g)));
        }
    }
    m_handles = BuildSelectionHandles(in);
}

// Handle positions contain pixel gaps turned into world units, so after a zoom the old ones would
// stand at the wrong distance from the bounds.
void SelectionTool::viewChanged()
{
    rebuildHandles(false);
}

// Does nothing while a button is down and a status is shown. moveGuides adds the whole drag to
// m_bounds, so measuring again in mid-drag would count the distance moved twice, and the drag's
// read-out would give way to the bounds text.
void SelectionTool::selectionChanged()
{
    if (!(m_buttonDown && m_hasStatus))
        rebuildHandles(false);
}

bool SelectionTool::finishEdit()
{
    rebuildHandles(false);
    return true;
}

// Shows the Ctrl hint for a single rectangle or polygon and takes it down otherwise. m_hintShown
// records this, so that dragUpdate and the destructor know whether there is a message to clear.
void SelectionTool::hintCheck()
{
    CanvasHost *host = canvas ? canvas->host() : nullptr;
    const int count = CurrentSelection ? CurrentSelection->count() : 0;
    if (count == 1) {
        const int type = CurrentSelection->shapes.first()->type();
        if (type == Shape::Kind_Rect || type == Shape::Kind_Polygon) {
            if (host)
                host->setHighlitMessage(
                        type == Shape::Kind_Rect
                                ? text("Hold the (Ctrl/⌘) key to show the corner radius control")
                                : text("Hold the (Ctrl/⌘) key to show the polygon sides control"),
                        true);
            m_hintShown = true;
        } else if (m_hintShown) {
            clearHint();
        }
        return;
    }
    clearHint();
}

void SelectionTool::clearHint()
{
    if (canvas && canvas->host())
        canvas->host()->clearHighlitMessage();
    m_hintShown = false;
}

// --- Press ---------------------------------------------------------------------------------

void SelectionTool::grab(const SelectionHandle &handle)
{
    // The offset from the press to the handle's centre lets dragScale work out where the handle
    // itself would be. m_mode takes over the handle's kind as a number, so the Mode_ values must
    // stay clear of those of SelectionHandle::Kind.
    m_handleOffset = handle.position - m_press;
    m_grabbed = handle;
    m_mode = handle.kind;
}

// Takes the first shape near the point, with the tolerance turned from pixels into world units. In
// filled view a second search follows: best starts at the priority of the hit's cut setting, or -1
// without one, and a shape that shapeAtPoint returns replaces the hit. The result is null when
// neither search finds a shape or no document is open.
Shape *SelectionTool::hitTest(Point2 point, float tolerancePx)
{
    ProjectDocument *doc = CurrentDocument;
    if (!doc)
        return nullptr;
    QVector<Shape *> near;
    doc->shapesNear(point, tolerancePx * viewState().mmPerPixel(), near, false, true);
    Shape *hit = near.isEmpty() ? nullptr : near.first();
    if (canvasPrefs().filledView) {
        int best = hit && hit->cutSetting ? hit->cutSetting->priority : -1;
        if (Shape *filled = doc->shapeAtPoint(point, best, false))
            hit = filled;
    }
    return hit;
}

// Clearing the kind is enough, because the callers look at it before they use the snap's point or
// shape.
void SelectionTool::dropHiddenSnap(SnapResult &snap)
{
    if (snap.shape && snap.shape->isHidden())
        snap.kind = SnapKind_None;
}

// Decides what the drag will be, in this order: a handle, a band when Shift or Ctrl is held, a
// guide from the edge, the shape under the pointer, and a band when none of these fits. No shape
// moves yet, as mouseMove first waits for the threshold.
void SelectionTool::mouseDown(Point2 p)
{
    m_mode = Mode_Band;
    guidesVisible = false;
    m_press = m_current = p;
    m_buttonDown = true;
    m_referenceSnapped = m_thresholdPassed = m_constrained = false;
    canvasEditActive = true;
    m_ignoreNextRelease = false;
    dropPreview();

    const int picked = PickSelectionHandle(m_handles, p, viewState().mmPerPixel());
    // A copy that stays fixed for the whole drag: scale, rotate, shear and model scale take their
    // anchor or centre from it while the shapes change under the preview.
    m_pressBounds = m_bounds;
    const Qt::KeyboardModifiers mods = KeyboardModifiers::current();
    Prefs &pr = canvasPrefs();
    const float tolerance = mods.testFlag(Qt::AltModifier) ? pr.objectSnap() * 3.0f
                                                           : pr.clickSelectTolerance();
    m_pressSnap.reset();

    // A locked mark acts as empty canvas: the press bands.
    if (picked >= 0 && m_handles[picked].kind == SelectionHandle::Kind_Locked)
        return;
    if (picked >= 0) {
        const SelectionHandle handle = m_handles[picked];
        // The move handle carries the selection by its centre: the press is recorded as a snap to
        // that point, which dragMove uses as its reference when it snaps.
        if (handle.kind == SelectionHandle::Kind_Move) {
            m_pressSnap.kind = SnapKind_Centre;
            m_pressSnap.point = m_pressBounds.center();
        }
        grab(handle);
        if (handle.kind == SelectionHandle::Kind_Rotate
            || handle.kind == SelectionHandle::Kind_ModelRotate)
            canvas->setCursor(Qt::ArrowCursor);
        return;
    }
    // With Shift or Ctrl a press on a shape bands too, so that releaseSelection can add or take
    // away that shape by the keys.
    if (mods & (Qt::ShiftModifier | Qt::ControlModifier) || !CurrentDocument)
        return;
    const Point2 screen = canvas->worldToScreen(p);
    if (screen.x < EdgePixels || screen.y < EdgePixels) {
        m_mode = Mode_Guide;
        setLineCursor();
        // The nearer edge decides, and a tie goes to the top one: a press at (200, 4) pulls a
        // horizontal line, a press at (3, 100) a vertical one.
        m_horizontalGuideLine = screen.y <= screen.x;
        return;
    }
    Shape *hit = hitTest(p, tolerance);
    if (!hit)
        return;
    // A hit inside the selection leaves it as it is, so that the drag moves all selected shapes
    // together. Another shape first becomes the selection, and the handles are rebuilt so that its
    // move handle can be found below.
    if (!CurrentSelection || !CurrentSelection->contains(hit)) {
        GlobalUndoManager.addUndo(new UndoChangeSelection(hit));
        rebuildHandles(false);
        m_mode = Mode_Idle;
        hintCheck();
    }
    // What counts here is m_pressSnap, which tells the point of the scene the drag holds; the
    // moved copy of the point isn't used.
    Point2 snapped = p;
    SnapPointToScene(viewState(), snapped, pr.objectSnapEnabled(), pr.gridSnapEnabled(), nullptr, -1,
                     -1, &m_pressSnap, 8, false, canvasPrefs());
    dropHiddenSnap(m_pressSnap);
    for (const SelectionHandle &h : qAsConst(m_handles)) {
        if (h.kind == SelectionHandle::Kind_Move) {
            grab(h);
            return;
        }
    }
    // Reached when the list has no move handle, as when move handles are switched off or the
    // selection is locked. The drag then bands although it began on a shape.
    m_mode = Mode_Band;
}

// --- Move and release ----------------------------------------------------------------------

void SelectionTool::mouseMove(Point2 p)
{
    if (!m_buttonDown) {
        m_current = p;
        refresh();
        return;
    }
    // Below the threshold m_current stays at the press point, so a shaky click neither moves a
    // shape nor opens a band. Once passed, the threshold isn't tested again in this drag, even if
    // the pointer comes back to the press.
    if (!m_thresholdPassed) {
        if ((p - m_press).length() / viewState().mmPerPixel() < canvasPrefs().dragSelThreshold)
            return;
        m_thresholdPassed = true;
    }
    m_current = p;
    m_pointerScreen = canvas->worldToScreen(p);
    const QRect area = canvas->rect();
    // QRect::right() is left + width - 1, so the added 1 gives the true edge: 100 for a canvas
    // that starts at 0 and is 100 wide.
    const bool inside = m_pointerScreen.x >= area.left() && m_pointerScreen.x <= area.right() + 1
            && m_pointerScreen.y >= area.top() && m_pointerScreen.y <= area.bottom() + 1;
    // A pointer at rest sends no moves, so a timer has to carry the scrolling on while it stays
    // outside. The test of the id keeps a second timer from being started.
    if (!inside && !m_scrollTimer)
        m_scrollTimer = startTimer(AutoScrollMs, Qt::CoarseTimer);
    else if (inside)
        stopAutoScroll();
    refresh();
    repaintRequested = true;
}

// The last position goes through mouseMove while m_buttonDown is still set, so that the drag ends
// at the release point; with the flag cleared first it would count as hovering. The auto-scroll is
// stopped after that, since this very move may have started it.
void SelectionTool::mouseUp(Point2 p)
{
    canvasEditActive = false;
    guidesVisible = false;
    // Set by a double-click that opened an editor or reset a value: the release that follows must
    // not finish a drag or change the selection.
    if (m_ignoreNextRelease) {
        m_ignoreNextRelease = false;
        m_buttonDown = false;
        return;
    }
    mouseMove(p);
    // The last update may have found a guide again; it is not shown once the button is up.
    guidesVisible = false;
    m_buttonDown = false;
    stopAutoScroll();
    switch (m_mode) {
    case SelectionHandle::Kind_Move:
    case SelectionHandle::Kind_Scale:
    case SelectionHandle::Kind_Rotate:
    case SelectionHandle::Kind_Shear:
    case SelectionHandle::Kind_ModelScale:
    case SelectionHandle::Kind_ModelRotate:
        // Releasing the pointer hands the step over without undoing it. A press let go below the
        // threshold has no preview, so a plain click on a handle adds no step. Bend, corner radius
        // and sides drags go to the default case, as their steps are in the undo manager already.
        if (m_preview)
            GlobalUndoManager.addUndo(m_preview.release());
        break;
    case Mode_Guide:
        releaseGuide();
        break;
    case Mode_Band:
    case Mode_Idle:
        if (!CurrentDocument)
            break;
        releaseSelection();
        return;
    default:
        break;
    }
    // Control still held keeps the corner radius or sides handle it shows.
    rebuildHandles(KeyboardModifiers::ctrlHeld());
    m_mode = Mode_Idle;
}

// Makes the guide an ordinary line path, 40000 world units to each side of zero, and adds it as an
// import step, so it can be undone. m_current may have been put on a snap point by dragGuide, and
// the test against the ruler uses that point too.
void SelectionTool::releaseGuide()
{
    if (!CurrentDocument)
        return;
    const Point2 screen = canvas->worldToScreen(m_current);
    // Dropped back on its own ruler: no guide. The ruler of a horizontal guide is the top one.
    if ((m_horizontalGuideLine ? screen.y : screen.x) < EdgePixels)
        return;
    auto *path = new PathShape;
    QVector<PathVertex> &v = path->verts.edit();
    if (m_horizontalGuideLine) {
        v.append(PathVertex(Point2(-40000.0f, m_current.y)));
        v.append(PathVertex(Point2(40000.0f, m_current.y)));
    } else {
        v.append(PathVertex(Point2(m_current.x, -40000.0f)));
        v.append(PathVertex(Point2(m_current.x, 40000.0f)));
    }
    // The line joins vertices 0 and 1, the two just appended.
    path->prims.edit().append(PathPrim{PathPrim::Line, 0, 1});
    path->cutSetting = layerCutSetting(30, false);
    path->invalidate();
    GlobalUndoManager.addUndo(new UndoImportShape(path, text("Add Guide Line")));
}

// Works out what hits make of current and returns whether a new selection is to be set. No key
// replaces, Ctrl toggles, Shift adds and both take away: for current A, B and hits B, C the
// results are B, C, then A, C, then A, B, C, then A. Kept shapes hold their order and new ones go
// to the end. When it returns false, out equals current.
bool SelectionTool::SelectionByModifiers(const QVector<Shape *> &current,
                                         const QVector<Shape *> &hits, bool ctrl, bool shift,
                                         QVector<Shape *> &out)
{
    out = current;
    if (!ctrl && !shift) {
        // Without keys just two cases count as no change: nothing on both sides, or the same
        // single shape. Longer lists that happen to be equal still return true.
        if ((current.isEmpty() && hits.isEmpty())
            || (current.size() == 1 && hits.size() == 1 && current.first() == hits.first()))
            return false;
        out = hits;
        return true;
    }
    // With a key held, a click or band that misses leaves the selection alone instead of clearing
    // it.
    if (hits.isEmpty())
        return false;
    // Each shape's live place in the list is looked up, not searched for: a band over
    // thousands of shapes stays linear. Removed places are dropped once at the end.
    QVector<Shape *> list = current;
    QVector<bool> alive(list.size(), true);
    QHash<Shape *, int> place;
    place.reserve(list.size() + hits.size());
    // Filled from the back so that, should a shape be in the list twice, its first place is the
    // one that stays in the hash.
    for (int i = list.size() - 1; i >= 0; --i)
        place.insert(list.at(i), i);
    bool changed = false;
    for (Shape *s : hits) {
        const auto found = place.constFind(s);
        const bool present = found != place.constEnd();
        if (present && !(shift && !ctrl)) {
            // The place is marked dead, not removed, because removing it would shift the later
            // shapes and make their indices in the hash wrong.
            alive[found.value()] = false;
            place.erase(found);
            changed = true;
        } else if (!present && !(shift && ctrl)) {
            // The hash learns of the new shape at once, so a second mention in hits finds it
            // present: Shift then passes over it, and Ctrl takes it out again.
            place.insert(s, list.size());
            list.append(s);
            alive.append(true);
            changed = true;
        }
    }
    if (!changed)
        return false;
    out.clear();
    out.reserve(place.size());
    for (int i = 0; i < list.size(); ++i)
        if (alive.at(i))
            out.append(list.at(i));
    return true;
}

// Applies hits to the current selection by the keys held and adds a selection step with the shapes
// keep accepts. The filter also covers shapes that were selected before. An empty outcome returns
// false without a step, so the selection can't be cleared this way.
bool SelectionTool::SelectHitsByModifiers(const QVector<Shape *> &hits,
                                          const std::function<bool(const Shape *)> &keep)
{
    const Qt::KeyboardModifiers mods = KeyboardModifiers::current();
    QVector<Shape *> next;
    if (!SelectionByModifiers(CurrentSelectionShapes(), hits, mods.testFlag(Qt::ControlModifier),
                              mods.testFlag(Qt::ShiftModifier), next))
        return false;
    next.erase(std::remove_if(next.begin(), next.end(), [&keep](const Shape *s) { return !keep(s); }),
               next.end());
    if (next.isEmpty())
        return false;
    GlobalUndoManager.addUndo(new UndoChangeSelection(next));
    return true;
}

// A drag shorter than the threshold is a click at the press point, a longer one a band. Either way
// the hits go through SelectionByModifiers, so a plain click on empty canvas, which has no hits,
// clears the selection.
void SelectionTool::releaseSelection()
{
    ProjectDocument *doc = CurrentDocument;
    const float d = (m_press - m_current).length() / viewState().mmPerPixel();
    QVector<Shape *> hits;
    if (d < canvasPrefs().dragSelThreshold) {
        const Qt::KeyboardModifiers mods = KeyboardModifiers::current();
        const float tolerance = mods.testFlag(Qt::AltModifier) ? canvasPrefs().objectSnap() * 3.0f
                                                               : canvasPrefs().clickSelectTolerance();
        if (Shape *hit = hitTest(m_press, tolerance))
            hits.append(hit);
    } else {
        // The mirror is applied to the direction of the drag, not to the band: with the x axis
        // mirrored, a drag towards larger x runs leftwards on screen.
        const Rect2 band(m_press, m_current);
        // By screen direction: leftwards takes what the band touches, rightwards what it holds.
        if (canvasPrefs().applyMirror(m_current - m_press).x < 0.0f)
            doc->shapesInsideRect(band, hits, false);
        else
            doc->shapesInRect(band, hits, false);
    }
    const Qt::KeyboardModifiers mods = KeyboardModifiers::current();
    QVector<Shape *> next;
    if (!SelectionByModifiers(selectedShapes(), hits, mods.testFlag(Qt::ControlModifier),
                              mods.testFlag(Qt::ShiftModifier), next)) {
        // The hint may be due again even though the selection is unchanged, because dragUpdate
        // takes it down during a band.
        hintCheck();
        return;
    }
    GlobalUndoManager.addUndo(new UndoChangeSelection(next));
    hintCheck();
    rebuildHandles(false);
    m_mode = Mode_Idle;
}

// Acts on a single selected shape by its type: a text opens its editor or, on the bend handle,
// goes straight; the corner radius handle of a rectangle resets the radius; a bar code opens its
// editor. Other types and other selections do nothing, and the result is true in every case.
bool SelectionTool::mouseDoubleClick(Point2 p)
{
    stopAutoScroll();
    Shape *one = singleSelected();
    if (!one)
        return true;
    CanvasHost *host = canvas ? canvas->host() : nullptr;
    const int picked = PickSelectionHandle(m_handles, p, viewState().mmPerPixel());
    const int pickedKind = picked >= 0 ? m_handles[picked].kind : -1;
    // The command waits for a 1 ms timer, so it runs from the event loop after this handler has
    // returned. The inner function doesn't touch the tool, which may be gone by then; QPointer
    // tells whether the window still exists, and a host changed in the meantime cancels the
    // command.
    auto later = [this, host](int command) {
        if (!host)
            return;
        QPointer<EditWindow> window(canvas);
        QTimer::singleShot(1, canvas, [window, host, command] {
            if (window && window->host() == host)
                host->runCommand(command);
        });
    };
    switch (one->type()) {
    case Shape::Kind_Text: {
        auto *text = static_cast<TextShape *>(one);
        m_ignoreNextRelease = true;
        if (pickedKind == SelectionHandle::Kind_TextBend && text->bendEnabled) {
            // Straightens the text; the bend point stays for the next bend.
            GlobalUndoManager.addUndo(new UndoChangeTextBend(text, false, text->bendHandle));
            rebuildHandles(false);
            break;
        }
        later(canvasPrefs().alwaysTextDlg ? CanvasHost::Command_ShowEditTextDialog
                                    : CanvasHost::Command_EditText);
        break;
    }
    case Shape::Kind_Rect: {
        auto *rect = static_cast<RectShape *>(one);
        // The handle is in the list just while it is shown, so a double-click elsewhere on the
        // rectangle changes nothing. A radius that is 0 already adds no step.
        if (pickedKind == SelectionHandle::Kind_CornerRadius && rect->cornerRadius != 0.0f) {
            m_ignoreNextRelease = true;
            GlobalUndoManager.addUndo(new UndoChangeRectCornerRadius(rect, 0.0f));
            rebuildHandles(true);
        }
        break;
    }
    case Shape::Kind_BarCode:
        m_ignoreNextRelease = true;
        later(CanvasHost::Command_EditBarCode);
        break;
    default:
        break;
    }
    return true;
}

// --- Hover and drag ------------------------------------------------------------------------

void SelectionTool::refresh()
{
    // mouseMove and the auto-scroll timer both come through here after they have set m_current.
    if (m_buttonDown)
        dragUpdate();
    else
        hover();
}

// Chooses the cursor and changes no shape. A handle under the pointer comes first, then a snap
// point of the scene, then the edge strip where guides start. The snap is made for its kind; the
// moved point is thrown away.
void SelectionTool::hover()
{
    const int picked = PickSelectionHandle(m_handles, m_current, viewState().mmPerPixel());
    Prefs &p = canvasPrefs();
    // Mirroring one axis turns a "\" diagonal into "/", and mirroring the other turns it back, so
    // the diagonal cursors swap when exactly one flag is set.
    const bool oneMirror = p.mirrorX != p.mirrorY;
    if (picked >= 0) {
        const SelectionHandle &h = m_handles[picked];
        switch (h.kind) {
        case SelectionHandle::Kind_Move:
            canvas->setCursor(Qt::SizeAllCursor);
            break;
        case SelectionHandle::Kind_Scale:
            if (!(h.bits & 12))
                canvas->setCursor(Qt::SizeHorCursor);
            else if (!(h.bits & 3))
                canvas->setCursor(Qt::SizeVerCursor);
            // Bottom-right and top-left corners (bits 5, 10) lie on the "\" diagonal of an
            // unmirrored screen, top-right and bottom-left (6, 9) on the "/" one.
            else if (h.bits == 5 || h.bits == 10)
                canvas->setCursor(oneMirror ? Qt::SizeBDiagCursor : Qt::SizeFDiagCursor);
            else
                canvas->setCursor(oneMirror ? Qt::SizeFDiagCursor : Qt::SizeBDiagCursor);
            break;
        case SelectionHandle::Kind_Shear:
            canvas->setCursor(h.bits == 2 ? Qt::SizeVerCursor : Qt::SizeHorCursor);
            break;
        case SelectionHandle::Kind_Rotate: {
            // The slots follow the order in which the constructor loaded the cursors: upper left,
            // upper right, lower left, lower right. Bits 6, for example, is 2 + 4, right and
            // upper, which is slot 1.
            const int slot = h.bits == 5 ? 0 : h.bits == 6 ? 1 : h.bits == 9 ? 2 : 3;
            canvas->setCursor(m_rotateCursors[slot]);
            break;
        }
        case SelectionHandle::Kind_TextBend:
            setCursorEntry(Cursor_Bend);
            break;
        case SelectionHandle::Kind_CornerRadius:
        case SelectionHandle::Kind_PolygonSides:
            canvas->setCursor(m_rotateCursors[1]);
            break;
        case SelectionHandle::Kind_ModelRotate:
            canvas->setCursor(h.bits == 4 ? Qt::SizeHorCursor : Qt::SizeVerCursor);
            break;
        default:
            break;
        }
        return;
    }
    lastSnap.reset();
    Point2 snapped = m_current;
    SnapPointWithPrefs(viewState(), snapped, nullptr, -1, -1, &lastSnap, 8, false, canvasPrefs());
    dropHiddenSnap(lastSnap);
    switch (lastSnap.kind) {
    case SnapKind_Centre:
    case SnapKind_Intersection:
        setIntersectionCursor();
        return;
    case SnapKind_Vertex:
    case 3:
    case SnapKind_FirstControl:
    case SnapKind_SecondControl:
        setPointCursor();
        return;
    case SnapKind_Nearest:
        setLineCursor();
        return;
    case SnapKind_Midpoint:
        setLineCenterCursor();
        return;
    default:
        break;
    }
    const Point2 screen = canvas->worldToScreen(m_current);
    if (screen.x < EdgePixels || screen.y < EdgePixels)
        setLineCursor();
    else
        setArrowCursor();
}

// Takes the step over without undoing the one before it, so dropPreview has to run first;
// dragUpdate does that at its start.
void SelectionTool::setPreview(UndoNode *step)
{
    m_preview.reset(step);
}

// The undo has to come before the step is freed: it brings the shapes back to the state at the
// press, from which the next step is reckoned.
void SelectionTool::dropPreview()
{
    if (!m_preview)
        return;
    m_preview->undo();
    m_preview.reset();
}

// Works out the whole drag anew for the present pointer and keys. The old preview goes first, so
// that steps don't pile up and a key pressed halfway applies to the full distance. A band needs
// nothing here, since paint draws it from m_press and m_current.
void SelectionTool::dragUpdate()
{
    m_constrained = false;
    dropPreview();
    if (m_hintShown)
        clearHint();
    const Qt::KeyboardModifiers mods = KeyboardModifiers::current();
    const bool ctrl = mods.testFlag(Qt::ControlModifier);
    const bool shift = mods.testFlag(Qt::ShiftModifier);
    const bool alt = mods.testFlag(Qt::AltModifier);
    const QVector<Shape *> shapes = selectedShapes();
    const Point2 c = m_pressBounds.center();
    switch (m_mode) {
    case SelectionHandle::Kind_Move:
        dragMove(ctrl, shift, alt);
        break;
    case SelectionHandle::Kind_Scale:
        dragScale(ctrl, shift, alt);
        break;
    case SelectionHandle::Kind_Rotate: {
        // The angle at the press minus the angle now, so a pointer going from 0° to 90° gives
        // -90°. Across the ±180° seam, from 170° to -170°, the result is 340°, which RotationText
        // shows as -20.0 deg.
        const Point2 a0 = m_press - c, a1 = m_current - c;
        float a = std::atan2(a0.y, a0.x) - std::atan2(a1.y, a1.x);
        a = SnapRotationAngle(a, ctrl, shift);
        m_status = RotationText(a);
        m_hasStatus = true;
        // With -1 statusText shows this text as it stands; a count of 0 or more would make it
        // write the bounds text instead.
        m_statusCount = -1;
        setPreview(new UndoRotateShapes(shapes, a, c));
        break;
    }
    case SelectionHandle::Kind_Shear: {
        const Point2 h = ShearFactors(c, m_grabbed.bits, m_press, m_current);
        // A shear of zero gets no step, so letting go there commits nothing. The test is also
        // false for NaN.
        if (h.x * h.x + h.y * h.y > 0.0f)
            setPreview(new UndoShearShapes(shapes, h, c));
        break;
    }
    case SelectionHandle::Kind_TextBend:
        dragTextBend();
        break;
    case SelectionHandle::Kind_CornerRadius:
        dragCornerRadius();
        break;
    case SelectionHandle::Kind_PolygonSides:
        dragPolygonSides();
        break;
    case SelectionHandle::Kind_ModelScale:
        dragModelScale();
        break;
    case SelectionHandle::Kind_ModelRotate:
        dragModelRotate(ctrl, shift);
        break;
    case Mode_Guide:
        dragGuide(ctrl);
        break;
    default:
        break;
    }
}

// Finds the move d in one of three ways. Shift constrains the pointer's delta and wins over Ctrl.
// Snapping runs when Ctrl and the object snap preference differ, so Ctrl switches it on or off for
// as long as it is held. Otherwise d is the plain delta.
void SelectionTool::dragMove(bool ctrl, bool shift, bool alt)
{
    Prefs &p = canvasPrefs();
    Point2 d = m_current - m_press;
    if (shift) {
        d = ConstrainDelta(d);
        m_constrained = true;
        if (guidesVisible)
            repaintRequested = true;
        guidesVisible = false;
    } else if (ctrl != p.objectSnapEnabled()) {
        // Done once in a drag: the press moves to the snapped point, so that this point of the
        // shape lands exactly on the target. Pressed at 10.2 beside a vertex at 10 and taken to
        // 50, the shape moves by 40 and not by 39.8. A grid snap doesn't count, as it is no point
        // of the shape.
        if (!m_referenceSnapped
            && d.length() >= p.clickSelectTolerance() * viewState().mmPerPixel()) {
            if (m_pressSnap.kind != SnapKind_None && m_pressSnap.kind != SnapKind_Grid)
                m_press = m_pressSnap.point;
            m_referenceSnapped = true;
        }
        lastSnap.reset();
        if (m_pressSnap.kind != SnapKind_None) {
            Point2 snapped = m_current;
            SnapPointToScene(viewState(), snapped, true, p.gridSnapEnabled(), m_pressSnap.shape, -1,
                             -1, &lastSnap, 8, true, canvasPrefs());
            dropHiddenSnap(lastSnap);
        }
        // Has to come after the scene snap, which it weighs against the guide, and before target
        // is read, because it may write the guide's place into lastSnap.point.
        moveGuides(alt, m_current - m_press);
        switch (lastSnap.kind) {
        case SnapKind_Centre:
        case SnapKind_Intersection:
            setIntersectionCursor();
            break;
        case SnapKind_Vertex:
        case 3:
            setPointCursor();
            break;
        case SnapKind_Nearest:
            setLineCursor();
            break;
        case SnapKind_Midpoint:
            setLineCenterCursor();
            break;
        default:
            setArrowCursor();
            break;
        }
        Point2 target = lastSnap.kind != SnapKind_None ? lastSnap.point : m_current;
        // A guide overrides its own axis; the other axis keeps the snap point or the pointer.
        if (guidesVisible) {
            if (horizontalGuide)
                target.y = lastSnap.point.y;
            if (verticalGuide)
                target.x = lastSnap.point.x;
        }
        d = target - m_press;
    } else if (guidesVisible) {
        guidesVisible = false;
        repaintRequested = true;
    }
    m_status = MoveText(d, DisplayUnitsIndex);
    m_hasStatus = true;
    m_statusCount = -1;
    setPreview(new UndoMoveShapes(selectedShapes(), d));
}

// With Alt, looks for a guide for the selection's box moved by d. The guide wins over no snap,
// over a grid snap, and over a snap farther from the pointer than the guide is from the box. The
// old values are kept so that a repaint is asked for just when the guides have changed.
void SelectionTool::moveGuides(bool alt, Point2 d)
{
    const bool wasVisible = guidesVisible;
    const int oldBits = alignmentBits;
    const float oldX = guideX, oldY = guideY;
    const bool oldH = horizontalGuide, oldV = verticalGuide;
    guidesVisible = false;
    if (alt) {
        Rect2 r = m_bounds;
        r.x += d.x;
        r.y += d.y;
        SnapResult g;
        FindAlignmentGuideForRect(viewState(), m_current, r, &g, canvasPrefs());
        const bool wins = lastSnap.kind == SnapKind_None || lastSnap.kind == SnapKind_Grid
                || (lastSnap.point - m_current).length() > g.distance;
        if (g.kind != SnapKind_None && wins) {
            guidesVisible = true;
            horizontalGuide = g.kind == SnapKind_HorizontalGuide || g.kind == SnapKind_BothGuides;
            verticalGuide = g.kind == SnapKind_VerticalGuide || g.kind == SnapKind_BothGuides;
            guideX = g.point.x;
            guideY = g.point.y;
            alignmentBits = g.secondIndex & 0xF;
            // These two fields name the selection's own line that met the guide: 1 the smaller
            // side, 2 the middle, 3 the larger side.
            const int xEdge = (g.secondIndex >> 4) & 3;
            const int yEdge = (g.secondIndex >> 6) & 3;
            const float rx = xEdge == 1 ? r.x : xEdge == 2 ? r.x + r.width / 2 : r.x + r.width;
            const float ry = yEdge == 1 ? r.y : yEdge == 2 ? r.y + r.height / 2 : r.y + r.height;
            // Moves the pointer's target by the gap that is left: with the selection's side at
            // 102, the guide at 100 and the pointer at 60, the target becomes 58 and the side
            // lands on 100.
            if (g.secondIndex & 3)
                lastSnap.point.x = m_current.x - (rx - g.point.x);
            if (g.secondIndex & 12)
                lastSnap.point.y = m_current.y - (ry - g.point.y);
        }
    }
    if (guidesVisible != wasVisible
        || (guidesVisible && (alignmentBits != oldBits || guideX != oldX || guideY != oldY
                              || horizontalGuide != oldH || verticalGuide != oldV)))
        repaintRequested = true;
}

// Compares the sides and middle of rect, in x and in y, with those of each visible, unselected
// shape and keeps the nearest match for each axis. The two matches may come from different shapes;
// result->shape is then the one that improved a match last. With no match, no document or object
// snap off, the result stays reset.
void SelectionTool::FindAlignmentGuideForRect(const CanvasViewState &view, Point2 point,
                                              const Rect2 &rect, SnapResult *result, Prefs &prefs)
{
    Q_UNUSED(point);
    if (!result)
        return;
    result->reset();
    Prefs &p = prefs;
    ProjectDocument *doc = CurrentDocument;
    if (!doc || p.objectSnap() == 0.0f || !p.objectSnapEnabled())
        return;
    // The reach is one and a half times the object snap distance in world units: 10 pixels at 0.1
    // mm per pixel give 1.5.
    const float r = p.objectSnap() * view.mmPerPixel() * 1.5f;
    const float xs[3] = {rect.x, rect.x + rect.width / 2, rect.x + rect.width};
    const float ys[3] = {rect.y, rect.y + rect.height / 2, rect.y + rect.height};
    float bestX = 1e30f, bestY = 1e30f;
    int xEdge = 0, yEdge = 0, xi = 0, yi = 0;
    float gx = 0.0f, gy = 0.0f;
    Shape *last = nullptr;
    for (Shape *s = doc->firstShape(); s; s = s->nextShape()) {
        if (s->testUser(Shape::selected) || s->isHidden())
            continue;
        const Rect2 b = s->boundingBox();
        auto tryX = [&](float candidate, float value, int edge, int i) {
            const float d = std::abs(candidate - value);
            // The match has to be strictly nearer, so of equal ones the first tried stays. For the
            // same line of rect that is the shape's middle, which is tried before its sides.
            if (d < r && d < bestX) {
                bestX = d;
                gx = value;
                xEdge = edge;
                xi = i;
                last = s;
            }
        };
        auto tryY = [&](float candidate, float value, int edge, int i) {
            const float d = std::abs(candidate - value);
            if (d < r && d < bestY) {
                bestY = d;
                gy = value;
                yEdge = edge;
                // Stored as 4 * i so that, joined with xi, it falls into its own two bits.
                yi = 4 * i;
                last = s;
            }
        };
        for (int i = 1; i <= 3; ++i) {
            tryX(xs[i - 1], b.x + b.width / 2, 2, i);
            tryY(ys[i - 1], b.y + b.height / 2, 8, i);
            tryX(xs[i - 1], b.x, 1, i);
            tryX(xs[i - 1], b.x + b.width, 3, i);
            tryY(ys[i - 1], b.y, 4, i);
            tryY(ys[i - 1], b.y + b.height, 12, i);
        }
    }
    if (!xEdge && !yEdge)
        return;
    result->shape = last;
    result->kind = xEdge && yEdge ? SnapKind_BothGuides
            : xEdge ? SnapKind_VerticalGuide : SnapKind_HorizontalGuide;
    result->point = Point2(gx, gy);
    // Four fields of two bits, from the lowest: the other shape's x line, its y line, rect's x
    // line, rect's y line. The middle of rect on a smaller-x side, with its larger-y side on a
    // larger-y side, gives 1 + 12 + 2 * 16 + 3 * 64 = 237. moveGuides takes the number apart
    // again.
    result->secondIndex = yEdge | ((yi | xi) << 4) | xEdge;
    result->distance = std::min(bestX, bestY);
}

// Ctrl scales about the centre and Shift frees the aspect. The anchor comes from the bounds at the
// press and is worked out ahead of the guide shift, which needs it to tell on which side of the
// fixed point the guide lies.
void SelectionTool::dragScale(bool ctrl, bool shift, bool alt)
{
    Point2 point = m_current;
    updateGuides(alt, true, nullptr, point);
    const Point2 anchor = ScaleAnchor(m_pressBounds, m_grabbed.bits, ctrl);
    if (guidesVisible) {
        // Puts the selection's edge, not the handle 10 px outside it, on the guide.
        const float g = 10.0f * viewState().mmPerPixel();
        // Taking off the offset from pointer to handle and adding g away from the anchor puts the
        // handle itself 10 pixels beyond the guide. With point.y 50, an offset of 0.3, g 1 and the
        // guide above the anchor this gives 50 - 0.3 + 1 = 50.7, which means a handle at 51.
        if (horizontalGuide)
            point.y = (point.y - m_handleOffset.y) + (guideY > anchor.y ? g : -g);
        if (verticalGuide)
            point.x = (point.x - m_handleOffset.x) + (guideX > anchor.x ? g : -g);
    }
    const Point2 f = ScaleFactors(m_pressBounds, m_grabbed.bits, m_press, point, ctrl, shift);
    setPreview(new UndoScaleShapes(selectedShapes(), f, anchor));
}

// The pointer goes through the inverse transform because the bend point is kept in the text's own
// coordinates; rebuildHandles maps it the other way. m_preview stays empty, so mouseUp has nothing
// to commit.
void SelectionTool::dragTextBend()
{
    Shape *one = singleSelected();
    if (!one || one->type() != Shape::Kind_Text)
        return;
    // Added at once: successive bends of one text merge into one step.
    GlobalUndoManager.addUndo(
            new UndoChangeTextBend(static_cast<TextShape *>(one), true, one->inverseTransform().map(m_current)));
}

// The factor of an axis is the pointer's distance from the centre over that of the press: centre
// 50, press 110 and pointer 170 give 120 / 60 = 2, and a pointer past the centre gives a negative
// factor. A handle with a single side bit holds the other axis at 1, and the third factor stays 1.
void SelectionTool::dragModelScale()
{
    const QVector<Shape *> shapes = selectedShapes();
    if (shapes.isEmpty() || shapes.first()->type() != Shape::Kind_Model)
        return;
    const Point2 c = m_pressBounds.center();
    float v[3] = {1.0f, 1.0f, 1.0f};
    if (m_press.x != c.x)
        v[0] = (m_current.x - c.x) / (m_press.x - c.x);
    if (m_press.y != c.y)
        v[1] = (m_current.y - c.y) / (m_press.y - c.y);
    if (m_grabbed.bits == 1 || m_grabbed.bits == 2)
        v[1] = 1.0f;
    if (m_grabbed.bits == 4 || m_grabbed.bits == 8)
        v[0] = 1.0f;
    // A press very close to the centre can make the quotient overflow. No preview is set then, and
    // as dragUpdate has already dropped the old one, the model stands as it did at the press.
    if (!std::isfinite(v[0]) || !std::isfinite(v[1]))
        return;
    setPreview(new UndoScaleModel(static_cast<ModelShape *>(shapes.first()), v));
}

// A drag along x sets the second component of the rotation, with its sign turned round, and a drag
// along y the first; the third stays 0.
void SelectionTool::dragModelRotate(bool ctrl, bool shift)
{
    const QVector<Shape *> shapes = selectedShapes();
    if (shapes.isEmpty() || shapes.first()->type() != Shape::Kind_Model)
        return;
    constexpr float Degrees = 57.295776f;
    // Ten world units of drag count as one radian; each whole degree of it turns by one step.
    const float dx = (m_current.x - m_press.x) / 10.0f;
    const float dy = (m_current.y - m_press.y) / 10.0f;
    const float stepDegrees = ctrl && shift ? 45.0f : ctrl ? 5.0f : shift ? 15.0f : 1.0f;
    // Dividing by q turns a count of steps into radians. A drag of 1 unit is 0.1 radian or 5.73°,
    // rounded to 6 steps: 6° without keys, 30° with Ctrl, 90° with Shift and 270° with both.
    const float q = Degrees / stepDegrees;
    const float ax = -std::round(dx * Degrees) / q;
    const float ay = std::round(dy * Degrees) / q;
    // Wraps the angle for the read-out alone, so 270° shows as -90; the rotation step gets the
    // angle unwrapped.
    auto shown = [](float radians) {
        float d = radians * 57.295776f;
        while (d > 180.0f)
            d -= 360.0f;
        while (d <= -180.0f)
            d += 360.0f;
        return d;
    };
    const float xd = shown(ax), yd = shown(ay);
    if (ax == 0.0f)
        m_status = QString::asprintf("%1.1f deg", double(yd));
    else if (ay == 0.0f)
        m_status = QString::asprintf("%1.1f deg", double(xd));
    else
        m_status = QString::asprintf("%1.1f xdeg, %1.1f ydeg", double(xd), double(yd));
    m_hasStatus = true;
    m_statusCount = -1;
    // The step turns by degrees; the drag's angles are radians.
    const float v[3] = {ay * Degrees, ax * Degrees, 0.0f};
    setPreview(new UndoRotateModel(static_cast<ModelShape *>(shapes.first()), v));
}

// Reads the pointer in the rectangle's own coordinates and adds the new radius as a step at once.
// The handles are then built with the extras, so that the radius handle follows the new value and
// stays in the list even when Ctrl has been let go.
void SelectionTool::dragCornerRadius()
{
    Shape *one = singleSelected();
    if (!one || one->type() != Shape::Kind_Rect)
        return;
    auto *rect = static_cast<RectShape *>(one);
    const Point2 local = one->inverseTransform().map(m_current);
    GlobalUndoManager.addUndo(new UndoChangeRectCornerRadius(
            rect, CornerRadiusForPoint(rect->halfWidth, rect->halfHeight, local)));
    rebuildHandles(true);
}

// The inverse transform comes first and the mirror after it, the reverse of how rebuildHandles
// placed the handle. Swapped, the angle could come out wrong for a rotated polygon under a mirror.
void SelectionTool::dragPolygonSides()
{
    Shape *one = singleSelected();
    if (!one || one->type() != Shape::Kind_Polygon)
        return;
    const Point2 local = canvasPrefs().applyMirror(one->inverseTransform().map(m_current));
    GlobalUndoManager.addUndo(
            new UndoChangePolygonSides(static_cast<PolygonShape *>(one), PolygonSidesForPoint(local)));
    rebuildHandles(true);
}

// Snaps when Ctrl and the object snap preference differ, as dragMove does. The snapped point is
// written into m_current itself, so that paint and releaseGuide both use it; the next mouseMove
// sets m_current afresh.
void SelectionTool::dragGuide(bool ctrl)
{
    Prefs &p = canvasPrefs();
    if (ctrl == p.objectSnapEnabled())
        return;
    lastSnap.reset();
    Point2 snapped = m_current;
    SnapPointToScene(viewState(), snapped, true, p.gridSnapEnabled(), nullptr, -1, -1, &lastSnap, 8,
                     false, canvasPrefs());
    dropHiddenSnap(lastSnap);
    if (lastSnap.kind != SnapKind_None)
        m_current = lastSnap.point;
}

// --- Auto-scroll ---------------------------------------------------------------------------

void SelectionTool::stopAutoScroll()
{
    // An id of 0 stands for no timer. mouseMove tests for it before it starts one, so the id has
    // to be cleared together with the timer.
    if (m_scrollTimer)
        killTimer(m_scrollTimer);
    m_scrollTimer = 0;
}

// Pans while the pointer is outside the canvas, faster the farther out it is, up to a limit. 20
// pixels past the left edge pan by 20 * 0.25 = 5 pixels a tick; 200 past the right edge pan by 50
// * 0.25 = 12.5 the other way.
void SelectionTool::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != m_scrollTimer || !canvas) {
        UIToolWithGuides::timerEvent(event);
        return;
    }
    // The signs of the mirrors: along a mirrored axis the pan has to run the other way.
    const Point2 s = canvasPrefs().applyMirror(Point2(1, 1));
    const QRect area = canvas->rect();
    const float x0 = float(area.x()), y0 = float(area.y());
    const float w = float(area.width()), h = float(area.height());
    const float px = m_pointerScreen.x, py = m_pointerScreen.y;
    float dx = 0.0f, dy = 0.0f;
    if (px < x0)
        dx = std::min(x0 - px, 54.0f);
    else if (px > x0 + w)
        dx = -std::min(px - (x0 + w), 50.0f);
    if (py < y0)
        dy = std::min(y0 - py, 50.0f);
    else if (py > y0 + h)
        dy = -std::min(py - (y0 + h), 50.0f);
    if (dx == 0.0f && dy == 0.0f)
        return;
    canvas->panByPixels(Point2(dx * s.x * 0.25f, dy * s.y * 0.25f));
    // The pointer rests on screen while the world moves beneath it, so its world position must be
    // taken again before refresh carries the drag on.
    m_current = canvas->screenToWorld(QPoint(int(px), int(py)));
    refresh();
    canvas->update();
}

// --- Keys ----------------------------------------------------------------------------------

int SelectionTool::RotationKeyCode(int key)
{
    // Puts each key together with its shifted twin. keyPress gives 188 the negative sense of turn
    // and takes 0 to mean that the key doesn't rotate.
    switch (key) {
    case Qt::Key_Comma:
    case Qt::Key_Less:
        return 188;
    case Qt::Key_Period:
    case Qt::Key_Greater:
        return 190;
    default:
        return 0;
    }
}

// Pressing Ctrl brings up the corner radius or sides handle without using up the key; in mid-drag
// it is passed over, since mouseUp looks at Ctrl itself. Keys with Alt, and letters with Ctrl,
// return false before a command is chosen, while a letter with Shift works like the plain one.
bool SelectionTool::keyPress(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Control && !m_buttonDown) {
        rebuildHandles(true);
        canvas->update();
    }
    const Qt::KeyboardModifiers mods = event->modifiers();
    const bool ctrl = mods.testFlag(Qt::ControlModifier);
    const bool shift = mods.testFlag(Qt::ShiftModifier);
    if (mods.testFlag(Qt::AltModifier))
        return false;
    CanvasHost *host = canvas->host();
    // Shift turns "," into "<" on most layouts: both count as the comma key.
    if (const int vk = RotationKeyCode(event->key())) {
        const float sign = vk == 188 ? -1.0f : 1.0f;
        // The turn is 90° without keys, 45° with Shift, 15° with Ctrl and 1.5° with both. Comma
        // with Shift thus turns by -45°, handed on as -0.785 radians.
        const float degrees = ctrl ? (shift ? 1.5f : 15.0f) : (shift ? 45.0f : 90.0f);
        if (host)
            host->rotateSelection(sign * degrees * 0.017453292f);
        return true;
    }
    if (ctrl)
        return false;
    int command = -1;
    switch (event->key()) {
    case Qt::Key_B: command = CanvasHost::Command_AlignBottom; break;
    case Qt::Key_C: command = CanvasHost::Command_AlignVerticalCentres; break;
    case Qt::Key_E: command = CanvasHost::Command_AlignHorizontalCentres; break;
    case Qt::Key_H: command = CanvasHost::Command_FlipHorizontal; break;
    case Qt::Key_L: command = CanvasHost::Command_AlignLeft; break;
    case Qt::Key_P: command = CanvasHost::Command_MoveToPageCentre; break;
    case Qt::Key_R: command = CanvasHost::Command_AlignRight; break;
    case Qt::Key_T: command = CanvasHost::Command_AlignTop; break;
    case Qt::Key_V: command = CanvasHost::Command_FlipVertical; break;
    default: return false;
    }
    if (host)
        host->runCommand(command);
    return true;
}

// Letting go of Ctrl hides the corner radius or sides handle that keyPress showed. While a button
// is down nothing happens here, and mouseUp later rebuilds by whether Ctrl is still held.
bool SelectionTool::keyRelease(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Control && !m_buttonDown) {
        rebuildHandles(false);
        canvas->update();
    }
    return false;
}

// Gives the text by reference and returns whether there is one; when it returns false, text is
// left untouched.
bool SelectionTool::statusText(QString &text)
{
    // The selection box speaks the unit in force now, not the one it was measured in.
    if (m_hasStatus && m_statusCount >= 0)
        m_status = SelectionBoundsText(m_bounds, m_statusCount, DisplayUnitsIndex);
    if (m_hasStatus)
        text = m_status;
    return m_hasStatus;
}

// --- Painting ------------------------------------------------------------------------------

// The circle the dragged text is bent onto: through the text's origin and the bend point, its
// centre on the text's y axis.
void SelectionTool::paintBendCircle(QPainter *painter)
{
    const QVector<Shape *> shapes = selectedShapes();
    if (shapes.size() != 1 || shapes.first()->type() != Shape::Kind_Text)
        return;
    auto *text = static_cast<TextShape *>(shapes.first());
    const Point2 b = text->bendHandle;
    // A circle about (0, r) through the origin meets b when b.x² + (b.y - r)² = r², which solves
    // to this r. For b = (3, 1) it is 10 / 2 = 5, and 9 + 16 = 25 holds.
    const float r = (b.x * b.x + b.y * b.y) / (2.0f * b.y);
    // With b.y 0 the division gives infinity or NaN. Written as a negation, the condition turns
    // NaN away as well, which the plain opposite comparisons would let through.
    if (!(std::fabs(r) > 0.001f && std::fabs(r) < 10000000.0f))
        return;
    painter->save();
    // Qt applies the left factor first: from the text's coordinates to the world, then to the
    // screen. The circle can then be given in the text's own coordinates.
    painter->setTransform(text->worldTransform().toQTransform() * canvas->worldToScreenTransform());
    QPen pen(QColor(0, 0, 255, 96));
    // Keeps the line's width in pixels, whatever the transform just set scales by.
    pen.setCosmetic(true);
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    painter->drawEllipse(QPointF(0.0, double(r)), double(r), double(r));
    painter->restore();
}

// While a button is down, just the aid for the present drag is drawn. The handles stay hidden,
// because during a preview drag their list still holds the places from before it. They come back
// once the button is up and the mode is Mode_Band or Mode_Idle.
void SelectionTool::paint(QPainter *painter)
{
    if (!painter || !canvas)
        return;
    if (m_buttonDown) {
        switch (m_mode) {
        case Mode_Guide: {
            painter->setPen(QPen(QColor(243, 105, 38, 255), 1));
            const Point2 s = canvas->worldToScreen(m_current);
            if (m_horizontalGuideLine)
                painter->drawLine(QPointF(0, s.y), QPointF(10000, s.y));
            else
                painter->drawLine(QPointF(s.x, 0), QPointF(s.x, 10000));
            break;
        }
        case Mode_Band:
        case Mode_Idle:
            paintDragRect(painter, m_press, m_current);
            break;
        case SelectionHandle::Kind_Move:
        case SelectionHandle::Kind_Scale:
            paintGuides(painter);
            if (m_mode == SelectionHandle::Kind_Move && m_constrained) {
                // Eight rays, 45° apart, from the press point mark a move held by Shift. They are
                // offsets in screen pixels, so their length doesn't change with the zoom.
                const QPointF o = canvas->worldToScreen(m_press).toQPointF();
                painter->setPen(QPen(QColor(64, 0, 255, 64), 1));
                static const QPointF rays[] = {{0, 2000}, {2000, 2000}, {2000, 0},
                                               {2000, -2000}, {0, -2000}, {-2000, -2000},
                                               {-2000, 0}, {-2000, 2000}};
                for (const QPointF &r : rays)
                    painter->drawLine(o, o + r);
            }
            break;
        case SelectionHandle::Kind_TextBend:
            paintBendCircle(painter);
            break;
        default:
            break;
        }
        return;
    }
    if (m_mode == Mode_Band || m_mode == Mode_Idle)
        paintHandles(painter);
}

// Sizes are in screen pixels, so the handles look the same at any zoom. Several cases change the
// brush, which is why it is set again for each handle and the painter's own is put back at the
// end.
void SelectionTool::paintHandles(QPainter *painter)
{
    const QBrush previous = painter->brush();
    const QBrush normal(QColor(50, 50, 50, 128));
    painter->setPen(QPen(Qt::white, 1));
    for (const SelectionHandle &h : qAsConst(m_handles)) {
        const Point2 s = canvas->worldToScreen(h.position);
        const float X = s.x, Y = s.y;
        painter->setBrush(normal);
        switch (h.kind) {
        case SelectionHandle::Kind_Locked: {
            const int x = int(X), y = int(Y);
            painter->drawRect(QRect(x - 6, y - 2, 12, 4));
            painter->drawRect(QRect(x - 2, y - 6, 4, 12));
            break;
        }
        case SelectionHandle::Kind_Move:
        case SelectionHandle::Kind_Scale:
            painter->drawRect(QRectF(X - 5, Y - 5, 10, 10));
            break;
        case SelectionHandle::Kind_Rotate: {
            int icon = 0;
            // Rotate handles stand 18 pixels outside the corner, and the shift brings the icon 8
            // pixels back towards it on both axes. These defaults serve the lower left corner,
            // bits 9, where the selection lies to the right and up.
            QPointF shift(8, -8);
            if (h.bits == 10) {
                icon = 1;
                shift = QPointF(-8, -8);
            } else if (h.bits == 5) {
                icon = 2;
                shift = QPointF(8, 8);
            } else if (h.bits == 6) {
                icon = 3;
                shift = QPointF(-8, 8);
            }
            const qreal opacity = painter->opacity();
            painter->setOpacity(0.5);
            painter->drawImage(QPointF(X - 16, Y - 16) + shift, m_rotateIcons[icon]);
            painter->setOpacity(opacity);
            break;
        }
        case SelectionHandle::Kind_Shear:
            painter->setBrush(QColor(40, 40, 60, 128));
            painter->drawRect(QRectF(X - 4, Y - 4, 8, 8));
            break;
        case SelectionHandle::Kind_TextBend:
        case SelectionHandle::Kind_CornerRadius:
            painter->setBrush(QColor(0, 0, 255, 128));
            painter->drawEllipse(QRectF(X - 5, Y - 5, 10, 10));
            break;
        case SelectionHandle::Kind_PolygonSides:
            painter->setBrush(QColor(128, 0, 255, 128));
            painter->drawEllipse(QRectF(X - 5, Y - 5, 10, 10));
            break;
        case SelectionHandle::Kind_ModelScale:
            // Red is full for a handle on a y side and green for one on an x side: bits 1 gives
            // (128, 255, 128), bits 4 gives (255, 128, 128) and a corner (255, 255, 128).
            painter->setBrush(QColor((h.bits & 12) ? 255 : 128, (h.bits & 3) ? 255 : 128, 128));
            painter->drawRect(QRectF(X - 5, Y - 5, 10, 10));
            break;
        case SelectionHandle::Kind_ModelRotate:
            painter->drawImage(QPointF(X, Y), m_rotateIcons[h.bits == 2 ? 3 : 2]);
            break;
        default:
            break;
        }
    }
    painter->setBrush(previous);
}

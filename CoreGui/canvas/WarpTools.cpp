/*
 * Drags handles on the selection's bounds and replaces the selected shapes with reshaped copies
 * after each change. Pointer events store the position in raw, refresh writes it into current at
 * the grabbed handle, and recompute undoes the previous replacement before it builds the next one.
 * The warp and deform tools supply the grid size, the compute function and the lines of the frame.
 * Handles have two numberings: hit indices run row by row, storage runs column by column, and
 * storageIndex converts between them. The pending undo group outlives each drag, so one tool
 * session ends as a single history step.
 */
#include "WarpTools.h"

#include "CanvasViewState.h"
#include "CubicBezier.h"
#include "EditWindow.h"
#include "KeyboardModifiers.h"
#include "LaserEvent.h"
#include "ProgramPointers.h"
#include "Prefs.h"
#include "ShapeList.h"
#include "ShapeWarper.h"
#include "Snapping.h"
#include "UndoAddNewShapes.h"
#include "UndoChangeSelection.h"
#include "UndoDeleteShapes.h"
#include "UndoGroup.h"
#include "UndoManager.h"

#include <QCoreApplication>
#include <QPainter>
#include <QPolygonF>

namespace {

// Lets the symmetry rule insist on a single modifier: Shift alone counts 1, while Shift with Ctrl
// counts 2 and turns mirroring off.
int heldModifierCount(Qt::KeyboardModifiers mods)
{
    int n = 0;
    for (Qt::KeyboardModifier m : {Qt::ShiftModifier, Qt::ControlModifier, Qt::AltModifier,
                                   Qt::MetaModifier})
        n += mods.testFlag(m) ? 1 : 0;
    return n;
}

} // namespace

// The bounds are taken once, here. Later results are computed against this box and against
// initial, so neither may follow the reshaped copies. Without a selection object the box is a
// default Rect2.
WarpHandles::WarpHandles(UITool *tool, int columns, int rows, const QString &groupName)
    : tool(tool), m_columns(columns), m_rows(rows), m_groupName(groupName)
{
    box = CurrentSelection ? CurrentSelection->bounds() : Rect2();
    // A count other than 2 reads its positions from this table, so 4 is the largest grid size it
    // can serve.
    const float fx[4] = {0.0f, 0.33333334f, 0.6666667f, 1.0f};
    initial.resize(columns * rows);
    for (int c = 0; c < columns; ++c) {
        for (int r = 0; r < rows; ++r) {
            const float u = columns == 2 ? float(c) : fx[c];
            const float v = rows == 2 ? float(r) : fx[r];
            // Storage runs down each column first: in a 4 x 4 grid, column 1 and row 2 land at 1 *
            // 4 + 2 = 6.
            initial[c * rows + r] = Point2(box.x + u * box.width, box.y + v * box.height);
        }
    }
    current = initial;
    sources = CurrentSelectionShapes();
    document = CurrentDocument;
}

WarpHandles::~WarpHandles()
{
    // Already performed: the history takes it as it stands, unless its document is gone.
    if (pending && document == CurrentDocument)
        GlobalUndoManager.addUndo(pending.release());
}

int WarpHandles::hitTest(Point2 p) const
{
    // The reach is converted from pixels to millimetres, so handles are equally easy to grab at
    // each zoom level.
    const float reach = 10.0f * tool->viewState().mmPerPixel();
    int best = -1;
    float bestSq = 0.0f;
    for (int a = 0; a < current.size(); ++a) {
        const Point2 d = current.at(storageIndex(a)) - p;
        const float sq = d.x * d.x + d.y * d.y;
        // The strict comparison gives a tie to the lower hit index, which matters when handles lie
        // on top of each other.
        if (best < 0 || sq < bestSq) {
            best = a;
            bestSq = sq;
        }
    }
    return best >= 0 && bestSq <= reach * reach ? best : -1;
}

void WarpHandles::setPointCursor()
{
    tool->setCursorEntry(UITool::Cursor_Point);
}

void WarpHandles::followHitCursor()
{
    if (hitTest(pointer) >= 0)
        setPointCursor();
    else
        tool->setArrowCursor();
}

void WarpHandles::mouseDown(Point2 p)
{
    // While a drag waits for its threshold, pointer keeps the press position that the distance is
    // measured from.
    pointer = raw = p;
    moved = false;
    grabbed = hitTest(p);
    if (grabbed >= 0) {
        setPointCursor();
        dragging = true;
        refresh();
    } else {
        tool->setArrowCursor();
        dragging = false;
    }
}

void WarpHandles::mouseMove(Point2 p)
{
    if (!dragging) {
        pointer = raw = p;
        refresh();
        return;
    }
    if (!moved) {
        // The travel is divided by mmPerPixel because the threshold counts pixels. Once passed,
        // moved stays set, so a handle can be brought back close to its start within the same
        // drag.
        if ((p - pointer).length() / tool->viewState().mmPerPixel()
            < tool->canvasPrefs().dragSelThreshold)
            return;
        moved = true;
    }
    raw = p;
    refresh();
}

void WarpHandles::refresh()
{
    if (!dragging || grabbed < 0) {
        followHitCursor();
        return;
    }
    // Until the drag passes the threshold the handle stays where it is.
    if (!moved)
        return;
    Prefs &prefs = tool->canvasPrefs();
    // Ctrl inverts the snapping preference: snapping runs when just one of the two is on, so
    // holding Ctrl suspends it for a user who has it enabled.
    if (KeyboardModifiers::ctrlHeld() != prefs.objectSnapEnabled()) {
        // Cleared first so that a kind left from an earlier position does not choose the cursor
        // below.
        tool->lastSnap.reset();
        SnapPointWithPrefs(tool->viewState(), raw, nullptr, -1, -1, &tool->lastSnap, 0x40000008,
                           true, prefs);
        switch (tool->lastSnap.kind) {
        case SnapKind_Centre:
        case SnapKind_Intersection:
            tool->setCursorEntry(UITool::Cursor_Intersection);
            break;
        case SnapKind_Vertex:
            tool->setCursorEntry(UITool::Cursor_Point);
            break;
        case SnapKind_Nearest:
        case SnapKind_Midpoint:
            tool->setCursorEntry(UITool::Cursor_Line);
            break;
        default:
            tool->setArrowCursor();
            break;
        }
    }
    // The handle takes the position itself rather than an added offset, so repeated refreshes at
    // one position do not accumulate.
    current[storageIndex(grabbed)] = raw;
    recompute(true);
    tool->repaintRequested = true;
    // The canvas is updated directly only when the repaint event reports that it was not handled.
    if (!SendLaserEvent(LE_Repaint) && tool->canvas)
        tool->canvas->update();
}

void WarpHandles::mouseUp(Point2 p)
{
    if (!dragging)
        return;
    // The release point passes through the same threshold test, so a plain click leaves the handle
    // in place.
    mouseMove(p);
    dragging = false;
    // Order matters here. With dragging off, effectiveHandles no longer mirrors, so the partner's
    // position is written into current for good; that needs grabbed, which is therefore cleared
    // afterwards. The last call replaces the preview with the full result.
    applySymmetry(current, KeyboardModifiers::current());
    grabbed = -1;
    recompute(false);
}

bool WarpHandles::mouseDoubleClick(Point2 p)
{
    pointer = raw = p;
    grabbed = hitTest(p);
    if (grabbed < 0)
        return false;
    const int s = storageIndex(grabbed);
    // Back at its start the handle has zero displacement, so under Shift or Alt the partner
    // returns to its own start as well.
    current[s] = initial[s];
    applySymmetry(current, KeyboardModifiers::current());
    recompute(false);
    grabbed = -1;
    return true;
}

void WarpHandles::applySymmetry(QVector<Point2> &handles, Qt::KeyboardModifiers mods) const
{
    if (grabbed < 0 || heldModifierCount(mods) != 1)
        return;
    const bool shift = mods.testFlag(Qt::ShiftModifier);
    const bool alt = mods.testFlag(Qt::AltModifier);
    if (!shift && !alt)
        return;
    const int c = grabbed % m_columns, r = grabbed / m_columns;
    const int g = storageIndex(grabbed);
    // The displacement is mirrored, not the position. With Shift in a 4 x 4 grid, hit index 1 has
    // storage index 4 and its partner is 8; moving the first by (3, 2) puts the second at its
    // start plus (-3, 2).
    const Point2 d = handles.at(g) - initial.at(g);
    const int mc = shift ? m_columns - 1 - c : c;
    const int mr = shift ? r : m_rows - 1 - r;
    const int m = mc * m_rows + mr;
    // Only an odd number of columns or rows has a handle that is its own mirror image; it keeps
    // the dragged position.
    if (m == g)
        return;
    handles[m] = shift ? initial.at(m) + Point2(-d.x, d.y) : initial.at(m) + Point2(d.x, -d.y);
}

QVector<Point2> WarpHandles::effectiveHandles() const
{
    // Mirroring works on a copy, so letting go of the modifier during a drag returns the partner
    // to where it stood.
    QVector<Point2> out = current;
    if (dragging)
        applySymmetry(out, KeyboardModifiers::current());
    return out;
}

void WarpHandles::recompute(bool preview)
{
    // The undo must come before the selection is read: the group removed the sources and selected
    // the copies, and reshaping those would pile one distortion on another.
    if (pending) {
        pending->undo();
        pending.reset();
    }
    const QVector<Shape *> selected = CurrentSelectionShapes();
    if (selected != sources)
        sources = selected;
    const QVector<Point2> handles = effectiveHandles();
    // With the handles at their start the originals stay restored and pending stays empty, so
    // nothing reaches the history.
    if (handles == initial || !compute)
        return;
    const QVector<Shape *> results = compute(box, handles, sources, preview);
    auto group = std::make_unique<UndoGroup>(m_groupName);
    // Each step performs itself as it is made; the group's newest child sits at its head.
    group->children.insertAfter(nullptr, new UndoAddNewShapes(results));
    group->children.insertAfter(nullptr, new UndoChangeSelection(results));
    group->children.insertAfter(nullptr, new UndoDeleteShapes(sources, false));
    pending = std::move(group);
}

void WarpHandles::paintHandles(QPainter *painter, const QVector<Point2> &handles)
{
    const QTransform &view = tool->canvas->worldToScreenTransform();
    painter->setPen(Qt::NoPen);
    painter->setBrush(QColor(0, 128, 255, 192));
    for (Point2 h : handles) {
        // Only the centre goes through the view transform, so the dots stay 10 pixels wide at each
        // zoom level.
        const QPointF s = view.map(h.toQPointF());
        painter->drawEllipse(QRect(int(s.x()) - 5, int(s.y()) - 5, 10, 10));
    }
    painter->setBrush(Qt::NoBrush);
    painter->setPen(Qt::black);
}

namespace {

QPen overlayPen(const Prefs &prefs)
{
    // Width 0 makes a cosmetic pen, which Qt draws one pixel wide under any transform.
    return QPen(prefs.darkBackground ? QColor(255, 255, 255, 64) : QColor(0, 0, 0, 64), 0);
}

} // namespace

WarpHandlesTool::WarpHandlesTool(EditWindow *canvas, int columns, int rows,
                                 const QString &groupName, const QString &status)
    : UITool(canvas), m_handles(this, columns, rows, groupName), m_status(status)
{
}

void WarpHandlesTool::paint(QPainter *painter)
{
    if (!painter || !canvas)
        return;
    // The frame and dots use the same mirrored handles as the result, so they agree during a
    // symmetric drag.
    const QVector<Point2> h = m_handles.effectiveHandles();
    painter->setPen(overlayPen(canvasPrefs()));
    painter->setBrush(Qt::NoBrush);
    paintFrame(painter, h, canvas->worldToScreenTransform());
    m_handles.paintHandles(painter, h);
}

bool WarpHandlesTool::statusText(QString &text)
{
    text = m_status;
    return true;
}

WarpTool::WarpTool(EditWindow *canvas)
    : WarpHandlesTool(canvas, 2, 2, tr("Warp shapes"),
                      tr("Drag corners to warp.  Hold Shift or Alt for symmetry"))
{
    m_handles.compute = [](const Rect2 &box, const QVector<Point2> &h,
                           const QVector<Shape *> &sources, bool preview) {
        ShapeWarper warper;
        warper.sourceRect = box;
        // Storage order makes the first digit of a corner the column and the second the row: h[1]
        // is column 0, row 1.
        warper.corner00 = h[0];
        warper.corner01 = h[1];
        warper.corner10 = h[2];
        warper.corner11 = h[3];
        warper.sources = sources;
        warper.warpAll(!preview);
        return warper.results;
    };
}

WarpTool::~WarpTool() = default;

void WarpTool::paintFrame(QPainter *painter, const QVector<Point2> &h, const QTransform &view)
{
    QPolygonF outline;
    // Hit indices in this order walk around the box; 0, 1, 2, 3 would draw crossing diagonals.
    for (int a : {0, 1, 3, 2, 0})
        outline << view.map(h.at(m_handles.storageIndex(a)).toQPointF());
    painter->drawPolyline(outline);
}

DeformTool::DeformTool(EditWindow *canvas)
    : WarpHandlesTool(canvas, 4, 4, tr("Deform shapes"),
                      tr("Drag points to deform.  Hold Shift or Alt for symmetry"))
{
    // The lambda uses m_deformer, which is destroyed before the base class's m_handles, so the
    // handles' destructor must not call compute.
    m_handles.compute = [this](const Rect2 &box, const QVector<Point2> &h,
                               const QVector<Shape *> &sources, bool preview) {
        m_deformer.sourceRect = box;
        for (int i = 0; i < 16; ++i)
            m_deformer.controlPoints[size_t(i)] = h[i];
        m_deformer.sources = sources;
        m_deformer.deformAll(!preview);
        return m_deformer.results;
    };
}

DeformTool::~DeformTool() = default;

void DeformTool::paintFrame(QPainter *painter, const QVector<Point2> &h, const QTransform &view)
{
    auto curve = [&](Point2 a, Point2 b, Point2 c, Point2 d) {
        QPolygonF poly;
        // Each curve becomes 16 straight segments through 17 points, evaluated in world space and
        // then mapped to the screen.
        for (int k = 0; k <= 16; ++k)
            poly << view.map(CubicBezierPoint(a, b, c, d, float(k) / 16.0f).toQPointF());
        painter->drawPolyline(poly);
    };
    // The first loop holds the row and steps through the columns; the second does the reverse,
    // giving four curves each way.
    for (int r = 0; r < 4; ++r)
        curve(h[0 * 4 + r], h[1 * 4 + r], h[2 * 4 + r], h[3 * 4 + r]);
    for (int c = 0; c < 4; ++c)
        curve(h[c * 4 + 0], h[c * 4 + 1], h[c * 4 + 2], h[c * 4 + 3]);
}

/*
 * Gives canvas tools their common ground: preferences and view state that also work without a
 * canvas, default event answers, cursors and the rubber band. Cursors live in one set shared by
 * all tools, built on first use for a given scale and rebuilt when another scale is asked for.
 * Choosing a cursor goes from snap kind to entry, then to the shared set, and ends at the canvas.
 */
#include "UITool.h"

#include "CanvasViewState.h"
#include "CanvasPrefs.h"
#include "EditWindow.h"
#include "GlobalTables.h"
#include "Prefs.h"

#include <QBrush>
#include <QCursor>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QPixmap>

#include <algorithm>
#include <array>
#include <memory>

namespace {

// A plain cross-hair with a mark per entry, for a resource image that is not there; big enough
// to hold the hot spot (the pictures are 16, 22 or 32 pixels square).
QPixmap drawnCursor(const CursorTableRow &row)
{
    // Twice the larger hot spot coordinate puts that coordinate in the middle: 11 gives 22 pixels.
    // Below 8 the side is 32.
    const int side = std::max(row.hotSpotX, row.hotSpotY) >= 8 ? 2 * std::max(row.hotSpotX, row.hotSpotY) : 32;
    QImage img(side, side, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setPen(QPen(Qt::black, 1));
    p.drawLine(row.hotSpotX, 0, row.hotSpotX, side - 1);
    p.drawLine(0, row.hotSpotY, side - 1, row.hotSpotY);
    p.setPen(QPen(Qt::white, 1));
    p.drawRect(QRect(side * 3 / 5, side * 3 / 5, side / 3, side / 3));
    p.setPen(QPen(Qt::black, 1));
    p.drawText(QRect(side / 2, side / 2, side / 2, side / 2), Qt::AlignCenter, QString::number(row.id, 16));
    return QPixmap::fromImage(img);
}

// Both arrays are indexed by cursor entry.
struct CursorSet
{
    std::array<QCursor, UITool::Cursor_Count> normal;
    std::array<QCursor, UITool::Cursor_Count> inverted;
};

// Null until the first cursor is asked for; the scale beside it has meaning just while the set
// exists.
std::unique_ptr<CursorSet> SharedCursors;
float SharedCursorScale = 0.0f;

struct PickRow
{
    float radius;
    float scale;
};
// The index is the node cursor size preference: 1 gives pick radius 8 and scale 0.75.
constexpr PickRow NodeCursorSizes[] = {{6, 0.66f}, {8, 0.75f}, {10, 1.0f}, {14, 1.25f}};

} // namespace

Prefs &UITool::canvasPrefs() const
{
    return CanvasPrefs(canvas ? canvas->givenPrefs() : nullptr);
}

UITool::UITool(EditWindow *canvas) : canvas(canvas)
{
    const int size = canvasPrefs().nodeCursorSize;
    // A preference outside the table leaves the canvas's current radius and scale untouched.
    if (canvas && size >= 0 && size < int(std::size(NodeCursorSizes))) {
        canvas->viewState().nodePickRadius = NodeCursorSizes[size].radius;
        canvas->viewState().cursorScale = NodeCursorSizes[size].scale;
    }
}

const CanvasViewState &UITool::viewState() const
{
    // One constant object serves every tool without a canvas, so the returned reference stays
    // valid.
    static const CanvasViewState Defaults;
    return canvas ? canvas->viewState() : Defaults;
}

UITool::~UITool() = default;

// This and the four handlers below answer false, meaning not handled, so a tool overrides just
// those it uses.
bool UITool::mouseDoubleClick(Point2)
{
    return false;
}

bool UITool::statusText(QString &)
{
    return false;
}

bool UITool::keyPress(QKeyEvent *)
{
    return false;
}

bool UITool::keyRelease(QKeyEvent *)
{
    return false;
}

bool UITool::inputText(const QString &)
{
    return false;
}

void UITool::loadCursors(float scale)
{
    if (SharedCursors && SharedCursorScale == scale)
        return;
    // The set is built aside and swapped in when complete, replacing any set of another scale.
    auto set = std::make_unique<CursorSet>();
    set->normal[Cursor_Arrow] = set->inverted[Cursor_Arrow] = QCursor(Qt::ArrowCursor);
    set->normal[Cursor_IBeam] = set->inverted[Cursor_IBeam] = QCursor(Qt::IBeamCursor);
    static_assert(CursorSlots == Cursor_Count, "the canvas keeps one cursor per slot of the table");
    for (const CursorTableRow &row : CursorTable) {
        // A row without a picture keeps what its entry holds: the system arrow or I-beam set
        // above, or a default cursor.
        if (!row.picture)
            continue;
        QPixmap picture(QString::fromLatin1(row.picture));
        if (picture.isNull())
            picture = drawnCursor(row);
        const int w = int(float(picture.width()) * scale);
        const int h = int(float(picture.height()) * scale);
        // Small scales could round a side down to 0, so each side stays at least one pixel.
        const QPixmap scaled = picture.scaled(std::max(w, 1), std::max(h, 1),
                                              Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        // The hot spot shrinks with the picture, or clicks would land beside the mark: 11 at scale
        // 0.75 becomes 8.
        const int hotX = int(float(row.hotSpotX) * scale);
        const int hotY = int(float(row.hotSpotY) * scale);
        QImage inverted = scaled.toImage().convertToFormat(QImage::Format_ARGB32);
        // Inverts the colours and leaves alpha alone, so the transparent surround stays
        // transparent.
        inverted.invertPixels(QImage::InvertRgb);
        // The row's id is used as an index without a check and must lie below the entry count.
        set->normal[row.id] = QCursor(scaled, hotX, hotY);
        set->inverted[row.id] = QCursor(QPixmap::fromImage(inverted), hotX, hotY);
    }
    SharedCursors = std::move(set);
    SharedCursorScale = scale;
}

QCursor UITool::cursor(int entry, float scale, const Prefs &prefs)
{
    // Loading first guarantees that the set exists when it is read below. An unknown entry becomes
    // the arrow.
    loadCursors(scale);
    if (entry < 0 || entry >= Cursor_Count)
        entry = Cursor_Arrow;
    return prefs.darkBackground ? SharedCursors->inverted[entry]
                                : SharedCursors->normal[entry];
}

void UITool::releaseCursors()
{
    SharedCursors.reset();
    SharedCursorScale = 0.0f;
}

void UITool::setSnapCursor(int snapKind, int fallback, int midpoint)
{
    switch (snapKind) {
    case SnapKind_Centre:
    case SnapKind_Intersection:
        setCursorEntry(Cursor_Intersection);
        break;
    case SnapKind_Vertex:
        setCursorEntry(Cursor_Point);
        break;
    case SnapKind_Nearest:
        setCursorEntry(Cursor_Line);
        break;
    case SnapKind_Midpoint:
        setCursorEntry(midpoint);
        break;
    // Grid snaps and guides end up here too, so they show the tool's own cursor.
    default:
        setCursorEntry(fallback);
        break;
    }
}

void UITool::setCursorEntry(int entry)
{
    // Remembered even without a canvas, so the chosen entry can still be queried.
    m_cursorEntry = entry;
    if (canvas)
        canvas->setCursor(cursor(entry, viewState().cursorScale, canvasPrefs()));
}

void UITool::paintDragRect(QPainter *painter, Point2 from, Point2 to)
{
    if (!painter || !canvas)
        return;
    // By screen direction, so a mirrored view keeps the colours the user sees.
    const Point2 d = canvasPrefs().applyMirror(to - from);
    // Serves as both the green level and the opacity of the outline.
    const int a = canvasPrefs().darkBackground ? 192 : 128;
    // A drag straight up or down has no horizontal part and counts as rightwards, so it is red.
    const QColor colour = d.x < 0 ? QColor(0, a, 0, a) : QColor(255, 0, 0, a);
    QColor fill = colour;
    fill.setAlpha(16);
    painter->setPen(QPen(colour, 2));
    painter->setBrush(QBrush(fill, Qt::SolidPattern));
    const Point2 a1 = canvas->worldToScreen(from);
    const Point2 b1 = canvas->worldToScreen(to);
    // A drag can run in any direction; normalizing turns a negative width or height into a proper
    // rectangle.
    painter->drawRect(QRectF(a1.toQPointF(), b1.toQPointF()).normalized());
    painter->setBrush(Qt::NoBrush);
}

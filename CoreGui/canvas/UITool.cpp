#include "UITool.h"

#include "CanvasViewState.h"
#include "CanvasPrefs.h"
#include "EditWindow.h"
#include "Prefs.h"

#include <QBrush>
#include <QCursor>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QPixmap>

#include <array>
#include <memory>

namespace {

struct CursorRow
{
    int entry;
    const char *image;
    int width;
    int height;
    int hotX;
    int hotY;
};

// Picture sizes are those the drawn stand-ins use when the resource image is missing.
constexpr CursorRow ToolCursorTable[] = {
    {0, ":/res/icons/PointCursor.png", 32, 32, 16, 16},
    {4, ":/res/icons/PointCursor-Fillet.png", 32, 32, 16, 16},
    {6, ":/res/icons/FilletCursor-NoSpace.png", 32, 32, 16, 16},
    {5, ":/res/icons/FilletCursor-NoCurved.png", 32, 32, 16, 16},
    {7, ":/res/icons/PointCursor-Corner.png", 32, 32, 16, 16},
    {1, ":/res/icons/IntersectionCursor.png", 32, 32, 16, 16},
    {2, ":/res/icons/LineCursor.png", 32, 32, 16, 16},
    {3, ":/res/icons/LineCenter.png", 32, 32, 16, 16},
    {8, ":/res/icons/BendCursor.png", 32, 32, 16, 10},
    {9, ":/res/icons/Cursor-TwoPointRot.png", 32, 32, 2, 2},
    {10, ":/res/icons/CursorInvalid.png", 16, 16, 8, 8},
    {11, ":/res/icons/CursorInsertTab.png", 16, 16, 8, 8},
    {12, ":/res/icons/CursorMoveTab.png", 16, 16, 8, 8},
    {13, ":/res/icons/TrimCursor.png", 22, 22, 11, 11},
    {14, "", 16, 16, 8, 8},
    {15, ":/res/icons/barcode.png", 32, 32, 0, 0},
};

// A plain cross-hair with a mark per entry, for a resource image that is not there.
QPixmap drawnCursor(const CursorRow &row)
{
    QImage img(row.width, row.height, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setPen(QPen(Qt::black, 1));
    p.drawLine(row.hotX, 0, row.hotX, row.height - 1);
    p.drawLine(0, row.hotY, row.width - 1, row.hotY);
    p.setPen(QPen(Qt::white, 1));
    p.drawRect(QRect(row.width * 3 / 5, row.height * 3 / 5, row.width / 3, row.height / 3));
    p.setPen(QPen(Qt::black, 1));
    p.drawText(QRect(row.width / 2, row.height / 2, row.width / 2, row.height / 2),
               Qt::AlignCenter, QString::number(row.entry, 16));
    return QPixmap::fromImage(img);
}

struct CursorSet
{
    std::array<QCursor, UITool::Cursor_Count> normal;
    std::array<QCursor, UITool::Cursor_Count> inverted;
};

std::unique_ptr<CursorSet> SharedCursors;
float SharedCursorScale = 0.0f;

struct PickRow
{
    float radius;
    float scale;
};
constexpr PickRow NodeCursorSizes[] = {{6, 0.66f}, {8, 0.75f}, {10, 1.0f}, {14, 1.25f}};

} // namespace

Prefs &UITool::canvasPrefs() const
{
    return CanvasPrefs(canvas ? canvas->givenPrefs() : nullptr);
}

UITool::UITool(EditWindow *canvas) : canvas(canvas)
{
    const int size = canvasPrefs().nodeCursorSize;
    if (canvas && size >= 0 && size < int(std::size(NodeCursorSizes))) {
        canvas->viewState().nodePickRadius = NodeCursorSizes[size].radius;
        canvas->viewState().cursorScale = NodeCursorSizes[size].scale;
    }
}

const CanvasViewState &UITool::viewState() const
{
    static const CanvasViewState Defaults;
    return canvas ? canvas->viewState() : Defaults;
}

UITool::~UITool() = default;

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
    auto set = std::make_unique<CursorSet>();
    set->normal[Cursor_Arrow] = set->inverted[Cursor_Arrow] = QCursor(Qt::ArrowCursor);
    set->normal[Cursor_IBeam] = set->inverted[Cursor_IBeam] = QCursor(Qt::IBeamCursor);
    for (const CursorRow &row : ToolCursorTable) {
        if (!*row.image)
            continue;
        QPixmap picture(QString::fromLatin1(row.image));
        if (picture.isNull())
            picture = drawnCursor(row);
        const int w = int(float(picture.width()) * scale);
        const int h = int(float(picture.height()) * scale);
        const QPixmap scaled = picture.scaled(std::max(w, 1), std::max(h, 1),
                                              Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        const int hotX = int(float(row.hotX) * scale);
        const int hotY = int(float(row.hotY) * scale);
        QImage inverted = scaled.toImage().convertToFormat(QImage::Format_ARGB32);
        inverted.invertPixels(QImage::InvertRgb);
        set->normal[row.entry] = QCursor(scaled, hotX, hotY);
        set->inverted[row.entry] = QCursor(QPixmap::fromImage(inverted), hotX, hotY);
    }
    SharedCursors = std::move(set);
    SharedCursorScale = scale;
}

QCursor UITool::cursor(int entry, float scale, const Prefs &prefs)
{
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
    default:
        setCursorEntry(fallback);
        break;
    }
}

void UITool::setCursorEntry(int entry)
{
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
    const int a = canvasPrefs().darkBackground ? 192 : 128;
    const QColor colour = d.x < 0 ? QColor(0, a, 0, a) : QColor(255, 0, 0, a);
    QColor fill = colour;
    fill.setAlpha(16);
    painter->setPen(QPen(colour, 2));
    painter->setBrush(QBrush(fill, Qt::SolidPattern));
    const Point2 a1 = canvas->worldToScreen(from);
    const Point2 b1 = canvas->worldToScreen(to);
    painter->drawRect(QRectF(a1.toQPointF(), b1.toQPointF()).normalized());
    painter->setBrush(Qt::NoBrush);
}

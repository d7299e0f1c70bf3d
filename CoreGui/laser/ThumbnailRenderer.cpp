/*
 * Draws shapes into a QImage and can then reduce that image to one bit a pixel or to an indexed
 * palette. setSize allocates the image and setShapes measures the bounds; render derives its fit
 * from both, so they come first. paintShape then walks groups and arrays down to drawOutline and
 * drawBitmap. The steps after rendering replace the image in place and leave a null one alone.
 * Drawing again after a palette step needs a new setSize, since QPainter cannot paint on an 8-bit
 * indexed image.
 */
#include "ThumbnailRenderer.h"

#include "ArrayShape.h"
#include "BitmapShape.h"
#include "CubicBezier.h"
#include "CutLayer.h"
#include "CutSetting.h"
#include "DitherEngine.h"
#include "GroupShape.h"
#include "PathShape.h"
#include "Prefs.h"

#include <QHash>
#include <QLineF>
#include <QPainter>
#include <QPen>
#include <QPixmap>

#include <cmath>
#include <limits>
#include <memory>

namespace {

constexpr int MaxIndexedColours = 256;

// Keeps the upper four bits of each channel and forces full alpha: 0xFF1A2B3C becomes 0xFF102030.
// Pure white becomes NearWhite, which is how the blank background is recognised later.
QRgb quantise(QRgb c)
{
    return (c & 0x00F0F0F0u) | 0xFF000000u;
}

int squaredDistance(QRgb a, QRgb b)
{
    const int dr = qRed(a) - qRed(b), dg = qGreen(a) - qGreen(b), db = qBlue(a) - qBlue(b);
    return dr * dr + dg * dg + db * db;
}

// A tie goes to the lower index, and an empty table answers 0.
int nearestEntry(const QVector<QRgb> &table, QRgb c)
{
    int best = 0;
    int bestDistance = std::numeric_limits<int>::max();
    for (int i = 0; i < table.size(); ++i) {
        const int d = squaredDistance(c, table.at(i));
        if (d < bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    return best;
}

// -1 for none; an index an 8-bit image can hold otherwise.
int boundedBackground(int index)
{
    return index < 0 ? -1 : qMin(index, MaxIndexedColours - 1);
}

// A zero extent does not limit the scale; the other side fits alone.
float fitScale(int pixels, float extent, float margin)
{
    // The negated test also catches NaN. If both extents are zero, the infinity reaches render,
    // which falls back to a scale of 1. Otherwise 200 pixels for 100 mm at margin 0.99 give 1.98.
    if (!(extent > 0.0f))
        return std::numeric_limits<float>::infinity();
    return float(pixels) / extent * margin;
}

} // namespace

ThumbnailRenderer::ThumbnailRenderer() = default;

ThumbnailRenderer::~ThumbnailRenderer() = default;

void ThumbnailRenderer::setSize(int w, int h)
{
    width = w;
    height = h;
    margin = 0.99f;
    // The product is taken in 64 bits because two large ints could overflow. A refused size leaves
    // a null image, which the other methods test for.
    if (w <= 0 || h <= 0 || qint64(w) * h > 64LL * 1024 * 1024) {
        picture = QImage();
        return;
    }
    picture = QImage(w, h, QImage::Format_ARGB32_Premultiplied);
}

void ThumbnailRenderer::setShapes(const QVector<Shape *> &list)
{
    shapes = list;
    bool any = false;
    const Rect2 united = Shape::unionOfBounds(shapes, &any);
    // An empty list keeps the bounds it had.
    if (any) {
        bounds = united;
        haveBounds = true;
    }
}

void ThumbnailRenderer::render(bool antialias, bool withBitmaps)
{
    drawBitmaps = withBitmaps;
    if (picture.isNull())
        return;
    picture.fill(Qt::white);
    if (!haveBounds)
        return;
    centre = Point2(bounds.x + bounds.width * 0.5f, bounds.y + bounds.height * 0.5f);
    float s = qMin(fitScale(width, bounds.width, margin), fitScale(height, bounds.height, margin));
    if (!std::isfinite(s))
        s = 1.0f; // a single point: nothing to fit
    const bool mirrorX = GlobalPrefs != nullptr && GlobalPrefs->mirrorX;
    const bool mirrorY = GlobalPrefs != nullptr && GlobalPrefs->mirrorY;
    // Image rows run downwards; unmirrored, the design's y runs upwards.
    const float sx = mirrorX ? -s : s;
    const float sy = mirrorY ? s : -s;
    // QTransform applies the last call first: the design's centre moves to the origin, is scaled,
    // then moves to the middle of the image. A 100 by 50 design centred on (50, 25) in 200 by 200
    // pixels gets s = 1.98, so (0, 0) lands on (1, 149.5).
    transform = QTransform();
    transform.translate(width * 0.5, height * 0.5);
    transform.scale(sx, sy);
    transform.translate(-centre.x, -centre.y);

    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing, antialias);
    for (Shape *shape : qAsConst(shapes))
        paintShape(painter, shape);
}

void ThumbnailRenderer::paintShape(QPainter &painter, Shape *shape)
{
    if (shape == nullptr)
        return;
    switch (shape->type()) {
    case Shape::Kind_Group:
        for (Shape *child = static_cast<GroupShape *>(shape)->firstChild(); child != nullptr;
             child = child->nextShape())
            paintShape(painter, child);
        break;
    case Shape::Kind_VirtualArray:
        for (Shape *copy : static_cast<ArrayShape *>(shape)->instances()) {
            // Each instance belongs to this loop and is deleted once painted, so no pointer to it
            // may be kept.
            const std::unique_ptr<Shape> owned(copy);
            paintShape(painter, copy);
        }
        break;
    case Shape::Kind_Bitmap:
        if (drawBitmaps)
            drawBitmap(painter, static_cast<BitmapShape *>(shape));
        else
            drawOutline(painter, shape);
        break;
    default:
        drawOutline(painter, shape);
        break;
    }
}

void ThumbnailRenderer::drawOutline(QPainter &painter, Shape *shape)
{
    if (shape->cutSetting == nullptr || shape->cutSetting->hide)
        return;
    PathShape *path = shape->toPath();
    if (path == nullptr)
        return;
    const CutLayer *layer = shape->cutLayer();
    painter.setPen(QPen(layer && layer->colour.isValid() ? layer->colour : QColor(Qt::black)));

    const Transform2 world = shape->worldTransform();
    // Points are mapped here and the painter stays untransformed, so the pen is one pixel wide
    // whatever the scale.
    auto toImage = [&](Point2 p) {
        const Point2 w = world.map(p);
        return Point2(transform.map(QPointF(w.x, w.y)));
    };
    QVector<QLineF> lines;
    QVector<Point2> flat;
    for (const PathPrim &prim : path->prims) {
        if (prim.start == prim.end || !path->primIsValid(prim))
            continue;
        const PathVertex &a = path->verts.at(prim.start);
        const PathVertex &b = path->verts.at(prim.end);
        const Point2 from = toImage(a.pos);
        const Point2 to = toImage(b.pos);
        if (prim.kind != PathPrim::Cubic) {
            lines.append(QLineF(from.x, from.y, to.x, to.y));
            continue;
        }
        flat.clear();
        // The curve uses the start vertex's cp1 and the end vertex's cp2. Both are mapped as well,
        // so the flattening works in image pixels rather than millimetres.
        FlattenCubicBezier(from, toImage(a.cp1), toImage(b.cp2), to, 0.5f, flat);
        for (int i = 1; i < flat.size(); ++i)
            lines.append(QLineF(flat.at(i - 1).x, flat.at(i - 1).y, flat.at(i).x, flat.at(i).y));
    }
    painter.drawLines(lines);
}

void ThumbnailRenderer::drawBitmap(QPainter &painter, BitmapShape *bitmap)
{
    if (bitmap->cutSetting == nullptr || bitmap->cutSetting->hide || bitmap->toPath() == nullptr)
        return;
    // In Qt the left factor acts first: bitmap to world, then world to pixels.
    const QTransform q = bitmap->worldTransform().toQTransform() * transform;
    QImage resolution = !bitmap->processedImage.isNull() ? bitmap->processedImage
                        : bitmap->sourceImage != nullptr ? *bitmap->sourceImage
                                                         : QImage();
    if (resolution.isNull())
        return;
    BitmapShape::fixResolution(resolution);
    // The hypot values are image pixels per millimetre along the bitmap's two axes. Divided by the
    // source dots per millimetre they give the preview's scale: 2 pixels a millimetre at 10000
    // dots a metre is 0.2. The smaller axis decides.
    const double zoom = qMin(std::hypot(q.m11(), q.m12()) * 1000.0 / resolution.dotsPerMeterX(),
                             std::hypot(q.m21(), q.m22()) * 1000.0 / resolution.dotsPerMeterY());
    const QPixmap pixmap = bitmap->previewPixmap(zoom);
    if (pixmap.isNull())
        return;
    // The save and restore around this matter because outlines painted afterwards are already in
    // pixel coordinates.
    painter.save();
    // The picture is centred on the bitmap's origin.
    painter.setTransform(QTransform::fromTranslate(-bitmap->halfWidth, -bitmap->halfHeight) * q);
    painter.drawPixmap(QRectF(0.0, 0.0, bitmap->width, bitmap->height), pixmap,
                       QRectF(pixmap.rect()));
    painter.restore();
}

void ThumbnailRenderer::scaleTo(int w, int h)
{
    if (picture.isNull() || w <= 0 || h <= 0)
        return;
    width = w;
    height = h;
    // Only the image and its size change; the transform still describes the last render.
    picture = picture.scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

void ThumbnailRenderer::ditherToMono()
{
    if (picture.isNull())
        return;
    DitherEngine engine;
    engine.init(1.0f);
    picture = engine.ditherImage(DitherEngine::toGrey(picture), DitherEngine::Mode_Stucki, 128);
}

QVector<QRgb> ThumbnailRenderer::quantisedPixels() const
{
    // The conversion undoes the premultiplied alpha and lets each row be read as QRgb, whatever
    // format an earlier step left.
    const QImage argb = picture.convertToFormat(QImage::Format_ARGB32);
    QVector<QRgb> out;
    out.reserve(argb.width() * argb.height());
    for (int y = 0; y < argb.height(); ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x)
            out.append(quantise(row[x]));
    }
    return out;
}

void ThumbnailRenderer::replaceByIndexed(const QVector<int> &indices, const QVector<QRgb> &table)
{
    QImage indexed(picture.width(), picture.height(), QImage::Format_Indexed8);
    if (indexed.isNull())
        return;
    indexed.setColorTable(table);
    const int w = picture.width();
    for (int y = 0; y < indexed.height(); ++y) {
        // Rows are fetched one by one because QImage pads them to 32 bits, while indices is packed
        // with w entries a row. Both callers keep the values within 0 to 255, so the cast loses
        // nothing.
        uchar *row = indexed.scanLine(y);
        for (int x = 0; x < w; ++x)
            row[x] = uchar(indices.at(y * w + x));
    }
    picture = indexed;
}

int ThumbnailRenderer::countColors(int backgroundIndex)
{
    const int background = boundedBackground(backgroundIndex);
    // Indices at and above a background index would stand for the background or for the
    // padding after it, and an 8-bit image holds no more than 256.
    const int capacity = background >= 0 ? background : MaxIndexedColours;
    QVector<QRgb> table;
    QVector<int> indices;
    int count = 0;
    if (!picture.isNull()) {
        const QVector<QRgb> pixels = quantisedPixels();
        QHash<QRgb, int> known;
        // Seeding the map keeps near-white out of the table and out of the count. With background
        // 3 and the colours red, blue and white, red gets 0, blue 1 and white 3; the table is
        // padded to four entries and the answer is 2.
        if (background >= 0)
            known.insert(NearWhite, background);
        indices.reserve(pixels.size());
        for (QRgb c : pixels) {
            auto it = known.constFind(c);
            if (it == known.constEnd()) {
                int index;
                if (table.size() < capacity) {
                    index = table.size();
                    table.append(c);
                } else {
                    // The table is not padded yet, so the choice is among the colours met so far.
                    // With background 0 it is still empty and every colour ends up at index 0.
                    // Storing the result below limits the search to once per distinct colour.
                    index = nearestEntry(table, c);
                }
                it = known.insert(c, index);
            }
            indices.append(it.value());
        }
        count = table.size();
    }
    if (background >= 0) {
        while (table.size() <= background)
            table.append(NearWhite);
    }
    if (!picture.isNull()) {
        if (table.isEmpty())
            table.append(NearWhite);
        replaceByIndexed(indices, table);
    }
    return count;
}

void ThumbnailRenderer::toIndexed(const QVector<QRgb> &given, int backgroundIndex)
{
    if (picture.isNull())
        return;
    const int background = boundedBackground(backgroundIndex);
    const QVector<QRgb> usable = given.mid(0, MaxIndexedColours);
    QVector<QRgb> table = usable;
    // Every index written must have an entry, the background's included.
    while (table.size() <= background)
        table.append(NearWhite);
    if (table.isEmpty())
        table.append(NearWhite);
    const QVector<QRgb> pixels = quantisedPixels();
    QHash<QRgb, int> known;
    if (background >= 0)
        known.insert(NearWhite, background);
    QVector<int> indices;
    indices.reserve(pixels.size());
    for (QRgb c : pixels) {
        auto it = known.constFind(c);
        if (it == known.constEnd()) {
            // The match is exact against quantised pixels, so a given colour with low channel bits
            // set, or not opaque, is never found. Searching usable rather than table keeps the
            // padding out of the lookup.
            const int index = usable.indexOf(c);
            it = known.insert(c, index < 0 ? 0 : index);
        }
        indices.append(it.value());
    }
    replaceByIndexed(indices, table);
}

/*
 * Paints a list of shapes into one image at a given resolution. render() joins the shapes' bounds,
 * has setupMapping() derive the image size and the design-to-pixel transform, then either outlines
 * the shapes in list order or collects them by layer and draws fills, lines and pictures layer by
 * layer. Both ways descend through groups and array copies, multiplying transforms as they go.
 * currentTransform must be set for a shape before strokeShape(), appendFill() or drawBitmap() is
 * called on it. Outlines are flattened into m_points, a shared buffer that the stroke and fill
 * code empty in their own ways.
 */
#include "ShapeRasterizer.h"

#include "ArrayShape.h"
#include "BitmapShape.h"
#include "CutLayer.h"
#include "CutSetting.h"
#include "GroupShape.h"
#include "PathShape.h"
#include "Prefs.h"
#include "Shape.h"

#include <QDebug>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QPixmap>

#include <algorithm>
#include <cmath>

namespace {

// A curve's pieces halve with every level: 16 levels are far below a pixel for any curve that
// fits the largest image, and they stop a zero tolerance or a degenerate curve from recursing
// without end.
constexpr int maxFlattenDepth = 16;

// The shape must be a group, as the cast isn't checked; callers test its kind first.
QList<Shape *> childList(Shape *group)
{
    QList<Shape *> out;
    for (Shape *c = static_cast<GroupShape *>(group)->firstChild(); c; c = c->nextShape())
        out.append(c);
    return out;
}

double lengthSq(const QPointF &p)
{
    return p.x() * p.x() + p.y() * p.y();
}

} // namespace

// Computes the pixel size of a box in millimetres, or returns false with a reason. Any of the
// output pointers may be null, and width and height are written only on success.
bool ShapeRasterizer::imageSize(const Rect2 &box, int dpi, int *width, int *height, QString *why)
{
    auto refuse = [why](const QString &text) {
        if (why)
            *why = text;
        return false;
    };
    if (dpi <= 0)
        return refuse(QStringLiteral("the resolution must be above 0 DPI"));
    // Written as a negation so that NaN and infinite sizes are refused along with zero and
    // negative ones. A perfectly horizontal line has no height and ends here too.
    if (!(std::isfinite(box.width) && std::isfinite(box.height) && box.width > 0 && box.height > 0))
        return refuse(QStringLiteral("the shapes have no width or no height"));
    // At 254 DPI this is 10 pixels per mm. A box 10.00001 mm wide gives 100.0001, less the
    // millipixel 99.9991, and rounds up to 100; one of 10.04 mm gives 101.
    const double perMm = dpi / 25.4;
    // A millipixel off a whole number is the float bounds' rounding, not another column.
    const double w = std::max(1.0, std::ceil(perMm * box.width - 1e-3));
    const double h = std::max(1.0, std::ceil(perMm * box.height - 1e-3));
    // Both limits are tested while the sizes are still doubles, so a huge box is refused before
    // the conversion to int could overflow.
    if (w > maxSide || h > maxSide)
        return refuse(QStringLiteral("%1 x %2 pixels: no side may have more than %3")
                              .arg(w, 0, 'f', 0).arg(h, 0, 'f', 0).arg(maxSide));
    if (w * h > double(maxPixels))
        return refuse(QStringLiteral("%1 x %2 pixels: more than the %3 a bitmap may have")
                              .arg(w, 0, 'f', 0).arg(h, 0, 'f', 0).arg(maxPixels));
    if (width)
        *width = int(w);
    if (height)
        *height = int(h);
    return true;
}

QImage RenderShapesToImage(ShapeRasterizer *rasterizer, const QList<Shape *> &shapes)
{
    return rasterizer ? rasterizer->render(shapes) : QImage();
}

// Returns a null image on any failure and leaves the cause in failureReason. Null entries in the
// list are skipped; a list with nothing else counts as empty.
QImage ShapeRasterizer::render(const QList<Shape *> &shapes)
{
    failureReason.clear();
    bool started = false;
    for (Shape *s : shapes) {
        if (!s)
            continue;
        // The first box replaces bounds, a member that may still hold the area of an earlier
        // render; the later ones extend it.
        const Rect2 box = s->boundingBox();
        if (started)
            bounds.include(box);
        else
            bounds = box;
        started = true;
    }
    if (!started)
        failureReason = QStringLiteral("there are no shapes to render");
    QImage image;
    if (started && setupMapping()) {
        // Counted in 64 bits, since the product can exceed an int. Above compactPixels the image
        // takes 2 bytes a pixel instead of 4, at the price of 4 bits per channel: 100 million
        // pixels need about 200 MB rather than 400.
        const qint64 pixels = qint64(imageWidth) * qint64(imageHeight);
        image = QImage(int(imageWidth), int(imageHeight),
                       pixels > compactPixels ? QImage::Format_ARGB4444_Premultiplied
                                              : QImage::Format_ARGB32_Premultiplied);
        if (image.isNull())
            failureReason = QStringLiteral("no memory for %1 x %2 pixels").arg(imageWidth).arg(imageHeight);
    }
    if (image.isNull()) {
        qDebug().noquote() << QStringLiteral("Unable to create bitmap buffer: %1").arg(failureReason);
        return QImage();
    }
    // A new QImage has undefined contents, so it must be filled before painting. Alpha 0 leaves
    // whatever no shape covers transparent.
    image.fill(QColor(255, 255, 255, 0));
    // There are 39.37008 inches in a metre: 254 DPI becomes 10000 dots per metre, with the
    // fraction cut off.
    const int dotsPerMetre = int(dpi * 39.37008);
    image.setDotsPerMeterX(dotsPerMetre);
    image.setDotsPerMeterY(dotsPerMetre);

    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, true);
    m_painter = &painter;
    if (renderMode == NoFill) {
        drawOutlines(shapes, Transform2());
    } else {
        collectByLayer(shapes, Transform2());
        drawByLayer();
    }
    // The painter is local to this call, and the layer lists hold bare shape pointers. Left in
    // place, the entries would be drawn again by the next render.
    m_painter = nullptr;
    m_points.clear();
    m_layerShapes.clear();
    m_layerOrder.clear();
    return image;
}

bool ShapeRasterizer::setupMapping()
{
    int w = 0, h = 0;
    if (!imageSize(bounds, dpi, &w, &h, &failureReason))
        return false;
    imageWidth = float(w);
    imageHeight = float(h);
    // One scale for both axes keeps the proportions, and the smaller one makes the shapes fit. A
    // box of 10.04 x 5 mm at 254 DPI gets 101 x 50 pixels and a scale of 10, so its 100.4 pixels
    // of width sit centred with 0.3 to spare on each side.
    const double s = std::min(w / double(bounds.width), h / double(bounds.height));
    const bool mirrorX = prefs && prefs->mirrorX;
    const bool mirrorY = prefs && prefs->mirrorY;
    // Design y grows upward, image rows downward, unless the device mirrors Y.
    const double sx = mirrorX ? -s : s;
    const double sy = mirrorY ? s : -s;
    const double cx = double(bounds.x) + bounds.width / 2.0;
    const double cy = double(bounds.y) + bounds.height / 2.0;
    // QTransform products apply from left to right: the centre of the box moves to the origin, is
    // scaled there and ends at the centre of the image. Unmirrored, the top edge of a box 5 mm
    // high at 10 pixels per mm goes to -25 + 25, row 0.
    imageTransform = QTransform::fromTranslate(-cx, -cy) * QTransform::fromScale(sx, sy)
            * QTransform::fromTranslate(w / 2.0, h / 2.0);
    pixelRect = Rect2(0, 0, imageWidth, imageHeight);
    const float tolerance = prefs ? prefs->displayTolerance : 1.0f;
    // Squared because flattenCubic() compares squared distances, which spares it the roots. The
    // tolerance is in pixels: 0.5 becomes 0.25.
    flatness = tolerance * tolerance;
    return true;
}

// Calls visit for each copy an array makes of its sources, with the finished transform. The shape
// must be an array. A grid of 2 x 3 cells gives five calls per source, as the first cell is left
// out.
void ShapeRasterizer::forEachArrayCopy(Shape *shape, const QList<Shape *> &list,
                                       const Transform2 &parent,
                                       const std::function<void(Shape *, const Transform2 &)> &visit)
{
    auto *array = static_cast<ArrayShape *>(shape);
    // Brings the array up to date before its cells and sources are read.
    array->regenerate(false);
    const QVector<QVector<Transform2>> cells = array->instanceTransforms();
    const QVector<Shape *> sources = array->sources();
    for (int row = 0; row < cells.size(); ++row) {
        for (int column = 0; column < cells[row].size(); ++column) {
            // The first cell is the sources' own place, where they are drawn as themselves.
            if (row == 0 && column == 0)
                continue;
            // The list is the one the array itself stands in; a source that isn't in it gets no
            // copies.
            for (Shape *source : sources) {
                if (source && list.contains(source))
                    visit(source, source->transform * parent * cells[row][column]);
            }
        }
    }
}

// Draws in list order, so later shapes cover earlier ones. A child's transform is applied first
// and its parents' after it, hence the order of the product.
void ShapeRasterizer::drawOutlines(const QList<Shape *> &list, const Transform2 &parent)
{
    for (Shape *s : list) {
        if (!s)
            continue;
        const Transform2 t = s->transform * parent;
        switch (s->type()) {
        case Shape::Kind_Group:
            drawOutlines(childList(s), t);
            break;
        case Shape::Kind_VirtualArray:
            // The copies get parent, not t: an array's own transform plays no part here. A copied
            // group is walked like any other, so arrays nested inside it work too.
            forEachArrayCopy(s, list, parent, [this](Shape *source, const Transform2 &ts) {
                if (source->type() == Shape::Kind_Group) {
                    drawOutlines(childList(source), ts);
                    return;
                }
                currentTransform = ts.toQTransform() * imageTransform;
                if (source->type() == Shape::Kind_Bitmap)
                    drawBitmap(source);
                else
                    strokeShape(source);
            });
            break;
        case Shape::Kind_Bitmap:
            currentTransform = t.toQTransform() * imageTransform;
            drawBitmap(s);
            break;
        default:
            currentTransform = t.toQTransform() * imageTransform;
            strokeShape(s);
            break;
        }
    }
}

void ShapeRasterizer::addEntry(Shape *shape, const Transform2 &t)
{
    CutSetting *layer = shape->cutSetting;
    // Without a layer there is no fill rule to follow.
    if (!layer)
        return;
    m_layerShapes[layer].append({shape, t});
    if (!m_layerOrder.contains(layer->priority))
        m_layerOrder.insert(layer->priority, layer);
}

// The same walk as drawOutlines(), but it only records each shape with its full transform;
// drawByLayer() does the painting afterwards.
void ShapeRasterizer::collectByLayer(const QList<Shape *> &list, const Transform2 &parent)
{
    for (Shape *s : list) {
        if (!s)
            continue;
        const Transform2 t = s->transform * parent;
        if (s->type() == Shape::Kind_Group) {
            collectByLayer(childList(s), t);
        } else if (s->type() == Shape::Kind_VirtualArray) {
            forEachArrayCopy(s, list, parent, [this](Shape *source, const Transform2 &ts) {
                if (source->type() == Shape::Kind_Group)
                    collectByLayer(childList(source), ts);
                else
                    addEntry(source, ts);
            });
        } else {
            addEntry(s, t);
        }
    }
}

void ShapeRasterizer::drawByLayer()
{
    for (CutSetting *layer : qAsConst(m_layerOrder)) {
        const QVector<RasterEntry> entries = m_layerShapes.value(layer);
        const bool image = layer->isImage();
        const bool scan = layer->hasScan();
        const bool line = layer->hasLine();
        // A layer that neither fills, cuts nor engraves an image (offset fill or tool passes
        // only) is drawn with cut settings as it is when everything is filled.
        const bool asFillAll = renderMode == FillAll || (!scan && !line && !image);
        // A line layer is filled in FillAll mode and only stroked otherwise. An image layer is not
        // filled by FillAll alone, because its pictures are drawn below.
        if ((asFillAll && !image) || scan) {
            // All shapes of the layer go into one path with Qt's default odd-even rule, so a
            // closed shape inside another becomes a hole instead of being painted over.
            QPainterPath path;
            for (const RasterEntry &e : entries) {
                if (!e.shape->isClosed() || !e.shape->toPath() || layer->hide)
                    continue;
                currentTransform = e.transform.toQTransform() * imageTransform;
                appendFill(e.shape, path);
            }
            m_painter->setPen(Qt::NoPen);
            m_painter->setBrush(colourOf(layer));
            m_painter->drawPath(path);
            m_painter->setBrush(Qt::NoBrush);
            // The outlines give the filled areas their smooth edge.
            if (scan) {
                for (const RasterEntry &e : entries) {
                    currentTransform = e.transform.toQTransform() * imageTransform;
                    strokeShape(e.shape);
                }
            }
        }
        if (renderMode != FillAll && line) {
            for (const RasterEntry &e : entries) {
                currentTransform = e.transform.toQTransform() * imageTransform;
                strokeShape(e.shape);
            }
        }
        // Comes last so pictures lie above the layer's fills and lines. Entries that are not
        // bitmaps are passed over by drawBitmap().
        if (image) {
            for (const RasterEntry &e : entries) {
                currentTransform = e.transform.toQTransform() * imageTransform;
                drawBitmap(e.shape);
            }
        }
    }
}

QColor ShapeRasterizer::colourOf(const CutSetting *setting) const
{
    if (useLayerColors && setting && setting->layer && setting->layer->colour.isValid())
        return setting->layer->colour;
    return color;
}

void ShapeRasterizer::strokeShape(Shape *shape)
{
    PathShape *outline = shape->toPath();
    if (!outline)
        return;
    const CutSetting *layer = shape->cutSetting;
    if (layer && layer->hide)
        return;
    // Opaque yellow marks shapes without a layer. They turn up only in NoFill mode, since
    // addEntry() drops them in the others.
    const QColor colour = layer ? colourOf(layer) : QColor(255, 255, 0, 255);
    // The painter has no transform: every point is already in pixels.
    m_painter->setPen(QPen(colour, 1.0, Qt::SolidLine));
    m_painter->setBrush(Qt::NoBrush);
    walkOutline(
            outline,
            [this](const QPointF &start) {
                flushPolyline();
                m_points.append(start);
            },
            // Off the image the curve leaves a gap; drawing resumes at its end.
            [this](const QPointF &end) {
                flushPolyline();
                m_points.append(end);
            });
    // The callbacks flush a run only when the next one begins, so the last run is still waiting
    // here.
    flushPolyline();
}

// Adds the shape's outline, in pixels, to a path that may already hold other shapes. The buffered
// points belong to the run before, so they must be added before moveTo() opens the next.
void ShapeRasterizer::appendFill(Shape *shape, QPainterPath &path)
{
    const PathShape *outline = shape->toPath();
    if (!outline)
        return;
    auto addBuffered = [this, &path] {
        for (const QPointF &p : qAsConst(m_points))
            path.lineTo(p);
        m_points.clear();
    };
    walkOutline(
            outline,
            [&](const QPointF &start) {
                addBuffered();
                path.moveTo(start);
            },
            // Off the image the chord stands in, so the outline stays closed for filling.
            [this](const QPointF &end) { m_points.append(end); });
    addBuffered();
}

// Turns an outline into pixel points in m_points. newRun is called where a segment doesn't start
// at the vertex the last one ended on, curveOff where a curve misses the image. Both may empty the
// buffer. Segments 0-1, 1-2 and 5-6 make two runs, starting at vertices 0 and 5.
void ShapeRasterizer::walkOutline(const PathShape *outline,
                                  const std::function<void(const QPointF &)> &newRun,
                                  const std::function<void(const QPointF &)> &curveOff)
{
    m_points.clear();
    const int vertexCount = outline->verts.size();
    // No valid index is -1, so the first usable segment always opens a run.
    int lastEnd = -1;
    for (int i = 0; i < outline->prims.size(); ++i) {
        const PathPrim prim = outline->prims[i];
        // Segments that point outside the vertex list are skipped and leave lastEnd as it was.
        if (prim.start < 0 || prim.start >= vertexCount || prim.end < 0 || prim.end >= vertexCount)
            continue;
        const PathVertex &a = outline->verts[prim.start];
        const PathVertex &b = outline->verts[prim.end];
        const QPointF start = currentTransform.map(a.pos.toQPointF());
        if (prim.start != lastEnd)
            newRun(start);
        lastEnd = prim.end;
        const QPointF end = currentTransform.map(b.pos.toQPointF());
        // A curve takes its first control point from the start vertex's cp1 and its second from
        // the end vertex's cp2.
        if (prim.kind == PathPrim::Cubic) {
            if (!appendCubic(start, currentTransform.map(a.cp1.toQPointF()),
                             currentTransform.map(b.cp2.toQPointF()), end))
                curveOff(end);
        } else {
            m_points.append(end);
        }
    }
}

// A Bézier curve stays within the box of its four points, so if that box misses the image the
// curve does too. It then returns false and adds nothing, which saves flattening curves that can't
// be seen.
bool ShapeRasterizer::appendCubic(const QPointF &p0, const QPointF &p1, const QPointF &p2,
                                  const QPointF &p3)
{
    Rect2 box(Point2(float(p0.x()), float(p0.y())), Point2(float(p3.x()), float(p3.y())));
    box.include(Point2(float(p1.x()), float(p1.y())));
    box.include(Point2(float(p2.x()), float(p2.y())));
    if (!box.intersects(pixelRect))
        return false;
    m_points.append(p0);
    flattenCubic(p0, p1, p2, p3, 0);
    m_points.append(p3);
    return true;
}

// Halves the curve at its middle by de Casteljau's method and appends the inner points in order;
// appendCubic() adds the two ends. For (0,0), (0,40), (30,40), (30,0) the middle m is (15,30) and
// the chord's middle (15,0): a squared distance of 900, far above a flatness of 1, so it splits.
void ShapeRasterizer::flattenCubic(const QPointF &p0, const QPointF &p1, const QPointF &p2,
                                   const QPointF &p3, int depth)
{
    const QPointF p01 = (p0 + p1) / 2, p12 = (p1 + p2) / 2, p23 = (p2 + p3) / 2;
    const QPointF p012 = (p01 + p12) / 2, p123 = (p12 + p23) / 2;
    const QPointF m = (p012 + p123) / 2;
    // A curve whose midpoint lies on its chord (an S) is still divided once at the top.
    const bool split = lengthSq(m - (p0 + p3) / 2) > flatness
            || (depth == 0 && lengthSq(p3 - p0) > 2 * flatness);
    // The left half must come before m and the right half after it, or the polyline would jump
    // back and forth.
    if (split && depth < maxFlattenDepth) {
        flattenCubic(p0, p01, p012, m, depth + 1);
        m_points.append(m);
        flattenCubic(m, p123, p23, p3, depth + 1);
    } else {
        m_points.append(m);
    }
}

// Draws the buffered run and empties the buffer. A single point, as left by a final curve off the
// image, has nothing to join and draws nothing.
void ShapeRasterizer::flushPolyline()
{
    if (!m_points.isEmpty())
        m_painter->drawPolyline(m_points.constData(), m_points.size());
    m_points.clear();
}

void ShapeRasterizer::drawBitmap(Shape *shape)
{
    if (shape->type() != Shape::Kind_Bitmap || !shape->toPath()
        || (shape->cutSetting && shape->cutSetting->hide))
        return;
    auto *bitmap = static_cast<BitmapShape *>(shape);
    bitmap->updatePreviewIfNeeded();
    // The rest of the drawing relies on a painter without a transform, so the one set here must be
    // undone by restore().
    m_painter->save();
    // The bitmap's local coordinates are centred on its origin.
    m_painter->setTransform(QTransform::fromTranslate(-bitmap->halfWidth, -bitmap->halfHeight)
                            * currentTransform);
    m_painter->setOpacity(1.0);
    // The picture is stretched to the bitmap's design size, whatever its pixel count. With halves
    // of 20 and 10, a 40 x 20 target covers -20 to 20 and -10 to 10 before currentTransform
    // applies.
    const QRectF target(0, 0, bitmap->width, bitmap->height);
    const QPixmap pixmap = bitmap->previewPixmap(1.0);
    if (!pixmap.isNull()) {
        m_painter->drawPixmap(target, pixmap, QRectF(pixmap.rect()));
    } else {
        // Without a GUI application there are no pixmaps; the processed image is the same.
        const QImage picture = bitmap->outputImage();
        if (!picture.isNull())
            m_painter->drawImage(target, picture, QRectF(picture.rect()));
    }
    m_painter->restore();
}

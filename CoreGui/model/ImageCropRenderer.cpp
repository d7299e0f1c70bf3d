/*
 * Cuts an image to the shape of a mask by filling the mask's outline with the image itself. The
 * constructor prepares the mapping from world to pixel coordinates; render() makes a transparent
 * canvas, lets drawMask() build and fill one path, and may trim the result to the mask's box.
 * Curves are flattened in pixel space into a queue of points, which has to be flushed into the
 * path before a new subpath starts.
 */
#include "ImageCropRenderer.h"

#include "BitmapShape.h"
#include "DebugLog.h"
#include "GroupShape.h"
#include "PathShape.h"
#include "Prefs.h"

#include <QDebug>
#include <QPainter>

#include <algorithm>

namespace {

constexpr int MaxFlattenDepth = 16;

double distanceSquared(QPointF a, QPointF b)
{
    const QPointF d = a - b;
    return d.x() * d.x() + d.y() * d.y();
}

} // namespace

ImageCropRenderer::ImageCropRenderer(const QImage &image, BitmapShape *bitmap, Shape *mask)
    : m_image(image), m_imageRect(0.0, 0.0, image.width(), image.height()), m_mask(mask)
{
    const float tolerance = GlobalPrefs ? GlobalPrefs->displayTolerance : 1.0f;
    // The tolerance is in pixels and compared squared. The floor of 1e-4 corresponds to 0.01 pixel
    // and keeps a zero preference from splitting every curve to the depth limit.
    m_toleranceSquared = std::max(tolerance * tolerance, 1e-4f);
    if (bitmap) {
        QImage res = image;
        BitmapShape::fixResolution(res);
        const Transform2 inverse = bitmap->worldTransform().inverted();
        // The factors apply from left to right: world to bitmap millimetres, millimetres to
        // pixels, then the origin to the image centre. At 10000 dots per metre a local x of 5
        // becomes 50, and in an image 200 pixels wide it lands at 150.
        worldToPixel = inverse.toQTransform()
                * QTransform::fromScale(res.dotsPerMeterX() / 1000.0, res.dotsPerMeterY() / 1000.0)
                * QTransform::fromTranslate(image.width() * 0.5, image.height() * 0.5);
    }
}

QImage ImageCropRenderer::render(bool crop)
{
    QImage canvas(m_image.size(), QImage::Format_ARGB32);
    if (canvas.isNull()) {
        if (DebugLogging())
            qDebug() << "Unable to create bitmap buffer";
        return QImage();
    }
    canvas.fill(qRgba(255, 255, 255, 0));
    // The masked image stands for the same physical size as its source.
    QImage res = m_image;
    BitmapShape::fixResolution(res);
    canvas.setDotsPerMeterX(res.dotsPerMeterX());
    canvas.setDotsPerMeterY(res.dotsPerMeterY());
    if (m_mask) {
        // The inner scope ends the painter before the canvas is copied or returned.
        QPainter painter(&canvas);
        painter.setRenderHint(QPainter::Antialiasing, true);
        drawMask(&painter, QList<Shape *>{m_mask});
    }
    if (!crop || !m_mask)
        return canvas;
    const Rect2 b = m_mask->boundingBox();
    const QRectF pixels = worldToPixel.mapRect(QRectF(b.x, b.y, b.width, b.height));
    // Rounding goes outwards, so a span from 10.3 to 20.6 keeps pixels 10 to 20. A mask that lies
    // wholly off the image gives a null image.
    const QRect area = pixels.toAlignedRect().intersected(canvas.rect());
    if (area.isEmpty())
        return QImage();
    return canvas.copy(area);
}

void ImageCropRenderer::collectMaskShapes(const QList<Shape *> &shapes)
{
    for (Shape *shape : shapes) {
        if (!shape)
            continue;
        if (shape->type() == Shape::Kind_Group) {
            QList<Shape *> members;
            auto *group = static_cast<GroupShape *>(shape);
            for (Shape *c = group->firstChild(); c; c = c->nextShape())
                members.append(c);
            collectMaskShapes(members);
            continue;
        }
        m_entries.append(Entry{shape, shape->worldTransform()});
    }
}

void ImageCropRenderer::flushPending()
{
    for (const QPointF &p : qAsConst(m_pending))
        m_path.lineTo(p);
    m_pending.clear();
}

void ImageCropRenderer::drawMask(QPainter *painter, const QList<Shape *> &masks)
{
    collectMaskShapes(masks);
    m_path = QPainterPath();
    // Outlines of all mask shapes share one path, so an area inside two of them is left empty: a
    // ring of two circles keeps its hole.
    m_path.setFillRule(Qt::OddEvenFill);
    for (const Entry &entry : qAsConst(m_entries)) {
        m_current = entry.world.toQTransform() * worldToPixel;
        if (!entry.shape->isClosed())
            continue;
        PathShape *outline = entry.shape->toPath();
        if (!outline)
            continue;
        int lastEnd = -1;
        const PathVertArray &verts = outline->verts;
        for (const PathPrim &prim : outline->prims) {
            if (!outline->primIsValid(prim))
                continue;
            const PathVertex &a = verts.at(prim.start);
            const PathVertex &b = verts.at(prim.end);
            // A primitive that does not start at the vertex where the last one ended opens a new
            // subpath. The queue is flushed first, or its points would join the wrong one.
            if (lastEnd < 0 || a != verts.at(lastEnd)) {
                flushPending();
                m_path.moveTo(m_current.map(QPointF(a.pos.x, a.pos.y)));
            }
            if (prim.kind == PathPrim::Cubic)
                appendCubic(a.pos, a.cp1, b.cp2, b.pos);
            else
                m_pending.append(m_current.map(QPointF(b.pos.x, b.pos.y)));
            lastEnd = prim.end;
        }
        flushPending();
    }
    painter->setPen(Qt::NoPen);
    // The texture starts at the canvas origin and the path is in pixel coordinates, so each
    // covered pixel receives the source pixel of the same position.
    painter->setBrush(QBrush(m_image));
    painter->drawPath(m_path);
    // Entries left over would be added again by the next render() and cancel themselves out under
    // the odd-even rule.
    m_entries.clear();
}

void ImageCropRenderer::appendCubic(Point2 p0, Point2 p1, Point2 p2, Point2 p3)
{
    const QPointF q0 = m_current.map(QPointF(p0.x, p0.y));
    const QPointF q1 = m_current.map(QPointF(p1.x, p1.y));
    const QPointF q2 = m_current.map(QPointF(p2.x, p2.y));
    const QPointF q3 = m_current.map(QPointF(p3.x, p3.y));
    const double minX = std::min({q0.x(), q1.x(), q2.x(), q3.x()});
    const double maxX = std::max({q0.x(), q1.x(), q2.x(), q3.x()});
    const double minY = std::min({q0.y(), q1.y(), q2.y(), q3.y()});
    const double maxY = std::max({q0.y(), q1.y(), q2.y(), q3.y()});
    // A cubic stays within the box of its four points, so one whose box misses the image can
    // become a straight line without changing a visible pixel. The second test catches boxes of
    // zero width or height, for which QRectF::intersects() gives false.
    if (QRectF(QPointF(minX, minY), QPointF(maxX, maxY)).intersects(m_imageRect)
        || (maxX >= m_imageRect.left() && minX <= m_imageRect.right()
            && maxY >= m_imageRect.top() && minY <= m_imageRect.bottom())) {
        m_pending.append(q0);
        flattenCubic(q0, q1, q2, q3, 0);
    }
    m_pending.append(q3);
}

void ImageCropRenderer::flattenCubic(QPointF p0, QPointF p1, QPointF p2, QPointF p3, int depth)
{
    const QPointF a = (p0 + p1) * 0.5, b = (p1 + p2) * 0.5, c = (p2 + p3) * 0.5;
    const QPointF d = (a + b) * 0.5, e = (b + c) * 0.5;
    const QPointF mid = (d + e) * 0.5;
    const bool far = distanceSquared(mid, (p0 + p3) * 0.5) > double(m_toleranceSquared);
    // An S-curve can pass through the middle of its chord: (0,0), (10,30), (20,-30), (30,0) has
    // its midpoint at (15,0), exactly on the chord. Forcing the first split exposes the bulge in
    // each half.
    const bool longChord = depth == 0 && distanceSquared(p0, p3) > 2.0 * double(m_toleranceSquared);
    // A non-finite point fails both tests, so a broken curve ends as a chord.
    if (!(far || longChord) || depth >= MaxFlattenDepth)
        return;
    // Only interior points are queued, and the midpoint goes between the two halves to keep them
    // in curve order; appendCubic() adds the ends.
    flattenCubic(p0, a, d, mid, depth + 1);
    m_pending.append(mid);
    flattenCubic(mid, e, c, p3, depth + 1);
}

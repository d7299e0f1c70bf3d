/*
 * Draws a list of shapes step by step into a back buffer, so a long drawing is spread over many
 * paints. setShapes counts the steps the shown paths need; each paint goes on from shapeIndex and
 * primIndex until its time slice is spent, and a timer asks for more paints until stepsDrawn
 * reaches totalSteps. Panning, zooming and changes of display options call restartDrawing, which
 * resets these counters and has the next paint wipe the buffer. The drag rectangle is kept in
 * design units and painted over the copied buffer, so changing it needs no restart.
 */
#include "PreviewWidget.h"

#include "BitmapShape.h"
#include "CubicBezier.h"
#include "CutSetting.h"
#include "PathShape.h"
#include "Prefs.h"

#include <QElapsedTimer>
#include <QMouseEvent>
#include <QPainter>
#include <QTimerEvent>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {

// A path on a layer whose first pass runs no times is not shown.
bool previewPathShown(const PathShape *path)
{
    // A path without a layer, or with a layer that lists no passes, counts as shown. Counting and
    // painting both ask this function, which keeps their steps in agreement.
    const CutSetting *layer = path->cutSetting;
    return !(layer && !layer->subLayers.isEmpty() && layer->subLayers.first().numPasses == 0);
}

// Gives a positive length to divide by: a size of 50 by 0 yields 50 for both sides, and 0 by 0
// yields 100.
float previewExtent(float v, float other)
{
    if (std::isfinite(v) && v > 0)
        return v;
    return std::isfinite(other) && other > 0 ? other : 100.0f;
}

} // namespace

PreviewWidget::PreviewWidget(QWidget *parent) : QWidget(parent)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("PreviewWidget"));
    setWindowTitle(QStringLiteral("Form"));
    resize(400, 300);
    // Ticks every 100 ms for the widget's whole life; timerEvent decides whether a paint is due.
    m_timer = startTimer(100);
    updateViewTransform();
}

PreviewWidget::~PreviewWidget() = default;

// Only marks the buffer for wiping; the next paint does it. Callers that want the change shown at
// once also call update.
void PreviewWidget::restartDrawing()
{
    stepsDrawn = 0;
    shapeIndex = 0;
    primIndex = 0;
    m_clearPending = true;
}

void PreviewWidget::clearDragRect()
{
    hasDragRect = false;
    update();
}

void PreviewWidget::setBitmapAlpha(int alpha)
{
    // drawBitmap divides this by 255 to get an opacity, so it has to stay within 0 to 255.
    bitmapAlpha = std::clamp(alpha, 0, 255);
    restartDrawing();
    update();
}

void PreviewWidget::setShowPoints(bool on)
{
    showPoints = on;
    restartDrawing();
    update();
}

// Keeps the pointer and reads the list again in later paints, so the list and its shapes must stay
// alive while set. The step total and bounds describe the list as it is now; call this again after
// changing it.
void PreviewWidget::setShapes(QList<Shape *> *list, bool fit)
{
    m_shapes = list;
    restartDrawing();
    const bool any = m_shapes && !m_shapes->isEmpty();
    shapeBounds = Rect2();
    totalSteps = 0;
    if (any) {
        bool started = false;
        Point2 last;
        for (Shape *s : qAsConst(*m_shapes)) {
            if (!s)
                continue;
            const Rect2 b = s->boundingBox();
            if (started) {
                shapeBounds.include(b);
            } else {
                // The first box replaces the default rectangle, which must not take part in the
                // union.
                shapeBounds = b;
                started = true;
            }
            if (s->type() != Shape::Kind_Path)
                continue;
            auto *path = static_cast<PathShape *>(s);
            if (!previewPathShown(path))
                continue;
            for (const PathPrim &prim : path->prims) {
                if (!path->primIsValid(prim))
                    continue;
                // A jump to a new start costs one step and a segment one more. A closed square of
                // four lines starting away from the initial point takes 1 + 4 = 5 steps.
                if (!(path->verts.at(prim.start).pos == last))
                    ++totalSteps;
                if (prim.start != prim.end) {
                    ++totalSteps;
                    last = path->verts.at(prim.end).pos;
                }
            }
        }
    }
    // The first list with shapes is fitted even if not asked for; later ones keep the user's view
    // unless fit is set. An empty list does not use up that first fit.
    if (fit || !fitted) {
        if (!any)
            shapeBounds = Rect2(0, 0, 100, 100);
        viewSize = Point2(shapeBounds.width, shapeBounds.height);
        viewCenter = shapeBounds.center();
        if (!fitted && any)
            fitted = true;
    }
    updateViewTransform();
    update();
}

// Fits the view size into the widget by the tighter side. A 400 by 300 widget showing 100 by 100
// units at zoom 1 gets min(4, 3) = 3 pixels per unit, and pixelSize becomes 1/3.
void PreviewWidget::updateViewTransform()
{
    const float vw = previewExtent(viewSize.x, viewSize.y);
    const float vh = previewExtent(viewSize.y, viewSize.x);
    const double s = std::min(width() / double(vw), height() / double(vh)) * zoom;
    const bool mirrorX = GlobalPrefs && GlobalPrefs->mirrorX;
    const bool mirrorY = GlobalPrefs && GlobalPrefs->mirrorY;
    const double sx = mirrorX ? -s : s;
    // Design y runs up, as on the canvas.
    const double sy = mirrorY ? s : -s;
    // Qt applies the factors from left to right: the view centre moves to the origin, is scaled
    // and flipped there, and then goes to the widget's middle.
    viewTransform = QTransform::fromTranslate(-viewCenter.x, -viewCenter.y) * QTransform::fromScale(sx, sy)
                    * QTransform::fromTranslate(width() / 2.0, height() / 2.0);
    inverseTransform = viewTransform.inverted();
    // Mirroring in x makes this factor negative, while a pixel's size has to be positive.
    pixelSize = float(std::fabs(inverseTransform.m11()));
}

QPointF PreviewWidget::toWidget(Point2 design) const
{
    return viewTransform.map(QPointF(design.x, design.y));
}

Point2 PreviewWidget::toDesign(const QPointF &widget) const
{
    const QPointF p = inverseTransform.map(widget);
    return Point2(float(p.x()), float(p.y()));
}

void PreviewWidget::paintEvent(QPaintEvent *)
{
    // A new QImage has undefined pixels; the restart sets the flag that gets it filled below.
    if (backBuffer.isNull() || backBuffer.size() != size()) {
        backBuffer = QImage(size(), QImage::Format_ARGB32_Premultiplied);
        restartDrawing();
    }
    const bool empty = !m_shapes || m_shapes->isEmpty();
    // A list without steps (a lone bitmap) is drawn afresh on every paint.
    if (m_clearPending || empty || totalSteps == 0) {
        backBuffer.fill(palette().color(QPalette::Window));
        // Taken anew with the wipe, so a resize or changed mirroring takes effect on a clean
        // buffer and not in the middle of a drawing.
        updateViewTransform();
        m_clearPending = false;
    }
    if (!backBuffer.isNull()) {
        QPainter painter(&backBuffer);
        painter.setRenderHint(QPainter::Antialiasing, !GlobalPrefs || GlobalPrefs->antialiasing);
        // The same starting point that setShapes counts from, so both agree on whether the first
        // segment needs a jump.
        if (stepsDrawn == 0)
            lastPoint = toWidget(Point2());
        QElapsedTimer clock;
        clock.start();
        // Without steps the loop below never runs: a lone bitmap is drawn here instead.
        if (!empty && totalSteps == 0)
            for (Shape *s : qAsConst(*m_shapes))
                if (s && s->type() == Shape::Kind_Bitmap)
                    drawBitmap(painter, static_cast<BitmapShape *>(s));
        while (!empty && shapeIndex < m_shapes->size() && stepsDrawn < totalSteps) {
            Shape *s = m_shapes->at(shapeIndex);
            if (s && s->type() == Shape::Kind_Bitmap) {
                drawBitmap(painter, static_cast<BitmapShape *>(s));
            } else if (s && s->type() == Shape::Kind_Path && previewPathShown(static_cast<PathShape *>(s))) {
                // Stopping here leaves shapeIndex and primIndex in place, so the next paint goes
                // on inside the same path.
                if (!drawPath(painter, static_cast<PathShape *>(s), clock))
                    break;
            }
            ++shapeIndex;
            primIndex = 0;
        }
        // The list is drawn to its end: points that met in design units but not in pixels
        // must not leave the drawing waiting for steps that never come.
        if (!empty && shapeIndex >= m_shapes->size())
            stepsDrawn = totalSteps;
    }
    // The buffer is shown even when half drawn. The rectangle goes on the widget alone, so moving
    // it leaves no traces in the buffer.
    QPainter widgetPainter(this);
    widgetPainter.drawImage(0, 0, backBuffer);
    if (dragEnabled && hasDragRect)
        drawDragRect(widgetPainter);
}

// Returns true when the path's end is reached, and false when the time slice or the step total
// ends the work first.
bool PreviewWidget::drawPath(QPainter &painter, PathShape *path, const QElapsedTimer &clock)
{
    QPen pen(pathColor, 1);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    const int n = path->prims.size();
    QVector<QPointF> flat;
    for (; primIndex < n; ++primIndex) {
        const PathPrim &prim = path->prims.at(primIndex);
        if (!path->primIsValid(prim))
            continue;
        const PathVertex &a = path->verts.at(prim.start);
        const PathVertex &b = path->verts.at(prim.end);
        const QPointF p0 = toWidget(a.pos);
        const QPointF p1 = toWidget(b.pos);
        if (p0 != lastPoint) {
            ++stepsDrawn;
            if (stepsDrawn >= totalSteps)
                return false;
        }
        if (prim.start != prim.end) {
            if (showPoints)
                painter.drawRect(QRectF(p0.x() - 2, p0.y() - 2, 4, 4));
            if (prim.kind == PathPrim::Cubic) {
                flat.clear();
                // The points are mapped before flattening, so the curve is split in widget pixels
                // and its fineness follows the zoom. The curve uses cp1 of its start vertex and
                // cp2 of its end vertex.
                FlattenCubicBezierF(p0, toWidget(a.cp1), toWidget(b.cp2), p1, 0.5, flat);
                painter.drawPolyline(flat.constData(), flat.size());
            } else {
                painter.drawLine(p0, p1);
            }
            ++stepsDrawn;
        }
        lastPoint = p1;
        // The clock is read after a segment is drawn, so even a very short slice makes progress.
        if (stepsDrawn >= totalSteps || clock.elapsed() > sliceMs) {
            // The return skips the loop's own increment; without this one the next paint would
            // draw and count the same segment again.
            ++primIndex;
            return false;
        }
    }
    return true;
}

void PreviewWidget::drawBitmap(QPainter &painter, BitmapShape *bitmap)
{
    if (!bitmap->sourceImage)
        return;
    const QTransform saved = painter.transform();
    // The shape's own placement comes first and the view second, as Qt composes from left to
    // right.
    painter.setTransform(drawBitmapsUntransformed ? viewTransform
                                                  : bitmap->worldTransform().toQTransform() * viewTransform);
    painter.setOpacity(bitmapAlpha / 255.0);
    // A stale preview is rebuilt only now, when it is needed, and before its pixmap is fetched.
    if (bitmap->reprocess)
        bitmap->updatePreview();
    const QPixmap pixmap = bitmap->previewPixmap(1.0);
    const QSizeF source(bitmap->sourceImage->width(), bitmap->sourceImage->height());
    // Untransformed, the view's units are the picture's pixels; otherwise its own millimetres.
    const QRectF target = drawBitmapsUntransformed
                                  ? QRectF(QPointF(0, 0), source)
                                  : QRectF(-bitmap->halfWidth, -bitmap->halfHeight, bitmap->width, bitmap->height);
    if (!pixmap.isNull())
        painter.drawPixmap(target, pixmap, QRectF(QPointF(0, 0), source));
    // Paths drawn later with this painter pass widget coordinates, so a transform left in place
    // would be applied to them a second time.
    painter.setTransform(saved);
    painter.setOpacity(1.0);
}

void PreviewWidget::drawDragRect(QPainter &painter)
{
    const QPointF a = toWidget(Point2(dragRect.x, dragRect.y));
    const QPointF b = toWidget(Point2(dragRect.right(), dragRect.top()));
    // The flip in y and any mirroring can swap the corners, so the rectangle is put in order
    // before its corners are used.
    const QRectF r = QRectF(a, b).normalized();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor(255, 0, 0, 128), 1));
    painter.drawRect(r);
    painter.setPen(QPen(QColor(0, 0, 0, 128), 1));
    // The handles are sized in widget pixels and stay 6 pixels wide at any zoom.
    for (const QPointF &c : {r.topLeft(), r.topRight(), r.bottomLeft(), r.bottomRight()})
        painter.drawRect(QRect(int(c.x()) - 3, int(c.y()) - 3, 6, 6));
}

void PreviewWidget::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != m_timer) {
        QWidget::timerEvent(event);
        return;
    }
    // The second condition keeps views without steps repainting on each tick, so a lone bitmap
    // shows changes without a call to update.
    if (stepsDrawn < totalSteps || (stepsDrawn == 0 && totalSteps == 0))
        update();
}

void PreviewWidget::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::RightButton || event->button() == Qt::MiddleButton) {
        panning = true;
        lastMousePos = event->pos();
        return;
    }
    if (event->button() != Qt::LeftButton || !dragEnabled)
        return;
    const Point2 p = toDesign(event->localPos());
    dragAnchor = p;
    if (hasDragRect) {
        // The grab distance is set in pixels and turned into design units: the diagonal of one
        // pixel times 5 is about 7 pixels, or roughly 2.4 units at 3 pixels per unit.
        const float radius = 5.0f * (toDesign(QPointF(1, 1)) - toDesign(QPointF(0, 0))).length();
        const float left = dragRect.x, right = dragRect.right();
        const float bottom = dragRect.y, top = dragRect.top();
        // The order puts diagonal corners at i and 3 - i. Grabbing the top left (0) therefore
        // anchors the drag at the bottom right (3), and the rectangle is resized from there.
        const Point2 corners[4] = {{left, top}, {right, top}, {left, bottom}, {right, bottom}};
        for (int i = 0; i < 4; ++i) {
            if ((corners[i] - p).length() < radius) {
                dragAnchor = corners[3 - i];
                break;
            }
        }
    }
    dragPoint = p;
    dragging = true;
    // The old rectangle goes at the press and returns with the first move, so a click without a
    // move removes it.
    hasDragRect = false;
    update();
}

void PreviewWidget::mouseMoveEvent(QMouseEvent *event)
{
    if (panning) {
        updateViewTransform();
        Point2 delta(float(event->pos().x() - lastMousePos.x()), float(event->pos().y() - lastMousePos.y()));
        if (GlobalPrefs)
            delta = GlobalPrefs->applyMirror(delta);
        // The centre moves against the drag, and y has the other sign because design y runs up.
        // Unmirrored at 3 pixels per unit, 30 pixels to the right shift the centre 10 units left.
        viewCenter.x -= delta.x * pixelSize;
        viewCenter.y += delta.y * pixelSize;
        updateViewTransform();
        lastMousePos = event->pos();
        restartDrawing();
        update();
        return;
    }
    if (!dragging || !dragEnabled)
        return;
    dragPoint = toDesign(event->localPos());
    // The anchor can be any corner, so the minimum and the absolute differences keep x and y at
    // the low corner and the size from going negative.
    dragRect = Rect2(std::min(dragAnchor.x, dragPoint.x), std::min(dragAnchor.y, dragPoint.y),
                     std::fabs(dragPoint.x - dragAnchor.x), std::fabs(dragPoint.y - dragAnchor.y));
    hasDragRect = true;
    update();
}

void PreviewWidget::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::RightButton || event->button() == Qt::MiddleButton) {
        panning = false;
        return;
    }
    if (event->button() != Qt::LeftButton || !dragEnabled)
        return;
    dragging = false;
    // Also sent after a click without a move, with hasDragRect false, so a listener has to check
    // that flag.
    emit dragRectChanged();
    update();
}

void PreviewWidget::mouseDoubleClickEvent(QMouseEvent *event)
{
    // The base class treats a double click as a press, so the left button still starts a drag
    // here.
    if (event->button() != Qt::RightButton && event->button() != Qt::MiddleButton) {
        QWidget::mouseDoubleClickEvent(event);
        return;
    }
    // Slightly below 1 leaves a margin around a fitted drawing: a limiting side of 300 pixels is
    // filled to 276.
    zoom = 0.92f;
    viewCenter = shapeBounds.center();
    updateViewTransform();
    restartDrawing();
    update();
}

void PreviewWidget::wheelEvent(QWheelEvent *event)
{
    const QPoint angle = event->angleDelta();
    const int delta = angle.y() != 0 ? angle.y() : angle.x();
    // Small deltas from fine wheels and touchpads add up here: 25 and 25 make 50, which gives one
    // step and leaves 10. Division and remainder both keep the sign, so turning back works alike.
    wheelRemainder += (GlobalPrefs && GlobalPrefs->invertMouseZoom) ? -delta : delta;
    const int steps = wheelRemainder / 40;
    wheelRemainder %= 40;
    if (steps == 0)
        return;
    // A usual notch of 120 is three steps and gives 1.1764705 or 0.85. These are reciprocals, so a
    // notch in and a notch out cancel.
    const double factor = steps > 0 ? std::pow(1.1764705, steps / 3.0) : std::pow(0.85, -steps / 3.0);
    const Point2 c = toDesign(event->position());
    // While the zoom stays within its limits, this keeps the point under the cursor in place: with
    // factor 2, a cursor at 10 and a centre at 0 give a new centre of 5. The cursor's point has to
    // be read before the transform is updated.
    viewCenter = c - (c - viewCenter) / float(factor);
    zoom = std::clamp(float(zoom * factor), minZoom, maxZoom);
    restartDrawing();
    updateViewTransform();
    update();
}

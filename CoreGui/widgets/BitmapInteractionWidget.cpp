#include "BitmapInteractionWidget.h"

#include "Prefs.h"

#include <QDebug>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <exception>
#include <new>

namespace {

constexpr float bitmapViewInitialZoom = 0.92f;

float bitmapViewNonZero(double v)
{
    return v != 0.0 ? float(v) : 1.0f;
}

} // namespace

BitmapInteractionWidget::BitmapInteractionWidget(QWidget *parent) : QWidget(parent)
{
    // The view signals carry Point2, also through queued connections and signal spies.
    qRegisterMetaType<Point2>("Point2");
    setObjectName(QStringLiteral("BitmapInteractionWidget"));
    resize(400, 300);
    setWindowTitle(QString());
    imageTransform = QTransform::fromScale(1, -1);
    imageTransformInverse = imageTransform.inverted();
    updateTransform();
}

BitmapInteractionWidget::~BitmapInteractionWidget() = default;

void BitmapInteractionWidget::setImage(const QImage &picture)
{
    setPixmap(picture);
    if (viewAreaSet)
        return;
    const float w = float(picture.width()), h = float(picture.height());
    viewRect = QRectF(0, -h, w, h);
    fitSize = QSizeF(w, h);
    centre = Point2(float(viewRect.center().x()), float(viewRect.center().y()));
    zoomLevel = bitmapViewInitialZoom;
    updateTransform();
}

void BitmapInteractionWidget::setPixmap(const QImage &picture)
{
    // Dropped first, so that the buffers they share are written in place, not copied.
    pixmap = QPixmap();
    halfPixmap = QPixmap();
    if (setGreyPixmap(picture))
        return;
    QImage copy = picture.copy();
    if (invertPixels && !copy.isNull())
        copy.invertPixels();
    pixmap = QPixmap::fromImage(copy);
    if (pixelSnap && !pixmap.isNull())
        halfPixmap = pixmap.scaled(pixmap.width() / 2, pixmap.height() / 2, Qt::IgnoreAspectRatio,
                                   Qt::SmoothTransformation);
}

bool BitmapInteractionWidget::setGreyPixmap(const QImage &picture)
{
    const QImage::Format f = picture.format();
    const bool lsb = f == QImage::Format_MonoLSB;
    const bool mono = lsb || f == QImage::Format_Mono;
    if (!(mono || f == QImage::Format_Grayscale8) || picture.isNull())
        return false;
    const int w = picture.width(), h = picture.height();
    if (m_fullBuffer.size() != picture.size())
        m_fullBuffer = QImage(w, h, QImage::Format_RGB32);
    if (m_fullBuffer.isNull())
        return false;
    uchar grey[256];
    for (int i = 0; i < 256; ++i)
        grey[i] = uchar(invertPixels ? 255 - i : i);
    uchar bitGrey[2] = {grey[0], grey[255]};
    for (int k = 0; mono && k < 2 && k < picture.colorCount(); ++k)
        bitGrey[k] = grey[qGray(picture.color(k))];
    for (int y = 0; y < h; ++y) {
        const uchar *in = picture.constScanLine(y);
        auto *out = reinterpret_cast<QRgb *>(m_fullBuffer.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const uint v = mono ? bitGrey[(in[x >> 3] >> (lsb ? (x & 7) : 7 - (x & 7))) & 1] : grey[in[x]];
            out[x] = 0xFF000000u | (v * 0x010101u);
        }
    }
    pixmap = QPixmap::fromImage(m_fullBuffer);
    if (!pixelSnap || w < 2 || h < 2)
        return true;
    // The half-size copy averages each square of four pixels.
    const int hw = w / 2, hh = h / 2;
    if (m_halfBuffer.size() != QSize(hw, hh))
        m_halfBuffer = QImage(hw, hh, QImage::Format_RGB32);
    if (m_halfBuffer.isNull())
        return true;
    for (int y = 0; y < hh; ++y) {
        const auto *a = reinterpret_cast<const QRgb *>(m_fullBuffer.constScanLine(2 * y));
        const auto *b = reinterpret_cast<const QRgb *>(m_fullBuffer.constScanLine(2 * y + 1));
        auto *out = reinterpret_cast<QRgb *>(m_halfBuffer.scanLine(y));
        for (int x = 0; x < hw; ++x) {
            const uint v = ((a[2 * x] & 0xFF) + (a[2 * x + 1] & 0xFF) + (b[2 * x] & 0xFF) + (b[2 * x + 1] & 0xFF) + 2) / 4;
            out[x] = 0xFF000000u | (v * 0x010101u);
        }
    }
    halfPixmap = QPixmap::fromImage(m_halfBuffer);
    return true;
}

void BitmapInteractionWidget::setViewArea(float w, float h, bool reset)
{
    const float oldX = float(viewRect.x()), oldY = float(viewRect.y());
    const float oldW = bitmapViewNonZero(viewRect.width()), oldH = bitmapViewNonZero(viewRect.height());
    viewArea = QSizeF(w, h);
    fitSize = QSizeF(w, h);
    viewAreaSet = true;
    viewRect = QRectF(0, -h, w, h);
    if (reset) {
        zoomLevel = bitmapViewInitialZoom;
        centre = Point2(w / 2, -h / 2);
        updateTransform();
        return;
    }
    centre.x = (centre.x - oldX) / oldW * w;
    centre.y = h * (centre.y - oldY) / oldH - h;
    updateTransform();
    update();
}

void BitmapInteractionWidget::setImageTransform(const QTransform &t)
{
    imageTransform = t;
    imageTransformInverse = t.inverted();
    update();
}

void BitmapInteractionWidget::zoom(float factor)
{
    if ((factor < 1.0f && zoomLevel == minZoom) || (factor > 1.0f && zoomLevel == maxZoom))
        return;
    zoomLevel = std::clamp(factor * zoomLevel, minZoom, maxZoom);
    updateTransform();
    update();
    emit viewScaleChanged(zoomLevel);
}

void BitmapInteractionWidget::updateTransform()
{
    const float w = float(width()), h = float(height());
    viewScale = std::min(w / bitmapViewNonZero(fitSize.width()) * zoomLevel, h / bitmapViewNonZero(fitSize.height()) * zoomLevel);
    if (pixelSnap && !pixmap.isNull() && pixmap.width() > 0) {
        const float areaW = viewAreaSet ? float(viewArea.width()) : float(pixmap.width());
        const float o = viewScale * areaW / float(pixmap.width());
        // Near 1:1 one picture pixel falls on one widget pixel.
        if (std::fabs(o - 1.0f) < 0.08f) {
            viewScale /= o;
            zoomLevel /= o;
        }
    }
    viewToScreen = QTransform::fromTranslate(-centre.x, -centre.y)
            * QTransform::fromScale(viewScale * xSign, viewScale * ySign)
            * QTransform::fromTranslate(w / 2, h / 2);
    screenToView = viewToScreen.inverted();
    unitsPerPixel = float(std::fabs(screenToView.m11()));
}

Point2 BitmapInteractionWidget::relativeCentre() const
{
    return Point2(float((centre.x - viewRect.x()) / bitmapViewNonZero(viewRect.width())),
                  float((centre.y - viewRect.y()) / bitmapViewNonZero(viewRect.height())));
}

void BitmapInteractionWidget::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton || event->button() == Qt::MiddleButton) {
        dragging = true;
        lastMousePos = event->localPos();
    }
}

void BitmapInteractionWidget::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton || event->button() == Qt::MiddleButton)
        dragging = false;
}

void BitmapInteractionWidget::mouseMoveEvent(QMouseEvent *event)
{
    if (!dragging || !panZoomEnabled)
        return;
    updateTransform();
    const QPointF d = (event->localPos() - lastMousePos) * unitsPerPixel;
    centre.x -= float(d.x()) * xSign;
    centre.y -= float(d.y()) * ySign;
    centre.x = std::clamp(centre.x, float(viewRect.left()), float(viewRect.right()));
    centre.y = std::clamp(centre.y, float(viewRect.top()), float(viewRect.bottom()));
    updateTransform();
    lastMousePos = event->localPos();
    update();
    emit viewCenterChanged(relativeCentre());
}

void BitmapInteractionWidget::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() == Qt::MiddleButton && panZoomEnabled) {
        zoomLevel = bitmapViewInitialZoom;
        centre = Point2(float(viewRect.center().x()), float(viewRect.center().y()));
        updateTransform();
        update();
        emit viewCenterAndScaleChanged(relativeCentre(), zoomLevel);
    } else if (event->button() == Qt::LeftButton) {
        QPointF pt = screenToView.map(event->localPos());
        emit imageDoubleClicked(pt);
    }
}

void BitmapInteractionWidget::wheelEvent(QWheelEvent *event)
{
    if (!panZoomEnabled)
        return;
    int delta = event->angleDelta().y();
    if (GlobalPrefs && GlobalPrefs->invertMouseZoom)
        delta = -delta;
    wheelRemainder += delta;
    const int steps = wheelRemainder / 40;
    wheelRemainder %= 40;
    if (steps == 0)
        return;
    const float factor = steps > 0 ? std::pow(1.1764705f, float(steps) / 3.0f)
                                   : std::pow(0.85f, float(-steps) / 3.0f);
    if ((factor < 1.0f && zoomLevel == minZoom) || (factor > 1.0f && zoomLevel == maxZoom))
        return;
    const QPointF p = screenToView.map(event->position());
    centre.x = float(p.x() - (p.x() - centre.x) / factor);
    centre.y = float(p.y() - (p.y() - centre.y) / factor);
    zoomLevel = std::clamp(factor * zoomLevel, minZoom, maxZoom);
    updateTransform();
    update();
    emit viewCenterAndScaleChanged(relativeCentre(), zoomLevel);
}

void BitmapInteractionWidget::paintEvent(QPaintEvent *)
{
    try {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing, !GlobalPrefs || GlobalPrefs->antialiasing);
        paintPicture(painter);
        paintMarks(painter);
    } catch (const std::bad_alloc &e) {
        const char *what = e.what();
        qWarning().noquote() << (what && *what ? QString::fromLocal8Bit(what) : QStringLiteral("Unknown exception"))
                                        + QStringLiteral(": ran out of memory allocating output data");
    } catch (...) {
        qWarning() << "something non-memory related died";
    }
}

void BitmapInteractionWidget::paintPicture(QPainter &painter)
{
    if (pixmap.isNull())
        return;
    painter.save();
    painter.setTransform(imageTransform * viewToScreen);
    const QRectF full(0, 0, pixmap.width(), pixmap.height());
    if (pixelSnap && viewScale < 0.75f && !halfPixmap.isNull()) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
        painter.drawPixmap(full, halfPixmap, QRectF(halfPixmap.rect()));
    } else {
        painter.setRenderHint(QPainter::SmoothPixmapTransform, pixelSnap && viewScale < 0.99f);
        painter.drawPixmap(full, pixmap, full);
    }
    painter.restore();
}

void BitmapInteractionWidget::paintMarks(QPainter &painter)
{
    if (marks.isEmpty())
        return;
    // Marks count y upwards; the picture's own frame counts it down.
    const QTransform toScreen = QTransform::fromScale(1, -1) * imageTransform * viewToScreen;
    QVector<QPointF> screen;
    screen.reserve(marks.size());
    for (const QPointF &m : qAsConst(marks))
        screen.append(toScreen.map(m));
    if (showMarkPolygon && screen.size() >= 2) {
        QPolygonF outline(screen);
        outline.append(screen.first());
        painter.setPen(QColor(255, 0, 0, 64));
        painter.drawPolyline(outline);
    }
    painter.setPen(QColor(255, 0, 0, 255));
    for (const QPointF &p : qAsConst(screen)) {
        painter.drawLine(p - QPointF(10, 0), p + QPointF(10, 0));
        painter.drawLine(p - QPointF(0, 10), p + QPointF(0, 10));
    }
}

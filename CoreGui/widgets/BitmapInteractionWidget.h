#pragma once

#include "Point2.h"

#include <QPixmap>
#include <QPointF>
#include <QTransform>
#include <QVector>
#include <QWidget>

#include <QMetaType>

class QImage;

// A zoomable, pannable view of one picture with optional marked points over it: the wheel
// zooms about the pointer, a left or middle drag pans, a middle double-click resets the view
// and a left double-click reports the point under the pointer.
class BitmapInteractionWidget : public QWidget
{
    Q_OBJECT

public:
    explicit BitmapInteractionWidget(QWidget *parent = nullptr);
    ~BitmapInteractionWidget() override;

    // A new picture; unless a view area was set, the view fits it anew. No repaint.
    void setImage(const QImage &picture);
    // Replaces the picture and keeps the view.
    void setPixmap(const QImage &picture);
    // The area in view units the centre may move in; reset fits the view to it, otherwise the
    // centre keeps its place relative to the area.
    void setViewArea(float w, float h, bool reset);
    // Picture pixels to view units (by default a flip of y).
    void setImageTransform(const QTransform &t);
    void zoom(float factor);
    void updateTransform();
    bool hasImage() const { return !pixmap.isNull(); }

    const QTransform &imageTransformValue() const { return imageTransform; }
    const QTransform &viewToScreenValue() const { return viewToScreen; }
    const QTransform &screenToViewValue() const { return screenToView; }

    QVector<QPointF> marks;             // picture pixels, y counted upwards
    float minZoom = 1.0f;
    float maxZoom = 20.0f;
    QRectF viewRect;                    // view units; x, y is the corner of smallest values
    QSizeF fitSize{1.0, 1.0};
    Point2 centre{0.0f, 0.0f};
    float zoomLevel = 0.92f;
    float unitsPerPixel = 1.0f;
    float viewScale = 1.0f;             // widget pixels per view unit
    QSizeF viewArea{1.0, 1.0};
    float xSign = 1.0f;
    float ySign = -1.0f;
    int wheelRemainder = 0;
    bool panZoomEnabled = true;
    bool dragging = false;
    bool viewAreaSet = false;
    bool pixelSnap = false;
    bool showMarkPolygon = false;
    bool invertPixels = false;
    QPointF lastMousePos;

signals:
    void imageDoubleClicked(QPointF &pt);
    void viewCenterChanged(Point2 newCenter);
    void viewScaleChanged(float newScale);
    void viewCenterAndScaleChanged(Point2 newCenter, float newScale);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    // The centre as a fraction of viewRect, as the signals carry it.
    Point2 relativeCentre() const;
    void paintPicture(QPainter &painter);
    void paintMarks(QPainter &painter);
    // One-bit and grey pictures (the burn previews) go through buffers kept from one picture
    // to the next: a fresh 48 MB pixmap a slider step costs more in page faults than in work.
    bool setGreyPixmap(const QImage &picture);

    QTransform imageTransform;
    QTransform imageTransformInverse;
    QTransform viewToScreen;
    QTransform screenToView;
    QPixmap pixmap;
    QPixmap halfPixmap;
    QImage m_fullBuffer;
    QImage m_halfBuffer;
};

Q_DECLARE_METATYPE(Point2)

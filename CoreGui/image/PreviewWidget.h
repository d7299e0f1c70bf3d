#pragma once

#include "Point2.h"
#include "Rect2.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QPoint>
#include <QPointF>
#include <QTransform>
#include <QWidget>

class BitmapShape;
class PathShape;
class QElapsedTimer;
class QPainter;
class Shape;

// A zoomable, pannable view of bitmaps and paths with a rectangle the left button drags. Paths
// are drawn progressively into a back buffer, a slice of at most sliceMs a paint, resumed by a
// 100 ms timer, so thousands of segments never block the window.
class PreviewWidget : public QWidget
{
    Q_OBJECT

public:
    explicit PreviewWidget(QWidget *parent = nullptr);
    ~PreviewWidget() override;

    // The list and its shapes stay the caller's and must outlive their showing.
    void setShapes(QList<Shape *> *list, bool fit);
    void restartDrawing();
    void clearDragRect();
    void setBitmapAlpha(int alpha);
    void setShowPoints(bool on);
    void updateViewTransform();

    QPointF toWidget(Point2 design) const;
    Point2 toDesign(const QPointF &widget) const;

    static constexpr float minZoom = 0.001f;
    static constexpr float maxZoom = 5000.0f;

    // Settings of the owner; changing bitmapAlpha or showPoints goes through the setters.
    QColor pathColor = QColor(0, 0, 0);
    int bitmapAlpha = 255;
    bool showPoints = false;
    bool drawBitmapsUntransformed = false;
    bool dragEnabled = false;
    int sliceMs = 100;

    // The view.
    Rect2 shapeBounds;
    Point2 viewSize{100.0f, 100.0f};
    Point2 viewCenter{50.0f, 50.0f};
    float zoom = 0.92f;
    QTransform viewTransform;
    QTransform inverseTransform;
    float pixelSize = 1.0f;
    bool fitted = false;

    // The progressive drawing.
    int totalSteps = 0;
    int stepsDrawn = 0;
    int shapeIndex = 0;
    int primIndex = 0;
    QPointF lastPoint;
    QImage backBuffer;

    // The rectangle, in design units.
    bool hasDragRect = false;
    Rect2 dragRect;
    Point2 dragAnchor;
    Point2 dragPoint;
    bool dragging = false;
    bool panning = false;
    QPoint lastMousePos;
    int wheelRemainder = 0;

signals:
    void dragRectChanged();

protected:
    void paintEvent(QPaintEvent *event) override;
    void timerEvent(QTimerEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    void drawBitmap(QPainter &painter, BitmapShape *bitmap);
    // False when the slice ran out; the place to resume is kept.
    bool drawPath(QPainter &painter, PathShape *path, const QElapsedTimer &clock);
    void drawDragRect(QPainter &painter);

    QList<Shape *> *m_shapes = nullptr;
    bool m_clearPending = true;
    int m_timer = 0;
};

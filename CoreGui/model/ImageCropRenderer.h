#pragma once

#include "Point2.h"
#include "Transform2.h"

#include <QImage>
#include <QList>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QTransform>
#include <QVector>

class BitmapShape;
class QPainter;
class Shape;

// Paints a bitmap's image through the outline of its mask shapes onto a transparent canvas of
// the image's pixel size: pixels inside the (even-odd) mask area keep the image, the rest stays
// transparent white.
class ImageCropRenderer
{
public:
    ImageCropRenderer(const QImage &image, BitmapShape *bitmap, Shape *mask);

    // The masked image; with crop it is cut to the mask's extent in pixels. Null when the
    // canvas cannot be made.
    QImage render(bool crop);

    // One entry per leaf shape; groups are walked into at any depth.
    void collectMaskShapes(const QList<Shape *> &shapes);
    void drawMask(QPainter *painter, const QList<Shape *> &masks);
    // Appends the curve flattened in pixel space, or only its end point when its box lies
    // outside the image.
    void appendCubic(Point2 p0, Point2 p1, Point2 p2, Point2 p3);

    // World mm to image pixels.
    QTransform worldToPixel;

private:
    struct Entry
    {
        Shape *shape = nullptr;
        Transform2 world;
    };

    void flattenCubic(QPointF p0, QPointF p1, QPointF p2, QPointF p3, int depth);
    void flushPending();

    QImage m_image;
    QRectF m_imageRect;
    float m_toleranceSquared = 1.0f;
    Shape *m_mask = nullptr;
    QTransform m_current;
    QVector<Entry> m_entries;
    QVector<QPointF> m_pending;
    QPainterPath m_path;
};

#pragma once

#include "Point2.h"
#include "Rect2.h"

#include <QImage>
#include <QTransform>
#include <QVector>

class BitmapShape;
class QPainter;
class Shape;

// Renders a set of shapes into an image for job previews and file thumbnails: white
// background, outlines in their layer colours, the shapes fitted and centred, y up unless the
// device mirrors its axes. Owns only its image.
class ThumbnailRenderer
{
public:
    ThumbnailRenderer();
    ~ThumbnailRenderer();

    void setSize(int width, int height);
    // An empty list keeps the bounds of the list before.
    void setShapes(const QVector<Shape *> &shapes);
    // With drawBitmaps clear, bitmaps are drawn as their frames.
    void render(bool antialias, bool drawBitmaps);
    void scaleTo(int width, int height);
    // Replaces the image by its Stucki dither at threshold 128: one bit a pixel, least
    // significant bit first, a set bit light.
    void ditherToMono();
    // Turns the image into an 8-bit indexed image with a table of its colours (four bits a
    // channel, opaque) in the order met; answers the number of colours. With a background
    // index (-1: none) near-white takes that index and the table is padded with near-white up
    // to it; colours beyond the indices below it share the nearest entry.
    int countColors(int backgroundIndex);
    // The same quantisation onto a given table: a colour it lacks takes index 0.
    void toIndexed(const QVector<QRgb> &table, int backgroundIndex);

    const QImage &image() const { return picture; }
    // World millimetres to image pixels, as the last render set it.
    const QTransform &imageTransform() const { return transform; }

    // The near-white of the quantised palette that stands for the background.
    static constexpr QRgb NearWhite = 0xFFF0F0F0;

private:
    void paintShape(QPainter &painter, Shape *shape);
    void drawOutline(QPainter &painter, Shape *shape);
    void drawBitmap(QPainter &painter, BitmapShape *bitmap);
    // The image as opaque quantised colours, rows top first.
    QVector<QRgb> quantisedPixels() const;
    void replaceByIndexed(const QVector<int> &indices, const QVector<QRgb> &table);

    QVector<Shape *> shapes;   // not owned
    int width = 0;
    int height = 0;
    QImage picture;
    Rect2 bounds;
    bool haveBounds = false;
    Point2 centre;
    float margin = 0.99f;
    bool drawBitmaps = false;
    QTransform transform;
};

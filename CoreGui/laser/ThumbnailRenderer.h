#pragma once

#include "Rect2.h"

#include <QImage>
#include <QVector>

class Shape;

// Renders a set of shapes into an image for job previews and file thumbnails: white
// background, the shapes fitted and centred, y up.
class ThumbnailRenderer
{
public:
    ThumbnailRenderer();
    ~ThumbnailRenderer();

    void setSize(int width, int height);
    void setShapes(const QVector<Shape *> &shapes);
    // mode true draws the outlines thicker, for small images that are looked at from afar.
    void render(bool antialias, bool mode);
    void scaleTo(int width, int height);
    // Replaces the image by its Stucki dither at threshold 128: one bit a pixel, least
    // significant bit first, a set bit light.
    void ditherToMono();

    const QImage &image() const { return picture; }

private:
    QImage picture;
    QVector<Shape *> shapes;
    Rect2 bounds;
    bool haveBounds = false;
    float margin = 0.99f;
};

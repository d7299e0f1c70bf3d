#pragma once

#include "Point2.h"
#include "Rect2.h"

#include <QVector>

class BitmapShape;
class PathShape;
class Shape;
class Transform2;

// Warped copies of shapes: the source rectangle mapped bilinearly onto the quad of four
// corners. Outlines are mapped vertex by vertex; bitmaps become their warped outline or, when
// resampling, a new image filled by four workers.
class ShapeWarper
{
public:
    // A destination image above this many pixels, or above 16 times the source's pixels (a
    // sliver of a quad across a large box), is not made.
    static constexpr qint64 MaxDestPixels = 64 * 1024 * 1024;
    static qint64 destPixelLimit(int sourceWidth, int sourceHeight);

    // Rebuilds results from sources; a source rectangle without width or height (a single
    // straight line selected) gives none.
    void warpAll(bool resample);
    // A new warped shape owned by the caller, or null.
    Shape *warpShape(Shape *s);
    Shape *warpBitmap(BitmapShape *b);
    // The bilinear map of a world point (extrapolated outside the rectangle).
    Point2 warpPoint(Point2 p) const;

    Rect2 sourceRect;
    Point2 corner00, corner01, corner10, corner11;
    QVector<Shape *> sources;
    QVector<Shape *> results;
    bool resampleBitmaps = false;

private:
    Shape *warpOutline(PathShape *outline, Shape *source, const Transform2 &world);
};

#pragma once

#include "Point2.h"
#include "Rect2.h"

#include <QVector>

#include <array>

class BitmapShape;
class PathShape;
class Shape;
class Transform2;

// Deformed copies of shapes: the source rectangle mapped through a bicubic Bezier patch of
// 4 x 4 control points. Outlines are cut into short cubics first so the curved map can be
// followed; bitmaps become their deformed outline or a new image resampled over a 33 x 33
// lattice by four workers.
class ShapeDeformer
{
public:
    // Rebuilds results from sources; a source rectangle without width or height gives none.
    void deformAll(bool resample);
    Shape *deformShape(Shape *s);
    // The patch map of normalised coordinates (u along x, v along y).
    Point2 patchPoint(Point2 uv) const;
    // A new path in world coordinates (identity transform) whose pieces are no longer than
    // maxLength: long lines and cubics become several cubics.
    PathShape *subdividePath(PathShape *path, const Transform2 &world, float maxLength);
    Shape *deformBitmap(BitmapShape *b);

    // P(i, j) at index i * 4 + j; i follows x, j follows y.
    Point2 &controlPoint(int i, int j) { return controlPoints[size_t(i * 4 + j)]; }

    Rect2 sourceRect;
    std::array<Point2, 16> controlPoints;
    QVector<Shape *> sources;
    QVector<Shape *> results;
    bool resampleBitmaps = false;

    // Nanoseconds spent subdividing and mapping in the last deformAll.
    static qint64 buildTime;
    static qint64 deformTime;

private:
    Point2 mapWorld(Point2 p) const;
    Shape *deformOutline(PathShape *outline, Shape *source, const Transform2 &world);
};

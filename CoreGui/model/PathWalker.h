#pragma once

#include "Point2.h"

#include <QtGlobal>

class PathShape;
class Shape;

// A cursor that walks the outline of a shape by distance and tells the point and direction
// where it stands. It borrows the path, which must not change while it is walked.
class PathWalker
{
public:
    PathWalker() = default;

    void start(Shape *shape);
    Point2 point() const;
    void tangent(Point2 &pointOut, Point2 &directionOut) const;
    // True lengths in the shape's own transformed coordinates, curves sampled; false when the
    // walker ran off the end (unless wrap is set). Both advances keep newSubpath: set when the
    // step went onto a piece that starts away from where the last one ended, cleared otherwise.
    bool advance(float distance, bool allowNegative = false);
    // Chord lengths in the path's own coordinates; false when the step passed the end.
    bool advanceBy(float distance, bool allowNegative = false);
    bool skipToNextPrim();
    void endPointAndTangent(Point2 &pointOut, Point2 &directionOut) const;

    PathShape *path = nullptr;
    float lineOffset = 0.0f;
    float t = 0.0f;
    qint32 primIndex = 0;
    bool newSubpath = true;
    bool wrap = false;

private:
    int primCount() const;
    bool isLine(int prim) const;
    // Positions of the primitive's four points, mapped when asked; a missing vertex reads as
    // the origin so that damaged paths stay walkable.
    void points(int prim, bool mapped, Point2 out[4]) const;
    bool startsElsewhere(int prevPrim, int nextPrim) const;
    // Parameter step at which the cubic's chords stay within 0.001 of the curve.
    static float flatStep(const Point2 p[4]);
    static double walkCubic(const Point2 p[4], float &param, double distance);
};

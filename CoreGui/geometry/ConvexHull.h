#pragma once

#include "PathVertex.h"
#include "Point2.h"
#include "Transform2.h"

#include <QVector>

class Shape;

// The order the hull sorts its points by: descending x, then descending y; negative when a
// comes first, 0 for equal points.
int comparePointsDescending(const Point2 *a, const Point2 *b);

// The convex hull of collected points, as a closed polygon: the rubber-band outline and the
// framing around a selection use it.
class ConvexHull
{
public:
    ConvexHull();

    // Appends the stored position of every vertex.
    void addPoints(const QVector<PathVertex> &vertices);
    // The shape's outline in world coordinates, curves flattened within tolerance.
    void addShape(Shape *shape, float tolerance);
    // Every vertex of a path, of each member of a group, of each instance of an array.
    void collectShape(Shape *shape);
    // Fills hull from points: it starts and ends at the point of largest x (and of largest y
    // among those) and leaves out collinear points.
    void compute();

    // Applied to every hull point after the hull is found.
    Transform2 transform;
    QVector<Point2> hull;
    QVector<Point2> points;
};

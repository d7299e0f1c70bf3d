/*
 * Gathers vertex positions from shapes and builds their convex hull with a monotone chain: sort
 * the points, walk one side out to the smallest x, then walk the other side back. Points
 * accumulate over the add and collect calls until compute runs, which reorders them in place but
 * rebuilds the hull from scratch.
 */
#include "ConvexHull.h"

#include "DebugLog.h"
#include "ArrayShape.h"
#include "GroupShape.h"
#include "PathShape.h"

#include <QDebug>

#include <cstdlib>
#include <memory>

ConvexHull::ConvexHull() = default;

int comparePointsDescending(const Point2 *a, const Point2 *b)
{
    // Only ordered answers decide, so a NaN coordinate compares equal and the next one
    // decides; the answers stay consistent both ways, as qsort needs.
    if (a->x < b->x)
        return 1;
    if (b->x < a->x)
        return -1;
    if (a->y < b->y)
        return 1;
    if (b->y < a->y)
        return -1;
    return 0;
}

void ConvexHull::addPoints(const QVector<PathVertex> &vertices)
{
    points.reserve(points.size() + vertices.size());
    for (const PathVertex &v : vertices)
        points.append(v.pos);
}

void ConvexHull::addShape(Shape *shape, float tolerance)
{
    if (!shape)
        return;
    // The flattened shape is a temporary owned here; it can go once collectShape has copied its
    // positions.
    std::unique_ptr<Shape> path(shape->convertToPath(tolerance));
    if (path)
        collectShape(path.get());
}

void ConvexHull::collectShape(Shape *shape)
{
    if (!shape)
        return;
    switch (shape->type()) {
    case Shape::Kind_Path: {
        const auto *path = static_cast<PathShape *>(shape);
        points.reserve(points.size() + path->verts.size());
        for (const PathVertex &v : path->verts)
            points.append(v.pos);
        break;
    }
    case Shape::Kind_Group:
        for (Shape *c = static_cast<GroupShape *>(shape)->firstChild(); c; c = c->nextShape())
            collectShape(c);
        break;
    case Shape::Kind_VirtualArray: {
        const QVector<Shape *> instances = static_cast<ArrayShape *>(shape)->instances();
        for (Shape *instance : instances)
            collectShape(instance);
        // The instances are owned by this call, so they are deleted once their points have been
        // copied.
        qDeleteAll(instances);
        break;
    }
    default:
        if (DebugLogging())
            qDebug() << "Convex hull found a non-group / non-path shape";
        break;
    }
}

namespace {

int comparePointsDescendingVoid(const void *a, const void *b)
{
    return comparePointsDescending(static_cast<const Point2 *>(a), static_cast<const Point2 *>(b));
}

// Positive when c lies left of the line from a to b.
float isLeft(Point2 a, Point2 b, Point2 c)
{
    return (b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y);
}

} // namespace

// Sorted descending, index 0 has the largest x and minmax ends the column sharing it; maxmin to
// maxmax is the column of smallest x. For the unit square the order is (1,1), (1,0), (0,1), (0,0),
// and the hull becomes (1,1), (0,1), (0,0), (1,0), (1,1).
void ConvexHull::compute()
{
    hull.clear();
    const int n = points.size();
    if (n == 0)
        return;
    std::qsort(points.data(), size_t(n), sizeof(Point2), comparePointsDescendingVoid);
    const QVector<Point2> &p = points;
    const int minmin = 0;
    int minmax = 0;
    while (minmax + 1 < n && p.at(minmax + 1).x == p.at(0).x)
        ++minmax;
    // All points share one x. Points (2,5) and (2,1) give there and back, three entries; a single
    // point gives itself twice.
    if (minmax == n - 1) {
        hull.append(p.at(0));
        if (p.at(minmax).y != p.at(0).y)
            hull.append(p.at(minmax));
        hull.append(p.at(0));
    } else {
        const int maxmax = n - 1;
        int maxmin = n - 1;
        while (maxmin > 0 && p.at(maxmin - 1).x == p.at(n - 1).x)
            --maxmin;
        hull.append(p.at(minmin));
        for (int i = minmax + 1; i <= maxmin; ++i) {
            // Points on or left of the line between the chain's ends cannot lie on this side of
            // the hull.
            if (i < maxmin && isLeft(p.at(minmin), p.at(maxmin), p.at(i)) >= 0)
                continue;
            // Drops the last point while it makes no left turn towards the new one, which also
            // removes collinear points.
            while (hull.size() >= 2
                   && isLeft(hull.at(hull.size() - 2), hull.last(), p.at(i)) <= 0)
                hull.removeLast();
            hull.append(p.at(i));
        }
        if (maxmax != maxmin)
            hull.append(p.at(maxmax));
        // Marks where the first chain ends, so the way back cannot remove its points.
        const int bottom = hull.size();
        for (int i = maxmin - 1; i >= minmax; --i) {
            if (i > minmax && isLeft(p.at(maxmax), p.at(minmax), p.at(i)) >= 0)
                continue;
            while (hull.size() > bottom
                   && isLeft(hull.at(hull.size() - 2), hull.last(), p.at(i)) <= 0)
                hull.removeLast();
            hull.append(p.at(i));
        }
        // If only one point has the largest x, the loop above already ended on it and the hull is
        // closed.
        if (minmax != minmin)
            hull.append(p.at(minmin));
    }
    for (Point2 &q : hull)
        q = transform.map(q);
}

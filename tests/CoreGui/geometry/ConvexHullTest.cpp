/*
 * Checks the hull of point sets and of shapes, and the comparison that orders points by descending
 * x, then y. Points are gathered first with addPoints or addShape, and compute then fills hull.
 * The hull is a closed ring: it starts at the point of largest x, then largest y, runs
 * counterclockwise with y pointing up, and repeats its first point at the end.
 */
#include "ConvexHull.h"
#include "GeometryFixtures.h"
#include "GroupShape.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>
#include <memory>

namespace {

QVector<PathVertex> vertices(std::initializer_list<Point2> points)
{
    QVector<PathVertex> out;
    for (Point2 p : points)
        out.append(PathVertex(p));
    return out;
}

TEST(ConvexHull, PointsSortByDescendingXThenY)
{
    QVector<Point2> points = {{3, 1}, {5, 0}, {3, 4}};
    // qsort takes a plain function pointer, which a lambda without captures converts to.
    std::qsort(points.data(), size_t(points.size()), sizeof(Point2), [](const void *a, const void *b) {
        return comparePointsDescending(static_cast<const Point2 *>(a), static_cast<const Point2 *>(b));
    });
    EXPECT_EQ(points, (QVector<Point2>{{5, 0}, {3, 4}, {3, 1}}));

    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        const char *name;
        Point2 a, b;
        int expected;   // of (a, b); (b, a) gives its negation
    };
    // NaN is neither larger nor smaller, so it counts as a tie: with x values NaN and 3, the y
    // values 4 and 1 decide and give -1.
    const Case cases[] = {
        {"larger x first", {5, 0}, {3, 9}, -1},
        {"equal x: larger y first", {3, 4}, {3, 1}, -1},
        {"equal points", {2, 2}, {2, 2}, 0},
        {"NaN x falls through to y", {nan, 4}, {3, 1}, -1},
        {"NaN x and equal y are equal", {nan, 1}, {3, 1}, 0},
        {"NaN y after equal x is equal", {3, nan}, {3, 1}, 0},
        {"NaN y after a larger x still orders by x", {5, nan}, {3, 1}, -1},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(comparePointsDescending(&c.a, &c.b), c.expected) << c.name;
        EXPECT_EQ(comparePointsDescending(&c.b, &c.a), -c.expected) << c.name << ", swapped";
    }
}

TEST(ConvexHull, HullOfPointSets)
{
    struct Case
    {
        const char *name;
        QVector<PathVertex> input;
        QVector<Point2> hull;
    };
    // A point on an edge, such as (1, 0) between (0, 0) and (2, 0), is no corner. Collinear points
    // therefore leave two ends and the closing repeat.
    const Case cases[] = {
        {"square and its centre: the corners, from the one of largest x and y",
         vertices({{0, 0}, {1, 0}, {0.5f, 0.5f}, {1, 1}, {0, 1}}),
         {{1, 1}, {0, 1}, {0, 0}, {1, 0}, {1, 1}}},
        {"three collinear points: the two ends", vertices({{1, 1}, {0, 0}, {2, 2}}),
         {{2, 2}, {0, 0}, {2, 2}}},
        {"one x for all: highest, lowest, highest", vertices({{3, 1}, {3, 5}, {3, 2}}),
         {{3, 5}, {3, 1}, {3, 5}}},
        {"a single point twice", vertices({{4, 7}}), {{4, 7}, {4, 7}}},
        {"a point on an edge is left out", vertices({{0, 0}, {2, 0}, {1, 0}, {2, 2}, {0, 2}}),
         {{2, 2}, {0, 2}, {0, 0}, {2, 0}, {2, 2}}},
        {"nothing", {}, {}},
    };
    for (const Case &c : cases) {
        ConvexHull h;
        h.addPoints(c.input);
        h.compute();
        EXPECT_EQ(h.hull, c.hull) << c.name;
    }
}

TEST(ConvexHull, TransformMapsTheHullAndShapesGiveTheirWorldVertices)
{
    TestLayer layer(0);
    GroupShape group;
    PathShape *a = newSquare(0, 0, 1);
    PathShape *b = newSquare(5, 0, 1);
    a->cutSetting = b->cutSetting = &layer.setting;
    group.addChild(a, false);
    group.addChild(b, false);
    ConvexHull h;
    h.transform = Transform2(2, 0, 0, 2, 10, 0);  // doubled, moved right by 10
    h.addShape(&group, 0.05f);
    h.compute();
    // Together the squares cover x 0 to 6 and y 0 to 1, which maps to x 10 to 22 and y 0 to 2.
    EXPECT_EQ(h.hull, (QVector<Point2>{{22, 2}, {10, 2}, {10, 0}, {22, 0}, {22, 2}}));
    // compute keeps the points and may run again
    h.addPoints(vertices({{0, 9}}));
    // (0, 9) maps to (10, 18), so (10, 2) now lies on the left edge and drops out. The unchanged
    // (22, 2) shows that the transform is not applied twice to the earlier points.
    h.compute();
    EXPECT_EQ(h.hull, (QVector<Point2>{{22, 2}, {10, 18}, {10, 0}, {22, 0}, {22, 2}}));
}

} // namespace

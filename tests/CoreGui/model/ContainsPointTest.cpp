// Whether a world point lies inside a shape's outline: the crossing count with its boundary
// and vertex rules.
#include "EllipseShape.h"
#include "GroupShape.h"
#include "PathFixtures.h"

#include <gtest/gtest.h>

namespace {

TEST(ContainsPoint, SquareInteriorBoundaryAndOutside)
{
    auto square = makeSquare();   // (0, 0) to (10, 10)
    struct Row {
        const char *what;
        Point2 p;
        bool inside;
    };
    const Row rows[] = {{"centre", {5, 5}, true},
                        {"left edge", {0, 5}, true},
                        {"right edge", {10, 3}, true},
                        {"horizontal top edge", {4, 10}, true},
                        {"bottom edge", {4, 0}, true},
                        {"corner", {10, 10}, true},
                        {"left of it", {-0.5f, 5}, false},
                        {"right of it", {10.5f, 5}, false},
                        {"above", {5, 10.5f}, false},
                        {"level with the top, outside", {12, 10}, false}};
    for (const Row &row : rows)
        EXPECT_EQ(square->containsPoint(row.p), row.inside) << row.what;
}

TEST(ContainsPoint, AVertexLevelWithThePointIsCountedOnce)
{
    // A triangle whose left vertex (0, 5) lies level with points to its right and left.
    auto triangle = makePath({{0, 5}, {10, 0}, {10, 10}}, {line(0, 1), line(1, 2), line(2, 0)});
    EXPECT_TRUE(triangle->containsPoint(Point2(5, 5)));
    EXPECT_FALSE(triangle->containsPoint(Point2(-1, 5)));
    // The apex of a diamond, level with a point left of the shape: counted once or twice, never
    // as a single crossing.
    auto diamond = makePath({{5, 0}, {10, 5}, {5, 10}, {0, 5}},
                            {line(0, 1), line(1, 2), line(2, 3), line(3, 0)});
    EXPECT_TRUE(diamond->containsPoint(Point2(5, 5)));
    EXPECT_FALSE(diamond->containsPoint(Point2(1, 9)));
}

TEST(ContainsPoint, CurvesAreFlattened)
{
    EllipseShape circle(10, 10);
    EXPECT_TRUE(circle.containsPoint(Point2(0, 0)));
    EXPECT_TRUE(circle.containsPoint(Point2(6.9f, 6.9f)));
    EXPECT_FALSE(circle.containsPoint(Point2(7.3f, 7.3f)));   // inside the box, outside the arc
}

TEST(ContainsPoint, FollowsTheTransformsOfTheShapeAndItsGroups)
{
    GroupShape group;
    auto *square = makeSquare().release();
    square->translate(Point2(100, 0));
    group.addChild(square, true);
    group.translate(Point2(0, 50));
    EXPECT_TRUE(square->containsPoint(Point2(105, 55)));
    EXPECT_FALSE(square->containsPoint(Point2(5, 5)));
    EXPECT_FALSE(group.containsPoint(Point2(105, 55)));   // a group has no outline of its own
}

} // namespace

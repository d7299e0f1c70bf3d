#include "PathWalker.h"
#include "PolylineFixtures.h"

#include "CubicBezier.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// The derivative of the test curve of the retracted-handle case.
Point2 CubicBezierTangentProbe(float t)
{
    return CubicBezierTangent({0, 0}, {5, 5}, {10, 0}, {10, 0}, t);
}

} // namespace

TEST(PathWalker, AdvanceAlongLinesAndEnds)
{
    std::unique_ptr<PathShape> path(makePolyline({{0, 0}, {10, 0}, {10, 10}}));
    PathWalker w;
    w.start(path.get());
    EXPECT_TRUE(w.newSubpath);
    EXPECT_TRUE(w.advance(4.0f));
    EXPECT_EQ(w.point(), Point2(4.0f, 0.0f));
    EXPECT_FLOAT_EQ(w.t, 0.4f);

    // Exactly to the end of a line: the start of the next primitive.
    EXPECT_TRUE(w.advance(6.0f));
    EXPECT_EQ(w.primIndex, 1);
    EXPECT_EQ(w.t, 0.0f);
    Point2 p, dir;
    w.tangent(p, dir);
    EXPECT_EQ(p, Point2(10.0f, 0.0f));
    EXPECT_EQ(dir, Point2(0.0f, 10.0f));

    // Past the end without wrap: false, back at the start.
    EXPECT_FALSE(w.advance(15.0f));
    EXPECT_EQ(w.primIndex, 0);
    EXPECT_EQ(w.t, 0.0f);
}

TEST(PathWalker, WrapRunsOnAroundTheStart)
{
    std::unique_ptr<PathShape> path(makeSquare(0, 0, 10));
    PathWalker w;
    w.start(path.get());
    w.wrap = true;
    EXPECT_TRUE(w.advance(43.0f));
    EXPECT_EQ(w.primIndex, 0);
    EXPECT_NEAR(w.point().x, 3.0f, 1e-5f);
}

TEST(PathWalker, NegativeAndZeroDistances)
{
    std::unique_ptr<PathShape> path(makePolyline({{0, 0}, {0, 0}, {0, 0}, {5, 0}}));
    PathWalker w;
    w.start(path.get());
    EXPECT_FALSE(w.advance(-1.0f));
    EXPECT_TRUE(w.advance(-1.0f, true));
    EXPECT_EQ(w.primIndex, 0);
    // Zero distance passes over the zero-length primitives.
    EXPECT_TRUE(w.advance(0.0f));
    EXPECT_EQ(w.primIndex, 2);

    std::unique_ptr<PathShape> empty(makePolyline({{1, 1}, {1, 1}, {1, 1}}));
    w.start(empty.get());
    EXPECT_FALSE(w.advance(0.0f));
    EXPECT_EQ(w.primIndex, 0);
    // Walking round a path without length ends, even with wrap.
    w.wrap = true;
    EXPECT_FALSE(w.advance(1.0f));
}

namespace {

// Two sub-paths whose ends lie apart, then a third that starts where the second ends.
std::unique_ptr<PathShape> gappedPath()
{
    auto path = std::make_unique<PathShape>();
    QVector<PathVertex> &v = path->verts.edit();
    v << PathVertex({0, 0}) << PathVertex({10, 0}) << PathVertex({20, 0}) << PathVertex({30, 0})
      << PathVertex({30, 0}) << PathVertex({40, 0});
    path->prims.edit() << PathPrim{PathPrim::Line, 0, 1} << PathPrim{PathPrim::Line, 2, 3}
                       << PathPrim{PathPrim::Line, 4, 5};
    return path;
}

} // namespace

// The contour start as the galvo wobble reads it: a circle at a contour's start begins with a
// jump, every other with a mark. advance kept the flag of the start for ever, so a wobbled line
// was marked as circles with jumps between them.
TEST(PathWalker, AdvanceReportsGapsAsAdvanceByDoes)
{
    std::unique_ptr<PathShape> path = gappedPath();
    PathWalker w;
    w.start(path.get());
    EXPECT_TRUE(w.advance(5.0f));
    EXPECT_FALSE(w.newSubpath);
    EXPECT_TRUE(w.advance(10.0f));
    EXPECT_TRUE(w.newSubpath);
    EXPECT_EQ(w.point(), Point2(25.0f, 0.0f));
    EXPECT_TRUE(w.advance(1.0f));
    EXPECT_FALSE(w.newSubpath) << "on within the contour";
    // Onto a piece whose start coincides with the previous end: no gap.
    EXPECT_TRUE(w.advance(9.0f));
    EXPECT_FALSE(w.newSubpath);
    EXPECT_EQ(w.primIndex, 2);
    // A closed outline walked round with wrap stays one contour.
    std::unique_ptr<PathShape> square(makeSquare(0, 0, 10));
    w.start(square.get());
    w.wrap = true;
    EXPECT_TRUE(w.advance(43.0f));
    EXPECT_FALSE(w.newSubpath);
}

TEST(PathWalker, AdvanceByMeasuresChordsAndReportsGaps)
{
    std::unique_ptr<PathShape> own = gappedPath();
    PathShape *path = own.get();
    PathWalker w;
    w.start(path);
    EXPECT_TRUE(w.advanceBy(5.0f));
    EXPECT_FALSE(w.newSubpath);
    EXPECT_TRUE(w.advanceBy(10.0f));
    EXPECT_TRUE(w.newSubpath);
    EXPECT_EQ(w.primIndex, 1);
    EXPECT_EQ(w.point(), Point2(25.0f, 0.0f));
    // Onto a piece whose start coincides with the previous end: no gap.
    EXPECT_TRUE(w.advanceBy(10.0f));
    EXPECT_FALSE(w.newSubpath);
    EXPECT_EQ(w.primIndex, 2);
    // Past the end: false although it walked on into the first primitive.
    EXPECT_FALSE(w.advanceBy(12.0f));
    EXPECT_EQ(w.primIndex, 0);
    EXPECT_NEAR(w.point().x, 7.0f, 1e-5f);
}

TEST(PathWalker, TransformScalesAdvanceButNotAdvanceBy)
{
    std::unique_ptr<PathShape> path(makePolyline({{0, 0}, {100, 0}}));
    path->transform = Transform2(2, 0, 0, 2, 0, 0);
    PathWalker a;
    a.start(path.get());
    a.advance(10.0f);
    EXPECT_NEAR(a.t, 0.05f, 1e-6f);
    EXPECT_NEAR(a.point().x, 10.0f, 1e-4f);
    PathWalker b;
    b.start(path.get());
    b.advanceBy(10.0f);
    EXPECT_NEAR(b.t, 0.1f, 1e-6f);
    EXPECT_NEAR(b.point().x, 20.0f, 1e-4f);
}

TEST(PathWalker, CubicsAreWalkedByLength)
{
    // A straight cubic with evenly spaced handles: parameter and length agree.
    std::unique_ptr<PathShape> path(makeCubic({0, 0}, {10, 0}, {20, 0}, {30, 0}));
    PathWalker w;
    w.start(path.get());
    EXPECT_TRUE(w.advance(15.0f));
    EXPECT_NEAR(w.point().x, 15.0f, 0.05f);
    EXPECT_FALSE(w.advance(20.0f));

    // A quarter arc of radius 10 is about 15.708 long.
    std::unique_ptr<PathShape> arc(
        makeCubic({10, 0}, {10, 5.5228f}, {5.5228f, 10}, {0, 10}));
    w.start(arc.get());
    EXPECT_TRUE(w.advance(15.6f));
    EXPECT_FALSE(w.advance(0.2f));
}

TEST(PathWalker, TangentNearRetractedEndHandle)
{
    // The end handle sits on the end point.
    std::unique_ptr<PathShape> path(makeCubic({0, 0}, {5, 5}, {10, 0}, {10, 0}));
    PathWalker w;
    w.start(path.get());
    w.t = 0.99f;
    Point2 p, dir;
    w.tangent(p, dir);
    const Point2 at98 = CubicBezierTangentProbe(0.98f);
    EXPECT_NEAR(dir.x, at98.x, 1e-4f);
    EXPECT_NEAR(dir.y, at98.y, 1e-4f);

    Point2 end, endDir;
    w.endPointAndTangent(end, endDir);
    EXPECT_EQ(end, Point2(10.0f, 0.0f));
    EXPECT_NEAR(endDir.x, at98.x, 1e-4f);
}

TEST(PathWalker, SkipToNextPrimAndEmptyPath)
{
    std::unique_ptr<PathShape> path(makePolyline({{0, 0}, {1, 0}, {2, 0}}));
    PathWalker w;
    w.start(path.get());
    EXPECT_TRUE(w.skipToNextPrim());
    EXPECT_EQ(w.primIndex, 1);
    EXPECT_FALSE(w.skipToNextPrim());
    EXPECT_EQ(w.primIndex, 0);

    PathShape empty;
    w.start(&empty);
    EXPECT_FALSE(w.advance(1.0f));
    EXPECT_FALSE(w.advanceBy(1.0f));
    EXPECT_EQ(w.point(), Point2());
}

TEST(PathWalker, DamagedPathsComeToAnEnd)
{
    const float inf = std::numeric_limits<float>::infinity();
    struct Row
    {
        const char *name;
        Point2 a, b, c;
    } rows[] = {
        {"not a number", {0, 0}, {std::nanf(""), 0}, {1, 1}},
        {"infinite", {0, 0}, {inf, 0}, {1, 1}},
        // Steps too small for floats this far out: a lap covers nothing.
        {"far out", {1e30f, 0}, {1e30f, 1e-30f}, {1e30f, 0}},
        {"longer than a float can step along", {0, 0}, {1e30f, 0}, {0, 1}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        std::unique_ptr<PathShape> path(makePolyline({row.a, row.b, row.c}, true));
        PathWalker w;
        w.start(path.get());
        int steps = 0;
        while (w.advance(0.37f) && steps < 100000)
            ++steps;
        EXPECT_LT(steps, 100000);
        w.start(path.get());
        steps = 0;
        while (w.advanceBy(0.37f) && steps < 100000)
            ++steps;
        EXPECT_LT(steps, 100000);
    }
    // A cubic that is a single point.
    std::unique_ptr<PathShape> dot(makeCubic({2, 2}, {2, 2}, {2, 2}, {2, 2}));
    PathWalker w;
    w.start(dot.get());
    EXPECT_FALSE(w.advance(1.0f));
}

TEST(PathWalker, LongStepsRoundShortPathsLandWhereWholeLapsWould)
{
    // A 4 mm square walked 1,000,003 mm with wrap ends 3 mm into its first side.
    std::unique_ptr<PathShape> square(makeSquare(0, 0, 1));
    PathWalker w;
    w.start(square.get());
    w.wrap = true;
    EXPECT_TRUE(w.advance(1000003.0f));
    EXPECT_EQ(w.primIndex, 3);
    EXPECT_NEAR(w.t, 0.0f, 1e-3f);
    PathWalker c;
    c.start(square.get());
    EXPECT_FALSE(c.advanceBy(1000002.5f));
    EXPECT_EQ(c.primIndex, 2);
    EXPECT_NEAR(c.t, 0.5f, 1e-3f);
}

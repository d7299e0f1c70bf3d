#include "CylinderWarp.h"
#include "PlanFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Galvo field 300 (source at x = 150), diameter 50, mirror distance 100, curved along X.
CylinderWarp centredWarp(bool convex, QVector<Shape *> &shapes)
{
    CylinderWarp warp(true, 0, 50.0f, convex, 100.0f, 300.0f);
    warp.centreOnShapes(shapes);
    return warp;
}

} // namespace

TEST(CylinderWarp, ConstructionFields)
{
    CylinderWarp warp(true, 0, 50.0f, true, 100.0f, 300.0f);
    EXPECT_NEAR(warp.circumference, 157.0796f, 1e-3f);
    EXPECT_FLOAT_EQ(warp.radius, 25.0f);
    EXPECT_EQ(warp.source, Point2(150.0f, 125.0f));
    EXPECT_EQ(warp.sourceStart, warp.source);
    EXPECT_FALSE(warp.outOfSpan);

    CylinderWarp flatbed(false, 1, 50.0f, true, 100.0f, 0.0f);
    EXPECT_EQ(flatbed.source, Point2(0.0f, 125.0f));
}

TEST(CylinderWarp, MapsKnownPointsConvexAndConcave)
{
    OwnedShapes shapes;
    shapes.add(makeSquare(140.0f, 140.0f, 20.0f));   // centred on (150, 150)
    struct Row
    {
        bool convex;
        float expectedX;
    } rows[] = {{true, 159.547f}, {false, 159.931f}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.convex ? "convex" : "concave");
        CylinderWarp warp = centredWarp(row.convex, shapes.list);
        EXPECT_EQ(warp.centre, Point2(150.0f, 150.0f));
        const Point2 m = warp.mapPoint(Point2(160.0f, 150.0f));
        EXPECT_NEAR(m.x, row.expectedX, 2e-3f);
        EXPECT_NEAR(m.y, 150.0f, 1e-3f);
        // The centre line lies on the reference line and stays where it is.
        const Point2 c = warp.mapPoint(Point2(150.0f, 150.0f));
        EXPECT_NEAR(c.x, 150.0f, 1e-4f);
        EXPECT_NEAR(c.y, 150.0f, 1e-4f);
    }
}

TEST(CylinderWarp, SpanOfNarrowAndWideDesigns)
{
    OwnedShapes narrow;
    narrow.add(makeSquare(140.0f, 140.0f, 20.0f));
    CylinderWarp warp(true, 0, 50.0f, true, 100.0f, 300.0f);
    float from = -1.0f;
    float to = -1.0f;
    EXPECT_TRUE(warp.prepareShapes(narrow.list, from, to));
    EXPECT_EQ(from, -1.0f);
    EXPECT_LT(warp.spanFrom, 140.0f);
    EXPECT_GT(warp.spanTo, 160.0f);
    // Symmetric around a design centred under the source.
    EXPECT_NEAR(warp.extentBefore, warp.extentAfter, 1e-3f);

    OwnedShapes wide;
    wide.add(makeSquare(0.0f, 140.0f, 300.0f));
    EXPECT_FALSE(warp.prepareShapes(wide.list, from, to));
    EXPECT_TRUE(warp.outOfSpan);
    EXPECT_EQ(from, warp.spanFrom);
    EXPECT_EQ(to, warp.spanTo);
    EXPECT_LT(from, 150.0f);
    EXPECT_GT(to, 150.0f);

    const Rect2 valid = warp.validRect(300.0f, 200.0f);
    EXPECT_FLOAT_EQ(valid.x, from);
    EXPECT_FLOAT_EQ(valid.right(), to);
    EXPECT_FLOAT_EQ(valid.height, 200.0f);

    QVector<Shape *> none;
    EXPECT_TRUE(warp.prepareShapes(none, from, to));
}

TEST(CylinderWarp, AxisYSwapsCoordinates)
{
    OwnedShapes shapes;
    shapes.add(makeSquare(140.0f, 140.0f, 20.0f));
    CylinderWarp warp(true, 1, 50.0f, true, 100.0f, 300.0f);
    warp.centreOnShapes(shapes.list);
    const Point2 m = warp.mapPoint(Point2(150.0f, 160.0f));
    EXPECT_NEAR(m.y, 159.547f, 2e-3f);
    EXPECT_NEAR(m.x, 150.0f, 1e-3f);
    const Rect2 valid = warp.validRect(300.0f, 200.0f);
    EXPECT_FLOAT_EQ(valid.width, 300.0f);
    EXPECT_FLOAT_EQ(valid.y, warp.spanFrom);
}

TEST(CylinderWarp, WarpShapeSubdividesByCosineSteps)
{
    OwnedShapes shapes;
    PathShape *line = shapes.add(makePolyline({{140.0f, 150.0f}, {160.0f, 150.0f}}));
    CylinderWarp warp = centredWarp(true, shapes.list);
    warp.warpShape(*line);
    ASSERT_GT(line->prims.size(), 15);
    ASSERT_LT(line->prims.size(), 25);
    float previous = 140.0f;
    for (const PathPrim &p : line->prims) {
        EXPECT_EQ(p.kind, PathPrim::Line);
        const float a = line->verts.at(p.start).pos.x;
        const float b = line->verts.at(p.end).pos.x;
        EXPECT_FLOAT_EQ(a, previous);
        const float step = b - a;
        EXPECT_GT(step, 0.0f);
        EXPECT_LE(step, 1.0f + 1e-5f);
        EXPECT_GE(step, 0.01f - 1e-6f);
        previous = b;
    }
    EXPECT_FLOAT_EQ(previous, 160.0f);
    // Steps shrink away from the centre line.
    const PathPrim first = line->prims.at(0);
    const PathPrim last = line->prims.at(line->prims.size() - 2);
    const float nearCentre = line->verts.at(last.end).pos.x - line->verts.at(last.start).pos.x;
    const float nearEdge = line->verts.at(first.end).pos.x - line->verts.at(first.start).pos.x;
    EXPECT_LT(nearEdge, nearCentre + 1e-4f);
}

TEST(CylinderWarp, ShortAndCrossSegmentsStayWhole)
{
    OwnedShapes shapes;
    PathShape *line = shapes.add(makePolyline({{150.0f, 140.0f}, {150.2f, 160.0f}}));
    CylinderWarp warp = centredWarp(true, shapes.list);
    warp.warpShape(*line);
    EXPECT_EQ(line->prims.size(), 1);
}

TEST(CylinderWarp, BuildWarpsPathsInPlace)
{
    OwnedShapes shapes;
    PathShape *square = shapes.add(makeSquare(140.0f, 140.0f, 20.0f));
    CylinderWarp warp(true, 0, 50.0f, true, 100.0f, 300.0f);
    warp.build(shapes.list);
    const Rect2 b = square->boundingBox();
    EXPECT_NEAR(b.right(), 159.547f, 3e-3f);
    EXPECT_NEAR(b.x, 140.453f, 3e-3f);
    EXPECT_TRUE(square->isClosedLoop());
}

TEST(CylinderWarp, NoDiameterLeavesPointsAlone)
{
    OwnedShapes shapes;
    PathShape *line = shapes.add(makePolyline({{140.0f, 150.0f}, {160.0f, 150.0f}}));
    CylinderWarp warp(true, 0, 0.0f, true, 100.0f, 300.0f);
    warp.build(shapes.list);
    EXPECT_EQ(line->prims.size(), 1);
    const Point2 p = warp.mapPoint(Point2(160.0f, 150.0f));
    EXPECT_TRUE(std::isfinite(p.x));
    EXPECT_EQ(p, Point2(160.0f, 150.0f));
}

TEST(CylinderWarp, DamagedAndFarSegmentsStayBounded)
{
    const float inf = std::numeric_limits<float>::infinity();
    struct Row
    {
        const char *name;
        Point2 a, b;
        int maxPrims;
    } rows[] = {
        {"infinite end", {0, 0}, {inf, 0}, 1},
        {"longer than 10 m", {-20000, 0}, {20000, 0}, 1},
        {"far from the origin", {1e9f, 0}, {1e9f + 5000.0f, 0}, 1000000},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        OwnedShapes shapes;
        PathShape *line = shapes.add(makePolyline({row.a, row.b}));
        CylinderWarp warp(true, 0, 50.0f, true, 100.0f, 300.0f);
        warp.build(shapes.list);
        EXPECT_LE(line->prims.size(), row.maxPrims);
        EXPECT_GE(line->prims.size(), 1);
    }
}

TEST(CylinderWarp, PathsPastTheBudgetAreRefusedWhole)
{
    OwnedShapes shapes;
    PathShape *line = shapes.add(makePolyline({{0.0f, 150.0f}, {8000.0f, 150.0f}}));
    CylinderWarp warp(true, 0, 50.0f, true, 100.0f, 300.0f);
    warp.maxPoints = 100;
    EXPECT_FALSE(warp.build(shapes.list));
    EXPECT_FALSE(warp.refusal.isEmpty());
    // Left as it was, not cut short part way along.
    ASSERT_EQ(line->prims.size(), 1);
    EXPECT_EQ(line->verts.at(0).pos, Point2(0.0f, 150.0f));
    EXPECT_EQ(line->verts.at(1).pos, Point2(8000.0f, 150.0f));

    warp.maxPoints = 1000000;
    EXPECT_TRUE(warp.build(shapes.list));
    EXPECT_TRUE(warp.refusal.isEmpty());
    EXPECT_GT(line->prims.size(), 1);
}

// The shape of a fuzzer finding: vertices that are no number make the design's centre none, and
// every step then fell to the smallest, a million points for one 8 m segment.
TEST(CylinderWarp, DesignWithoutACentreIsLeftAlone)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    OwnedShapes shapes;
    PathShape *path = shapes.add(
        makePolyline({{nan, 167.6f}, {0.0f, 0.0f}, {8192.0f, 0.0f}, {0.0f, nan}, {167.6f, 0.0f}}));
    const int before = path->prims.size();
    CylinderWarp warp(true, 0, 50.0f, false, 100.0f, 300.0f);
    EXPECT_TRUE(warp.build(shapes.list));
    EXPECT_EQ(path->prims.size(), before);
    EXPECT_EQ(path->verts.at(2).pos, Point2(8192.0f, 0.0f));
}

// Only the quarter turns either side of the centre line can be reached: a segment is cut into
// steps there and runs straight beyond. A 50 mm cylinder (157.08 mm round) centred at 150
// reaches from 110.73 to 189.27.
TEST(CylinderWarp, StepsStayWithinTheQuarterTurnsOfTheCentre)
{
    OwnedShapes shapes;
    PathShape *line = shapes.add(makePolyline({{100.0f, 150.0f}, {200.0f, 150.0f}}));
    CylinderWarp warp = centredWarp(true, shapes.list);
    ASSERT_FLOAT_EQ(warp.centre.x, 150.0f);
    warp.warpShape(*line);
    const float reach = 157.07964f / 4.0f;
    ASSERT_GE(line->verts.size(), 4);
    EXPECT_FLOAT_EQ(line->verts.at(0).pos.x, 100.0f);
    EXPECT_NEAR(line->verts.at(1).pos.x, 150.0f - reach, 1e-3f);
    EXPECT_NEAR(line->verts.at(line->verts.size() - 2).pos.x, 150.0f + reach, 1e-3f);
    EXPECT_FLOAT_EQ(line->verts.at(line->verts.size() - 1).pos.x, 200.0f);
    for (int i = 1; i + 1 < line->verts.size(); ++i)
        EXPECT_LE(std::fabs(line->verts.at(i).pos.x - 150.0f), reach + 1e-3f) << i;
    // Near the centre the steps are still about 1 mm.
    EXPECT_GT(line->prims.size(), 40);
}

// The fuzzer finding fuzz_plan_stages-slow-7f4a2266: a vertex at -3.4e38 puts the design's
// centre 1.7e38 away, where every step's angle overflowed to the smallest step, and the 8 m
// segment beside the origin became 819,200 points (6.9 s). That segment lies nowhere near a
// turn of the cylinder the beam can reach: it stays one line.
TEST(CylinderWarp, ASegmentFarBeyondTheReachableTurnsStaysOneLine)
{
    OwnedShapes shapes;
    PathShape *path = shapes.add(makePolyline({{-3.3762608e38f, -2.2276509e38f}, {1.6254881e-38f, 4.3368087e-19f},
                                               {8192.2451f, 0.0f}}));
    CylinderWarp warp(true, 0, 50.0f, false, 100.0f, 300.0f);
    EXPECT_TRUE(warp.build(shapes.list));
    EXPECT_EQ(path->prims.size(), 2);
}

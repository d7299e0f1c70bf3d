#include "ParamTestSupport.h"

#include "shape/CalcUtil.h"
#include "shape/RectF2ds.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using P = CalcUtil::Point;
using R = CalcUtil::Rect;

void expectPoints(const std::vector<P> &actual, const std::vector<P> &expected, const std::string &name)
{
    ASSERT_EQ(actual.size(), expected.size()) << name;
    for (std::size_t i = 0; i < actual.size(); ++i) {
        EXPECT_NEAR(actual[i].x, expected[i].x, 1e-9) << name << " point " << i;
        EXPECT_NEAR(actual[i].y, expected[i].y, 1e-9) << name << " point " << i;
    }
}

void expectRect(const R &r, double x, double y, double w, double h, const std::string &name)
{
    EXPECT_EQ(r.x, x) << name;
    EXPECT_EQ(r.y, y) << name;
    EXPECT_EQ(r.width, w) << name;
    EXPECT_EQ(r.height, h) << name;
}

TEST(CalcUtilMeasures, AnglesSlopesAndDistances)
{
    struct ValueCase
    {
        const char *name;
        double actual;
        double expected;
    };
    const ValueCase cases[] = {
        {"right angle from 3, 4, 5", CalcUtil::calcAngleBySide(3, 4, 5), 90},
        {"degenerate 1, 1, 2", CalcUtil::calcAngleBySide(1, 1, 2), 0},
        {"degenerate a too long", CalcUtil::calcAngleBySide(5, 1, 1), 0},
        {"equilateral", CalcUtil::calcAngleBySide(2, 2, 2), 60},
        {"angle to (0, -1)", CalcUtil::lineAngleX({0, 0}, {0, -1}), 270},
        {"angle to (-1, 0)", CalcUtil::lineAngleX({1, 1}, {0, 1}), 180},
        {"angle to (1, 1)", CalcUtil::lineAngleX({0, 0}, {1, 1}), 45},
        {"slope of equal x", CalcUtil::lineSlope({2, 0}, {2, 5}), 1.7976931348623157e308},
        {"slope within 1e-8", CalcUtil::lineSlope({2, 0}, {2 + 5e-9, 5}), 1.7976931348623157e308},
        {"slope", CalcUtil::lineSlope({0, 1}, {2, 5}), 2},
        {"right angle at p2", CalcUtil::radianOf3Point({1, 0}, {0, 0}, {0, 1}), 1.5707963267948966},
        {"straight angle at p2", CalcUtil::radianOf3Point({-1, 0}, {0, 0}, {1, 0}), 3.141592653589793},
        {"clockwise side is unsigned too", CalcUtil::radianOf3Point({0, 1}, {0, 0}, {1, 0}), 1.5707963267948966},
        {"distance", CalcUtil::distance(P{0, 0}, P{3, 4}), 5},
        {"integer distance beyond 32 bits",
         CalcUtil::distance(CalcUtil::IntPoint{2147483647, 0}, CalcUtil::IntPoint{-2147483647 - 1, 0}), 4294967295.0},
        {"Chebyshev distance", CalcUtil::distanceSmooth({0, 0}, {-3, 2}), 3},
        {"detour through a point on the segment", CalcUtil::distancePtToSegSmooth({0, 0}, {4, 0}, {1, 0}), 0},
        {"detour through (2, 1.5)", CalcUtil::distancePtToSegSmooth({0, 0}, {4, 0}, {2, 1.5}), 1},
    };
    for (const ValueCase &c : cases)
        EXPECT_NEAR(c.actual, c.expected, 1e-9) << c.name;
    const P mid = CalcUtil::getMidPoint({1, 2}, {3, -6});
    EXPECT_EQ(mid.x, 2);
    EXPECT_EQ(mid.y, -2);
}

TEST(CalcUtilMeasures, OrientationAndSide)
{
    struct TurnCase
    {
        const char *name;
        P p1, p2, p3;
        int orientation;
        int side;
    };
    const TurnCase cases[] = {
        {"counter-clockwise", {0, 0}, {1, 0}, {0, 1}, -1, 1},
        {"clockwise", {0, 0}, {0, 1}, {1, 0}, 1, -1},
        {"collinear", {0, 0}, {1, 1}, {3, 3}, 0, 0},
        {"within 1e-6", {0, 0}, {1, 0}, {2, 4e-7}, 0, 0},
    };
    for (const TurnCase &c : cases) {
        EXPECT_EQ(CalcUtil::orientation3P(c.p1, c.p2, c.p3), c.orientation) << c.name;
        EXPECT_EQ(static_cast<int>(CalcUtil::pointAtLineLeftRight(c.p1, c.p2, c.p3)), c.side) << c.name;
    }
    const P clamped = CalcUtil::normalPnt({7, -1}, 10, 4);
    EXPECT_EQ(clamped.x, 5);
    EXPECT_EQ(clamped.y, -1);
    const P low = CalcUtil::normalPnt({-7, -3}, 10, 4);
    EXPECT_EQ(low.x, -5);
    EXPECT_EQ(low.y, -2);
}

TEST(CalcUtilMeasures, CircleThroughThreePoints)
{
    P centre{5, 5};
    double radius = 9;
    EXPECT_FALSE(CalcUtil::getCircleFrom3P({0, 0}, {1, 1}, {2, 2}, centre, radius));
    EXPECT_EQ(centre.x, 0);
    EXPECT_EQ(centre.y, 0);
    EXPECT_EQ(radius, 9);
    ASSERT_TRUE(CalcUtil::getCircleFrom3P({1, 0}, {0, 1}, {-1, 0}, centre, radius));
    EXPECT_NEAR(centre.x, 0, 1e-12);
    EXPECT_NEAR(centre.y, 0, 1e-12);
    EXPECT_NEAR(radius, 1, 1e-12);
    ASSERT_TRUE(CalcUtil::getCircleFrom3P({3, 2}, {1, 4}, {-1, 2}, centre, radius));
    EXPECT_NEAR(centre.x, 1, 1e-12);
    EXPECT_NEAR(centre.y, 2, 1e-12);
    EXPECT_NEAR(radius, 2, 1e-12);
}

TEST(CalcUtilSegments, OnSegmentWithAndWithoutTolerance)
{
    struct OnCase
    {
        const char *name;
        P a, p, b;
        double tolerance;
        bool on;
    };
    const OnCase cases[] = {
        {"inside", {0, 0}, {1, 0}, {2, 0}, 0, true},
        {"an end", {0, 0}, {2, 0}, {2, 0}, 0, true},
        {"beyond the end", {0, 0}, {3, 0}, {2, 0}, 0, false},
        {"off the line", {0, 0}, {1, 0.01}, {2, 0}, 0, false},
        {"off the line within the tolerance", {0, 0}, {1, 0.01}, {2, 0}, 0.01, true},
        {"beyond the end within the tolerance", {0, 0}, {2.004, 0}, {2, 0}, 0.01, true},
    };
    for (const OnCase &c : cases)
        EXPECT_EQ(CalcUtil::onSegment(c.a, c.p, c.b, c.tolerance), c.on) << c.name;
}

TEST(CalcUtilSegments, LineAndSegmentCrossings)
{
    P out{9, 9};
    EXPECT_TRUE(CalcUtil::getTwoLineIntersectPt({0, 0}, {1, 1}, {0, 2}, {1, 2.5}, out));
    EXPECT_NEAR(out.x, 4, 1e-6);
    EXPECT_NEAR(out.y, 4, 1e-6);
    EXPECT_FALSE(CalcUtil::getTwoLineIntersectPt({0, 0}, {1, 1}, {0, 1}, {1, 2}, out));
    EXPECT_EQ(out.x, 0);
    EXPECT_EQ(out.y, 0);

    out = {9, 9};
    EXPECT_FALSE(CalcUtil::getTwoLineSegIntersectPt({0, 0}, {1, 1}, {0, 1}, {1, 2}, out));
    EXPECT_EQ(out.x, 9);
    // The lines cross at (4, 4), outside both segments: the point is still given.
    EXPECT_FALSE(CalcUtil::getTwoLineSegIntersectPt({0, 0}, {1, 1}, {0, 2}, {1, 2.5}, out));
    EXPECT_NEAR(out.x, 4, 1e-6);
    EXPECT_TRUE(CalcUtil::getTwoLineSegIntersectPt({0, 0}, {2, 2}, {0, 2}, {2, 0}, out));
    EXPECT_NEAR(out.x, 1, 1e-6);
    EXPECT_NEAR(out.y, 1, 1e-6);

    EXPECT_TRUE(CalcUtil::getExtensionCord({0, 0}, {3, 4}, 5, out));
    EXPECT_NEAR(out.x, 6, 1e-12);
    EXPECT_NEAR(out.y, 8, 1e-12);
    EXPECT_FALSE(CalcUtil::getExtensionCord({1, 1}, {1.00005, 1}, 5, out));
    EXPECT_EQ(out.x, 1.00005);
    EXPECT_EQ(out.y, 1);
}

TEST(CalcUtilSegments, HowTwoSegmentsMeet)
{
    struct MeetCase
    {
        const char *name;
        P p1, p2, q1, q2;
        double tolerance;
        int result;
        std::vector<P> points;
    };
    const MeetCase cases[] = {
        {"crossing", {0, 0}, {2, 2}, {0, 2}, {2, 0}, 0, 1, {{1, 1}}},
        {"q1 on the first segment", {0, 0}, {2, 0}, {1, 0}, {3, 0}, 0, 2, {{1, 0}, {2, 0}}},
        {"q2 on the first segment", {0, 0}, {2, 0}, {3, 0}, {1, 0}, 0, 3, {{0, 0}, {1, 0}}},
        {"the first inside the second", {1, 0}, {2, 0}, {0, 0}, {3, 0}, 0, 4, {{1, 0}, {3, 0}}},
        {"apart without tolerance", {0, 0}, {1, 0}, {1.02, 0.005}, {3, 1}, 0, 0, {}},
        {"p2 near the second segment", {0, 0}, {1, 0}, {1.02, 0.005}, {3, 1}, 0.1, 7, {{1, 0}}},
        {"p1 near the second segment", {1, 0}, {0, 0}, {1.02, 0.005}, {3, 1}, 0.1, 6, {{1, 0}}},
        {"q1 near the first segment", {0, 0}, {4, 0}, {2, 0.01}, {2, 5}, 0.1, 8, {{2, 0.01}}},
        {"q2 near the first segment", {0, 0}, {4, 0}, {2, 5}, {2, 0.01}, 0.1, 9, {{2, 0.01}}},
        {"far apart", {0, 0}, {1, 0}, {5, 5}, {6, 7}, 0.1, 0, {}},
    };
    for (const MeetCase &c : cases) {
        std::vector<P> out{{7, 7}};
        EXPECT_EQ(CalcUtil::getTwoLineSegIntersect(c.p1, c.p2, c.q1, c.q2, out, c.tolerance), c.result) << c.name;
        expectPoints(out, c.points, c.name);
    }
}

class CalcUtilClip : public CapturedLogTest
{
};

TEST_F(CalcUtilClip, SecantKeepsThePartInsideTheRectangle)
{
    const R rect{0, 0, 4, 2};
    struct ClipCase
    {
        const char *name;
        P p1, p2;
        std::vector<P> points;
    };
    const ClipCase cases[] = {
        {"through both sides", {-1, 1}, {5, 1}, {{0, 1}, {4, 1}}},
        {"through both sides backwards", {5, 1}, {-1, 1}, {{4, 1}, {0, 1}}},
        {"inside", {1, 1}, {2, 1}, {{1, 1}, {2, 1}}},
        {"leaving", {1, 1}, {9, 1}, {{1, 1}, {4, 1}}},
        {"entering", {9, 1}, {1, 1}, {{4, 1}, {1, 1}}},
        {"outside", {5, 5}, {9, 9}, {}},
        {"through a corner and an edge", {-1, -1}, {3, 3}, {{0, 0}, {2, 2}}},
    };
    for (const ClipCase &c : cases) {
        captureRecord().clear();
        std::vector<P> out;
        EXPECT_EQ(CalcUtil::secantLineByRect(c.p1, c.p2, rect, out), static_cast<int>(c.points.size())) << c.name;
        expectPoints(out, c.points, c.name);
        EXPECT_EQ(countMatching("the valid points size is error : .*"), 0) << c.name;
    }
}

TEST_F(CalcUtilClip, OnePointIsLogged)
{
    // p1 lies on the left edge and p2 leaves through it: the only hit is p1 itself.
    std::vector<P> out;
    EXPECT_EQ(CalcUtil::secantLineByRect({0, 1}, {-1, 1}, R{0, 0, 4, 2}, out), 1);
    expectPoints(out, {{0, 1}}, "one point");
    EXPECT_EQ(countMatching("the valid points size is error : 1"), 1);
}

TEST(RectF2dsMerge, UnitesInOrderFromTheEmptyRectangle)
{
    const R empty{0, 0, -1, -1};
    struct MergeCase
    {
        const char *name;
        RectF2ds rects;
        R merged;
    };
    const MergeCase cases[] = {
        {"nothing", RectF2ds(), empty},
        {"empty first", RectF2ds{empty, R{1, 1, 2, 2}}, R{1, 1, 2, 2}},
        {"empty last", RectF2ds{R{1, 1, 2, 2}, empty}, R{1, 1, 2, 2}},
        {"two", RectF2ds{R{0, 0, 2, 2}, R{1, 1, 3, 3}}, R{0, 0, 4, 4}},
        {"three empties", RectF2ds(3), empty},
        {"copies", RectF2ds(2, R{1, 2, 3, 4}), R{1, 2, 3, 4}},
    };
    for (const MergeCase &c : cases) {
        const R m = c.rects.merge();
        expectRect(m, c.merged.x, c.merged.y, c.merged.width, c.merged.height, c.name);
    }
}

TEST(CalcUtilConvert, PathsAndTheFlatRecords)
{
    CalcUtil::Path path;
    path.points = {{1, 2}, {5, -1}, {3, 4}};
    path.kind = 16;
    CalcUtil::Paths group;
    group.paths.push_back(path);
    group.kind = 3;

    // Kind 16 takes no part in a group's extent.
    UnitPath unit;
    CalcUtil::convertPath(group, unit);
    ASSERT_EQ(unit.paths.size(), 1u);
    EXPECT_EQ(unit.paths[0].kind, 16);
    EXPECT_EQ(unit.paths[0].points.size(), 3u);
    EXPECT_EQ(unit.paths[0].points[1].pointFlag, 0u);
    EXPECT_EQ(unit.kind, 3);
    expectRect(unit.bounds, 0, 0, -1, -1, "group bounds");

    // As a single path its points count whatever its kind.
    PathData data;
    CalcUtil::convertPath(path, data);
    UnitPath single;
    single.kind = 9;
    CalcUtil::convertPath(data, single);
    expectRect(single.bounds, 1, -1, 4, 5, "path bounds");
    EXPECT_EQ(single.kind, 9);

    // Back to the concepts: the flag is dropped, the kinds kept.
    data.points[0].pointFlag = 7;
    CalcUtil::Path back;
    CalcUtil::convertPath(data, back);
    EXPECT_EQ(back.kind, 16);
    ASSERT_EQ(back.points.size(), 3u);
    EXPECT_EQ(back.points[2].x, 3);
    CalcUtil::Paths groupBack;
    CalcUtil::convertPath(unit, groupBack);
    EXPECT_EQ(groupBack.kind, 3);
    ASSERT_EQ(groupBack.paths.size(), 1u);

    CalcUtil::Path plain;
    plain.points = {{-2, 0}, {0, 1}};
    plain.kind = 1;
    CalcUtil::Paths second;
    second.paths.push_back(plain);
    CalcUtil::MultiPaths all;
    all.push_back(group);
    all.push_back(second);
    ShapePath shape;
    CalcUtil::convertPath(all, shape);
    ASSERT_EQ(shape.units.size(), 2u);
    expectRect(shape.bounds, -2, 0, 2, 1, "shape bounds");
    expectRect(shape.units[1].bounds, -2, 0, 2, 1, "second unit");
    CalcUtil::MultiPaths allBack;
    CalcUtil::convertPath(shape, allBack);
    ASSERT_EQ(allBack.size(), 2u);
    EXPECT_EQ(allBack[0].kind, 3);

    ShapePath grown;
    CalcUtil::convertPath(single, grown);
    ASSERT_EQ(grown.units.size(), 1u);
    expectRect(grown.bounds, 1, -1, 4, 5, "unit into a shape");
}

} // namespace

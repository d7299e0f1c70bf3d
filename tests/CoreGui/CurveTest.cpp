/*
 * Tests the curve and line geometry: evaluating, splitting, flattening and intersecting cubic
 * Béziers, distances and gaps between segments, and conversion between arcs and cubics. Many cases
 * use the curve Hump, whose simple formula lets the expected values be worked out by hand. Others
 * feed in NaN, infinite or enormous coordinates and check that the work stays bounded, by counting
 * points or by a time limit. MessageCounter makes otherwise invisible behaviour countable through
 * the debug log.
 */
#include "CubicBezier.h"
#include "DebugLog.h"
#include "GeometryExpect.h"
#include "LineHelpers.h"
#include "Rect2.h"

#include <QElapsedTimer>
#include <QtGlobal>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace {

// A hump over [0, 3] whose x runs linearly with t: x(t) = 3t, y(t) = 6t(1 - t).
const CubicBezier Hump(Point2(0, 0), Point2(1, 2), Point2(2, 2), Point2(3, 0));

// Every chord midpoint of a flattened curve lies within distance of the curve.
void expectChordsNear(const CubicBezier &c, const QVector<Point2> &points, float distance)
{
    // With fewer than two points nothing is checked, so callers assert the point count first.
    for (int i = 0; i + 1 < points.size(); ++i) {
        const Point2 mid = (points[i] + points[i + 1]) * 0.5f;
        float t = 0;
        EXPECT_LT(mid.distanceToBezier(c.p0, c.p1, c.p2, c.p3, t), distance) << "chord " << i;
    }
}

// Counts the debug messages that contain a given text while it lives, with debug logging on:
// the curve code writes its diagnostics only then.
class MessageCounter
{
public:
    // The old setting is saved in the initializer list, before the body turns logging on.
    explicit MessageCounter(const char *needle) : m_wasLogging(DebugLogging())
    {
        SetDebugLogging(true);
        // Text and count are set before the handler is installed, because it reads both as soon as
        // a message arrives.
        s_needle = needle;
        s_count = 0;
        m_previous = qInstallMessageHandler(handler);
    }
    ~MessageCounter()
    {
        // Puts back the handler and the logging state, so later tests see neither change.
        qInstallMessageHandler(m_previous);
        SetDebugLogging(m_wasLogging);
    }
    int count() const { return s_count; }

private:
    // Messages are swallowed rather than passed to the previous handler.
    static void handler(QtMsgType, const QMessageLogContext &, const QString &text)
    {
        if (text.contains(QLatin1String(s_needle)))
            ++s_count;
    }
    // Qt takes a plain function pointer as handler, so the state must be static. Two counters
    // alive at once would overwrite each other's text and count.
    static inline const char *s_needle = nullptr;
    static inline int s_count = 0;
    bool m_wasLogging;
    QtMessageHandler m_previous;
};

} // namespace

TEST(CubicBezier, EvaluationAndTangent)
{
    // x = 3 * 0.5 and y = 6 * 0.5 * 0.5, both 1.5: the top of the hump.
    expectNear(CubicBezierPoint(Hump, 0.5f), Point2(1.5f, 1.5f), 1e-6f);
    expectNear(CubicBezierPoint(Hump, 0.0f), Hump.p0, 0);
    expectNear(CubicBezierPoint(Hump, 1.0f), Hump.p3, 0);
    // The tangent is the unnormalised derivative: at t = 0 it is 3 * (p1 - p0) = (3, 6). At the
    // top its y part is 6 - 12 * 0.5 = 0.
    expectNear(CubicBezierTangent(Hump.p0, Hump.p1, Hump.p2, Hump.p3, 0), Point2(3, 6), 1e-6f);
    expectNear(CubicBezierTangent(Hump.p0, Hump.p1, Hump.p2, Hump.p3, 0.5f), Point2(3, 0), 1e-6f);
}

TEST(CubicBezier, SplitAndSubCurves)
{
    const auto s = SplitCubicBezier(Hump, 0.25f);
    // Index 3 is the point where the two parts join.
    expectNear(s[3], CubicBezierPoint(Hump, 0.25f), 1e-6f);
    const auto halves = HalveCubicBezier(Hump);
    expectNear(halves.first.p3, halves.second.p0, 0);
    // The second half covers t from 0.5 to 1, so its middle is 0.75 on the whole curve.
    expectNear(CubicBezierPoint(halves.second, 0.5f), CubicBezierPoint(Hump, 0.75f), 1e-5f);

    const CubicBezier same = SubCubicBezier(Hump, 0, 1);
    // A range given backwards yields the same curve with its control points in reverse order.
    const CubicBezier reversed = SubCubicBezier(Hump, 1, 0);
    for (const auto &pair : {std::make_pair(same.p0, Hump.p0), std::make_pair(same.p1, Hump.p1),
                             std::make_pair(same.p2, Hump.p2), std::make_pair(same.p3, Hump.p3),
                             std::make_pair(reversed.p0, Hump.p3), std::make_pair(reversed.p1, Hump.p2),
                             std::make_pair(reversed.p2, Hump.p1), std::make_pair(reversed.p3, Hump.p0)})
        expectNear(pair.first, pair.second, 1e-5f);

    const CubicBezier middle = SubCubicBezier(Hump, 0.2f, 0.6f);
    expectNear(middle.p0, CubicBezierPoint(Hump, 0.2f), 1e-5f);
    expectNear(middle.p3, CubicBezierPoint(Hump, 0.6f), 1e-5f);
    // The middle of the range 0.2 to 0.6 is 0.4: a sub-curve keeps the parameter speed of the
    // whole, merely scaled.
    expectNear(CubicBezierPoint(middle, 0.5f), CubicBezierPoint(Hump, 0.4f), 1e-5f);
    const CubicBezier back = SubCubicBezier(Hump, 0.6f, 0.2f);
    expectNear(back.p0, CubicBezierPoint(Hump, 0.6f), 1e-5f);
}

TEST(CubicBezier, FlatteningAStraightCubicGivesItsMidpoint)
{
    // A point already in the list shows that flattening appends and does not clear.
    QVector<Point2> points{Point2(-1, -1)};
    FlattenCubicBezier(Point2(0, 0), Point2(1, 0), Point2(2, 0), Point2(3, 0), 0.01f, points);
    ASSERT_EQ(points.size(), 4) << "appends to what was there";
    expectNear(points[1], Point2(0, 0), 0);
    expectNear(points[2], Point2(1.5f, 0), 1e-6f);
    expectNear(points[3], Point2(3, 0), 0);

    QVector<QPointF> pointsF;
    // The list starts empty here, so the start, midpoint and end make three.
    FlattenCubicBezierF(QPointF(0, 0), QPointF(1, 1), QPointF(2, 2), QPointF(3, 3), 0.01, pointsF);
    EXPECT_EQ(pointsF.size(), 3);
}

TEST(CubicBezier, FlatteningStaysWithinTolerance)
{
    QVector<Point2> points;
    FlattenCubicBezier(Hump.p0, Hump.p1, Hump.p2, Hump.p3, 0.01f, points);
    // Start, midpoint and end alone would be three points, so more than four means the curve was
    // really split further.
    ASSERT_GT(points.size(), 4);
    expectChordsNear(Hump, points, 0.02f);
}

// Here y(t) = 9t(1 - t)(1 - 2t), which is 0 at t = 0.5 but about 0.84 at t = 0.25. A flatness test
// that looked at the midpoint alone would stop with three points.
TEST(CubicBezier, SShapeIsNotFlatEvenWithMidpointOnChord)
{
    QVector<Point2> points;
    FlattenCubicBezier(Point2(0, 0), Point2(1, 3), Point2(2, -3), Point2(3, 0), 0.05f, points);
    EXPECT_GT(points.size(), 3);
}

TEST(CubicBezier, ZeroToleranceStopsAtDepthTen)
{
    MessageCounter counter("subDiv depth >= 10 - this is probably bad");
    QVector<Point2> points;
    FlattenCubicBezier(Point2(0, 0), Point2(0, 10), Point2(10, 10), Point2(10, 0), 0.0f, points);
    // Nothing is flat at zero tolerance, so the levels 0 to 9 add 1 + 2 + ... + 512 = 1023
    // midpoints, and the two ends come on top.
    EXPECT_EQ(points.size(), 1023 + 2);
    // Each of the 2^10 branches that reach depth ten writes the message once.
    EXPECT_EQ(counter.count(), 1024);
}

// A curve whose coordinates are so large that their rounding noise, squared, is no longer a float
// (a damaged file's 1e35) was never flat and split to the depth limit: a thousand points a
// curve, and a second or more of line fitting after it. Flat at its coordinates' resolution, it
// gives its midpoint; a curve with a coordinate that is no number gives its ends only.
TEST(CubicBezier, FlatteningStopsAtTheResolutionOfTheCoordinates)
{
    struct Row
    {
        const char *name;
        CubicBezier curve;
        float tolerance;
        // 3 stands for start, midpoint and end; 2 for the ends alone.
        int points;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const Row rows[] = {
        {"straight and far out", {{0, 1.5e32f}, {1, 1.5e32f}, {0, -1.2e35f}, {0, -1.2e35f}}, 0.05f, 3},
        {"no number in a handle", {{0, 0}, {nan, 3}, {2, 3}, {3, 0}}, 0.05f, 2},
        {"an endless end", {{0, 0}, {1, 3}, {2, 3}, {inf, 0}}, 0.05f, 2},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        QVector<Point2> points;
        FlattenCubicBezier(row.curve.p0, row.curve.p1, row.curve.p2, row.curve.p3, row.tolerance, points);
        EXPECT_EQ(points.size(), row.points);
        // In double the squares of 1e35 do not overflow, yet the same counts are required of this
        // variant.
        QVector<QPointF> pointsF;
        auto f = [](Point2 p) { return QPointF(double(p.x), double(p.y)); };
        FlattenCubicBezierF(f(row.curve.p0), f(row.curve.p1), f(row.curve.p2), f(row.curve.p3),
                            double(row.tolerance), pointsF);
        EXPECT_EQ(pointsF.size(), row.points);
    }
    // A design-sized curve is split as finely as asked: a 2 m hump at 0.01 mm still stays on it.
    const CubicBezier big{{0, 0}, {0, 2000}, {2000, 2000}, {2000, 0}};
    QVector<Point2> points;
    FlattenCubicBezier(big.p0, big.p1, big.p2, big.p3, 0.01f, points);
    // Guards the check below, which would pass without testing anything on a list that is too
    // short.
    ASSERT_GT(points.size(), 100);
    expectChordsNear(big, points, 0.02f);
}

TEST(CubicBezier, NearestParameterAndDistance)
{
    EXPECT_NEAR(NearestBezierParameter(Hump.p0, Hump.p0, Hump.p1, Hump.p2, Hump.p3), 0.0f, 1e-5f);
    EXPECT_NEAR(NearestBezierParameter(Hump.p3, Hump.p0, Hump.p1, Hump.p2, Hump.p3), 1.0f, 1e-5f);
    float t = 0;
    // The nearest point is the top of the hump at (1.5, 1.5), straight below, so the distance is
    // 1.5 at t = 0.5.
    EXPECT_NEAR(Point2(1.5f, 3).distanceToBezier(Hump.p0, Hump.p1, Hump.p2, Hump.p3, t), 1.5f, 1e-4f);
    EXPECT_NEAR(t, 0.5f, 1e-3f);
    // Compared exactly: a point on the curve must give 0 and not a small remainder.
    EXPECT_EQ(Point2(1.5f, 1.5f).distanceToBezier(Hump.p0, Hump.p1, Hump.p2, Hump.p3, t), 0.0f);
}

TEST(CubicBezier, HitTest)
{
    // Set back before each call, so that every search starts with its full number of splits.
    int splits = 0;
    EXPECT_TRUE(Point2(1.5f, 1.52f).isNearBezier(Hump, 0.05f, splits));
    splits = 0;
    EXPECT_FALSE(Point2(1.5f, 5).isNearBezier(Hump, 0.05f, splits));
    splits = 0;
    EXPECT_TRUE(Point2(3.01f, 0).isNearBezier(Hump, 0.05f, splits)) << "near the end point";
    // The point lies 0.3 above the hump, well outside 0.05. The answer is true because the split
    // limit has already been reached.
    splits = 10;
    EXPECT_TRUE(Point2(1.5f, 1.8f).isNearBezier(Hump, 0.05f, splits)) << "ten splits answer true";
}

TEST(CubicBezier, FlatnessTest)
{
    EXPECT_TRUE(IsFlatCubic(CubicBezier(Point2(0, 0), Point2(1, 0), Point2(2, 0), Point2(3, 0)), 0));
    EXPECT_FALSE(IsFlatCubic(Hump, 0.01f));
    // The middle of the hump is 1.5 from its chord, and 1.5 * 1.5 is enough to call it flat: the
    // limit is compared with a squared distance.
    EXPECT_TRUE(IsFlatCubic(Hump, 1.5f * 1.5f));
}

TEST(CubicBezier, CurvesCrossingEachOther)
{
    const CubicBezier line(Point2(0, 1), Point2(1, 1), Point2(2, 1), Point2(3, 1));
    QVector<Point2> points;
    QVector<float> params;
    ASSERT_TRUE(IntersectBeziers(Hump, line, 0.001f, points, params));
    ASSERT_EQ(points.size(), 2);
    ASSERT_EQ(params.size(), 2);
    // Sorted because the order of the crossings is not part of what is tested.
    std::vector<float> sorted(params.begin(), params.end());
    std::sort(sorted.begin(), sorted.end());
    // The hump reaches height 1 where 6t(1 - t) = 1, so t = (1 ± sqrt(1/3)) / 2, about 0.211 and
    // 0.789. The line also has x = 3t, so both curves share these parameters.
    const float t1 = (1 - std::sqrt(1.0f / 3)) / 2;
    EXPECT_NEAR(sorted[0], t1, 0.01f);
    EXPECT_NEAR(sorted[1], 1 - t1, 0.01f);
    for (const Point2 &p : points)
        EXPECT_NEAR(p.y, 1.0f, 0.01f);
}

TEST(CubicBezier, SharedEndPointsAndIdenticalCurvesAreNoCrossing)
{
    // Starts at (3, 0), exactly where the hump ends.
    const CubicBezier next(Point2(3, 0), Point2(4, 2), Point2(5, 2), Point2(6, 0));
    QVector<Point2> points;
    QVector<float> params;
    EXPECT_FALSE(IntersectBeziers(Hump, next, 0.001f, points, params));
    EXPECT_FALSE(IntersectBeziers(Hump, Hump, 0.001f, points, params));
    EXPECT_TRUE(points.isEmpty());
    // Lies wholly outside the hump's bounding box.
    const CubicBezier far(Point2(10, 10), Point2(11, 12), Point2(12, 12), Point2(13, 10));
    EXPECT_FALSE(IntersectBeziers(Hump, far, 0.001f, points, params));
}

TEST(CubicBezier, SelfCrossingIsReportedFromBothSides)
{
    // The curve passes x = 5 at t = 0.5 and also at t = 0.5 ± 0.327. The latter two share the
    // point (5, 4.29), which is the crossing.
    const CubicBezier loop(Point2(0, 0), Point2(15, 10), Point2(-5, 10), Point2(10, 0));
    QVector<Point2> points;
    QVector<float> params;
    ASSERT_TRUE(SelfIntersectBezier(loop, 0.001f, points, params));
    // One crossing belongs to two parameters, about 0.173 and 0.827, and each is expected with its
    // own entry.
    ASSERT_GE(points.size(), 2);
    bool below = false, above = false;
    for (int i = 0; i < points.size(); ++i) {
        EXPECT_NEAR(points[i].x, 5.0f, 0.05f) << "the loop is symmetric about x = 5";
        below |= params[i] < 0.5f;
        above |= params[i] > 0.5f;
    }
    EXPECT_TRUE(below);
    EXPECT_TRUE(above);

    QVector<Point2> none;
    QVector<float> noParams;
    EXPECT_FALSE(SelfIntersectBezier(Hump, 0.001f, none, noParams));
}

TEST(CubicBezier, LineCrossingACurveWhoseCubicTermVanishes)
{
    // The hump's x is linear in t, so the crossing equation with a vertical line has no cubic
    // term: the solver must fall back to the lower degree instead of dividing by zero.
    QVector<Point2> points;
    QVector<float> params;
    ASSERT_TRUE(IntersectLineBezier(Point2(1.5f, -1), Point2(1.5f, 3), Hump, points, params));
    ASSERT_EQ(points.size(), 1);
    expectNear(points[0], Point2(1.5f, 1.5f), 1e-4f);
    EXPECT_NEAR(params[0], 0.5f, 1e-5f);
}

TEST(CubicBezier, LineCrossingAGeneralCubic)
{
    const CubicBezier curve(Point2(0, 0), Point2(0, 4), Point2(4, 4), Point2(4, 0));
    QVector<Point2> points;
    QVector<float> params;
    ASSERT_TRUE(IntersectLineBezier(Point2(-1, 1), Point2(5, 2), curve, points, params));
    ASSERT_EQ(points.size(), 2);
    // Each result is checked twice: its parameter must lead to the reported point on the curve,
    // and that point must lie on the line.
    for (int i = 0; i < points.size(); ++i) {
        expectNear(CubicBezierPoint(curve, params[i]), points[i], 1e-4f);
        EXPECT_NEAR(PointLineDistance(points[i], Point2(-1, 1), Point2(5, 2)), 0.0f, 1e-3f);
    }
}

TEST(CubicBezier, SegmentEndingOnTheCurveReportsTheEndAsWell)
{
    QVector<Point2> points;
    QVector<float> params;
    // The segment stops exactly at the top of the hump, so the end point test and the equation's
    // root both find (1.5, 1.5).
    ASSERT_TRUE(IntersectLineBezier(Point2(1.5f, -1), Point2(1.5f, 1.5f), Hump, points, params));
    EXPECT_EQ(points.size(), 2) << "the end point and the root";
    for (const Point2 &p : points)
        expectNear(p, Point2(1.5f, 1.5f), 1e-4f);

    QVector<Point2> short_;
    QVector<float> shortParams;
    EXPECT_FALSE(SegmentCrossesBezier(Point2(1.5f, -1), Point2(1.5f, 1), Hump, short_, shortParams))
        << "the line crosses, the segment stops short";
    EXPECT_TRUE(SegmentCrossesBezier(Point2(1.5f, -1), Point2(1.5f, 2), Hump, short_, shortParams));
}

TEST(CubicBezier, CubicRoots)
{
    struct Row { const char *name; float a, b, c, d; std::array<float, 3> roots; };
    // Roots are expected in ascending order, with -1 in unused places. The first row is (t -
    // 0.25)(t - 0.5)(t - 0.75) multiplied out. The third also has the roots 2 and -1, which are
    // dropped for lying outside 0 to 1, as is -0.5 in the quadratic row.
    const Row rows[] = {
        {"three roots", 1, -1.5f, 0.6875f, -0.09375f, {0.25f, 0.5f, 0.75f}},
        {"one real root", 1, -0.5f, 1, -0.5f, {0.5f, -1, -1}},
        {"roots outside", 1, -1.3f, -1.7f, 0.6f, {0.3f, -1, -1}},
        {"descending order in", -1, 1.5f, -0.6875f, 0.09375f, {0.25f, 0.5f, 0.75f}},
        {"quadratic", 0, 1, 0, -0.25f, {0.5f, -1, -1}},
        {"linear", 0, 0, 2, -1, {0.5f, -1, -1}},
        {"constant", 0, 0, 0, 1, {-1, -1, -1}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const auto r = CubicRootsInUnitRange(row.a, row.b, row.c, row.d);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(r[size_t(i)], row.roots[size_t(i)], 1e-5f);
    }
}

TEST(LineHelpers, LineAndSegmentIntersections)
{
    Point2 x;
    ASSERT_TRUE(LineIntersection(Point2(0, 0), Point2(1, 1), Point2(0, 2), Point2(1, 1), x));
    expectNear(x, Point2(1, 1), 1e-6f);
    // Both lines have slope 1, so there is no single crossing to return.
    EXPECT_FALSE(LineIntersection(Point2(0, 0), Point2(1, 1), Point2(0, 1), Point2(1, 2), x));
    QPointF xf;
    ASSERT_TRUE(LineIntersectionF(QPointF(0, 0), QPointF(2, 0), QPointF(1, -1), QPointF(1, 1), xf));
    EXPECT_DOUBLE_EQ(xf.x(), 1.0);

    struct Row { const char *name; Point2 a1, a2, b1, b2; bool hit; };
    // Touching end points count as a hit. Overlapping collinear segments do not, as they share no
    // single point.
    const Row rows[] = {
        {"cross", {0, 0}, {2, 2}, {0, 2}, {2, 0}, true},
        {"meet at end points", {0, 0}, {1, 1}, {1, 1}, {2, 0}, true},
        {"parallel", {0, 0}, {1, 0}, {0, 1}, {1, 1}, false},
        {"collinear", {0, 0}, {1, 0}, {0.5f, 0}, {2, 0}, false},
        {"apart", {0, 0}, {1, 1}, {3, 0}, {2, 1}, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(SegmentIntersection(row.a1, row.a2, row.b1, row.b2, x), row.hit);
    }
    float t = 0, u = 0;
    // They cross at (1, 0): a quarter of the way from x = 0 to 4, and a quarter of the way from y
    // = -1 to 3.
    ASSERT_TRUE(SegmentIntersectionParams(Point2(0, 0), Point2(4, 0), Point2(1, -1), Point2(1, 3), x, t, u));
    EXPECT_FLOAT_EQ(t, 0.25f);
    EXPECT_FLOAT_EQ(u, 0.25f);
}

TEST(LineHelpers, SegmentAgainstRectangle)
{
    const Rect2 r(0, 0, 10, 10);
    struct Row { const char *name; Point2 a, b; bool hit; };
    // In the last row the segment lies on x + y = 21 while the corner (10, 10) has the sum 20. Its
    // bounding box overlaps the rectangle, so comparing boxes alone would give a wrong hit.
    const Row rows[] = {
        {"diagonal through", {-5, -5}, {15, 15}, true},
        {"horizontal through", {-5, 5}, {15, 5}, true},
        {"vertical through", {5, -5}, {5, 15}, true},
        {"both left", {-5, 0}, {-1, 10}, false},
        {"both above", {0, 11}, {10, 12}, false},
        {"passes the corner", {8, 13}, {13, 8}, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(SegmentIntersectsRect(row.a, row.b, r), row.hit);
    }
}

TEST(LineHelpers, Distances)
{
    EXPECT_FLOAT_EQ(PointLineDistance(Point2(5, 3), Point2(0, 0), Point2(10, 0)), 3);
    EXPECT_FLOAT_EQ(PointLineDistance(Point2(3, 4), Point2(0, 0), Point2(0, 0)), 5)
        << "a line through equal points measures to the point";
    float t = 0;
    // The parameter is not limited to the segment: x = 15 on a base of length 10 gives 1.5.
    EXPECT_FLOAT_EQ(ProjectPointOnLine(Point2(15, -2), Point2(0, 0), Point2(10, 0), t), 2);
    EXPECT_FLOAT_EQ(t, 1.5f);
    double tf = 0;
    EXPECT_DOUBLE_EQ(ProjectPointOnLineF(QPointF(5, 3), QPointF(0, 0), QPointF(10, 0), tf), 3.0);
    EXPECT_DOUBLE_EQ(tf, 0.5);
    EXPECT_DOUBLE_EQ(PointLineDistanceF(QPointF(0, 7), QPointF(0, 0), QPointF(10, 0)), 7.0);
    // Beyond the end the distance runs to the end point: 3 across and 4 up make 5. The next line
    // does the same before the start.
    EXPECT_FLOAT_EQ(PointSegmentDistance(Point2(13, 4), Point2(0, 0), Point2(10, 0)), 5);
    EXPECT_FLOAT_EQ(PointSegmentDistance(Point2(-3, 0), Point2(0, 0), Point2(10, 0)), 3);
    EXPECT_FLOAT_EQ(PointSegmentDistance(Point2(4, 2), Point2(0, 0), Point2(10, 0)), 2);
    EXPECT_FLOAT_EQ(MaxChordDeviation({Point2(0, 0), Point2(10, 0)}), 0);
    // The inner points lie 1 and 2 from the chord on opposite sides. The larger distance counts,
    // whatever its side.
    EXPECT_FLOAT_EQ(MaxChordDeviation({Point2(0, 0), Point2(3, 1), Point2(6, -2), Point2(10, 0)}), 2);
}

TEST(LineHelpers, SegmentGaps)
{
    float gap = -1;
    ASSERT_TRUE(SegmentGapX(Point2(0, 0), Point2(0, 10), Point2(0.005f, 5), Point2(0.005f, 15), gap));
    EXPECT_EQ(gap, 0.0f) << "closer than 0.01 touches";
    // The gap is signed, the first segment's x minus the second's: 0 - 2 = -2. The first segment
    // runs downwards here, and its direction must not matter.
    ASSERT_TRUE(SegmentGapX(Point2(0, 10), Point2(0, 0), Point2(2, 5), Point2(2, 15), gap));
    EXPECT_FLOAT_EQ(gap, -2);
    // The second segment leans from x = 0 to x = 2, so the gap shrinks from 3 to 1 over the shared
    // height.
    ASSERT_TRUE(SegmentGapX(Point2(3, 0), Point2(3, 10), Point2(0, 0), Point2(2, 10), gap));
    EXPECT_FLOAT_EQ(gap, 1) << "the smallest gap wins";
    // The y ranges 0 to 1 and 5 to 6 do not overlap, so there is no horizontal gap to measure.
    EXPECT_FALSE(SegmentGapX(Point2(0, 0), Point2(0, 1), Point2(2, 5), Point2(2, 6), gap));
    ASSERT_TRUE(SegmentGapY(Point2(0, 0), Point2(10, 0), Point2(5, 4), Point2(15, 4), gap));
    EXPECT_FLOAT_EQ(gap, -4);
}

TEST(CurveFitting, QuarterCircleCubicIsAnArc)
{
    // The usual handle length, as a share of the radius, for a cubic that imitates a quarter
    // circle.
    const double k = 0.5523;
    QPointF centre;
    double radius = 0;
    ASSERT_TRUE(FitArcToCubic(QPointF(10, 0), QPointF(10, 10 * k), QPointF(10 * k, 10), QPointF(0, 10),
                              centre, radius));
    EXPECT_NEAR(centre.x(), 0, 1e-6);
    EXPECT_NEAR(centre.y(), 0, 1e-6);
    EXPECT_NEAR(radius, 10, 1e-6);

    MessageCounter counter("FitArc");
    Point2 c;
    float r = 0;
    // The same shape with radius 5 around (8, 2), so a fit that assumed the origin as centre would
    // fail.
    ASSERT_TRUE(FitArcToCubicFloat(Point2(13, 2), Point2(13, 2 + 5 * float(k)),
                                   Point2(8 + 5 * float(k), 7), Point2(8, 7), c, r));
    expectNear(c, Point2(8, 2), 1e-4f);
    EXPECT_NEAR(r, 5, 1e-4f);
    EXPECT_EQ(counter.count(), 2);

    // An S shape bends both ways, so no single circle fits it.
    EXPECT_FALSE(FitArcToCubic(QPointF(0, 0), QPointF(1, 3), QPointF(2, -3), QPointF(3, 0), centre, radius));
    EXPECT_FALSE(FitArcToCubic(QPointF(0, 0), QPointF(1, 0), QPointF(2, 0), QPointF(3, 0), centre, radius))
        << "a straight cubic has parallel normals";
}

TEST(CurveFitting, ArcsBecomeCubicsOnTheCircle)
{
    struct Row { const char *name; float start, end; int segments; };
    // A cubic spans at most a quarter turn: 3.3 / 1.5708 is 2.1, which needs three. Sweeps beyond
    // a full turn stop at four.
    const Row rows[] = {
        {"full circle", 0, 6.2831855f, 4},
        {"quarter backwards", 1.5707964f, 0, 1},
        {"a little more than half", 0, 3.3f, 3},
        {"more than a full turn is capped", 0, 20, 4},
        {"empty sweep", 1, 1, 0},
    };
    const Point2 centre(2, -1);
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // Four points, one curve, are already there. The return value therefore counts every curve
        // in the list and not just the new ones.
        QVector<Point2> points{Point2(), Point2(), Point2(), Point2()};
        EXPECT_EQ(AppendArcBeziers(centre, 5, row.start, row.end, points), 1 + row.segments);
        ASSERT_EQ(points.size(), 4 * (1 + row.segments));
        if (row.segments == 0)
            continue;
        expectNear(points[4], centre + Point2(std::cos(row.start), std::sin(row.start)) * 5, 1e-4f);
        for (int s = 1; s <= row.segments; ++s) {
            const CubicBezier seg(points[4 * s], points[4 * s + 1], points[4 * s + 2], points[4 * s + 3]);
            for (float t : {0.25f, 0.5f, 0.75f})
                EXPECT_NEAR((CubicBezierPoint(seg, t) - centre).length(), 5, 5e-3f);
            if (s > 1)
                expectNear(points[4 * s], points[4 * s - 1], 1e-5f);
        }
    }
    QVector<Point2> quarter;
    AppendArcBeziers(Point2(0, 0), 1, 1.5707964f, 0, quarter);
    // Sweeping back from a quarter turn to 0 must end at angle 0, which is (1, 0).
    expectNear(quarter.last(), Point2(1, 0), 1e-5f);
}

TEST(CurveFitting, CircleThroughPolyline)
{
    QVector<Point2> arc;
    // Nine points, 22.5 degrees apart, on a half circle of radius 5 around (1, 2).
    for (int i = 0; i <= 8; ++i) {
        const float a = float(M_PI) * i / 8;
        arc << Point2(1, 2) + Point2(std::cos(a), std::sin(a)) * 5;
    }
    Point2 centre;
    float mean = 0, error = 0;
    const float result = FitCircle(arc, centre, mean, error);
    expectNear(centre, Point2(1, 2), 1e-4f);
    EXPECT_NEAR(mean, 5, 1e-4f);
    EXPECT_EQ(result, error);
    EXPECT_GT(error, 0.0f) << "the chord midpoints lie inside the circle";
    // A chord midpoint is 5 * cos(11.25°) = 4.904 from the centre, so the error is about 0.096.
    EXPECT_LT(error, 0.1f);

    // Filled with a wrong value to show that the failure on collinear points resets the centre to
    // the origin.
    centre = Point2(9, 9);
    EXPECT_EQ(FitCircle({Point2(0, 0), Point2(1, 1), Point2(2, 2)}, centre, mean, error), FitCircleFailed);
    expectNear(centre, Point2(0, 0), 0);
    EXPECT_EQ(mean, 0);
    EXPECT_EQ(FitCircle({Point2(0, 0), Point2(1, 1)}, centre, mean, error), FitCircleFailed);

    // Goes back and forth around the centre: the turning direction changes.
    QVector<Point2> zigzag = {Point2(5, 0), Point2(0, 5), Point2(3.5355f, 3.5355f), Point2(-5, 0),
                              Point2(0, -5)};
    // This failure behaves differently: all points are 5 from the origin, but the order goes from
    // 90 back to 45 degrees. The centre and mean passed in must stay as they are, and the error is
    // set.
    centre = Point2(9, 9);
    mean = 7;
    EXPECT_EQ(FitCircle(zigzag, centre, mean, error), FitCircleFailed);
    EXPECT_EQ(error, FitCircleFailed);
    expectNear(centre, Point2(9, 9), 0);
    EXPECT_EQ(mean, 7);
}

TEST(CubicBezier, CorruptCoordinatesEndTheIntersectionAtOnce)
{
    // Without the check a NaN control point makes every branch run to depth 24 (seconds).
    const float nan = std::nanf("");
    const float inf = std::numeric_limits<float>::infinity();
    const CubicBezier line(Point2(0, 1), Point2(1, 1), Point2(2, 1), Point2(3, 1));
    QElapsedTimer timer;
    timer.start();
    for (const CubicBezier &bad : {CubicBezier(Point2(0, 0), Point2(nan, 1), Point2(2, 2), Point2(3, 0)),
                                   CubicBezier(Point2(0, 0), Point2(1, 2), Point2(2, inf), Point2(3, 0))}) {
        QVector<Point2> points;
        QVector<float> params;
        // The bad curve is tried on either side and against itself, since each path has to notice
        // it.
        EXPECT_FALSE(IntersectBeziers(bad, line, 0.001f, points, params));
        EXPECT_FALSE(IntersectBeziers(line, bad, 0.001f, points, params));
        EXPECT_FALSE(SelfIntersectBezier(bad, 0.001f, points, params));
        EXPECT_TRUE(points.isEmpty());
    }
    EXPECT_LT(timer.elapsed(), 500);
}

TEST(CubicBezier, AbsurdCoordinatesEndTheIntersectionInBoundedTime)
{
    // Found by the curve fuzzer: a curve of size 1e29 is curved at every scale and its halves
    // overlap at every depth.
    const CubicBezier huge(Point2(0, 0), Point2(1.5845937e29f, 1.0842106e-19f), Point2(9.1e-44f, 0),
                           Point2(0, -0.0f));
    const CubicBezier wide(Point2(-1e29f, -1e29f), Point2(1e29f, 1e29f), Point2(-1e29f, 1e29f),
                           Point2(1e29f, -1e29f));
    QElapsedTimer timer;
    timer.start();
    QVector<Point2> points;
    QVector<float> params;
    SelfIntersectBezier(huge, 0.001f, points, params);
    IntersectBeziers(huge, wide, 0.001f, points, params);
    // What is found at this size is left open. Points and parameters must still come in pairs,
    // over both calls together.
    EXPECT_EQ(points.size(), params.size());
    // Unbounded, this runs for hours; a sanitizer build needs milliseconds, and the bound
    // leaves room for a loaded machine.
    EXPECT_LT(timer.elapsed(), 5000);
}

TEST(CubicBezier, ControlPointNearTheFloatLimitEndsTheIntersectionQuickly)
{
    // Found by the curve fuzzer: with one control point near 1e31 the halves of the curve
    // overlap at every depth and nothing becomes flat before the depth limit, so every branch
    // dies there; this ran for about 20 s in a sanitizer build.
    const CubicBezier a(Point2(0, 0), Point2(7.764359926e31f, 2.0034422874f), Point2(2, 2), Point2(3, 0));
    const CubicBezier b(Point2(0, 1), Point2(1, 0), Point2(8.96831017e-44f, 8.96831017e-44f), Point2(3.0000152f, 1));
    QElapsedTimer timer;
    timer.start();
    QVector<Point2> points;
    QVector<float> params;
    IntersectBeziers(a, b, 0.001f, points, params);
    SelfIntersectBezier(a, 0.001f, points, params);
    SelfIntersectBezier(b, 0.001f, points, params);
    IntersectBeziers(a, a, 0.001f, points, params, 0.0f, 0.5f);
    // The lists collect the results of all four calls, so a mismatch in any one of them would
    // normally show here.
    EXPECT_EQ(points.size(), params.size());
    // An unoptimised sanitizer build on a loaded machine needs a few milliseconds here.
    EXPECT_LT(timer.elapsed(), 500);
}

TEST(CubicBezier, ShallowCrossingOfLongCurvesIsStillFound)
{
    // The work bound must leave room for curves that run within half a millimetre of each other
    // over three metres. Both have x(t) = 3000 t; b's y exceeds a's by 0.5 - 2t³, zero at
    // t = 0.25^(1/3) = 0.62996, where y = 3000 t (1 - t) = 699.33.
    const CubicBezier a(Point2(0, 0), Point2(1000, 1000), Point2(2000, 1000), Point2(3000, 0));
    const CubicBezier b(Point2(0, 0.5f), Point2(1000, 1000.5f), Point2(2000, 1000.5f), Point2(3000, -1.5f));
    QVector<Point2> points;
    QVector<float> params;
    ASSERT_TRUE(IntersectBeziers(a, b, 0.001f, points, params));
    // Close to the crossing the curves part by only about 0.0008 per unit of x. Exactly one result
    // shows that neighbouring pieces did not report it again.
    ASSERT_EQ(points.size(), 1);
    EXPECT_NEAR(params[0], 0.62996f, 0.0001f);
    // In x, 0.05 corresponds to about 0.00002 in t, so this check is tighter than the one on the
    // parameter.
    expectNear(points[0], Point2(1889.88f, 699.33f), 0.05f);
}

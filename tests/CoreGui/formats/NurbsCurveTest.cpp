// NURBS curves: exact conversion to Beziers, knot insertion, evaluation and sampling.
#include "NurbsCurve.h"

#include "CubicBezier.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

NurbsCurve curve(int degree, const QVector<double> &knots, const QVector<QPointF> &points,
                 const QVector<double> &weights = {})
{
    NurbsCurve c;
    c.degree = degree;
    c.knots = knots;
    c.controlPoints = points;
    c.weights = weights;
    c.prepare(false);
    return c;
}

// The Cox-de Boor recursion as written, to compare the basis with.
double recursiveBasis(const QVector<double> &k, int i, int d, double u)
{
    if (d == 0)
        return k[i] <= u && u < k[i + 1] ? 1 : 0;
    const double d1 = k[i + d] - k[i], d2 = k[i + d + 1] - k[i + 1];
    const double a = std::fabs(d1) < 1e-20 ? 0 : (u - k[i]) / d1;
    const double b = std::fabs(d2) < 1e-20 ? 0 : (k[i + d + 1] - u) / d2;
    return a * recursiveBasis(k, i, d - 1, u) + b * recursiveBasis(k, i + 1, d - 1, u);
}

const QVector<QPointF> SixPoints{{0, 0}, {1, 2}, {3, 3}, {5, 1}, {6, 4}, {8, 0}};

TEST(NurbsCurve, SingleCubicConvertsExactly)
{
    NurbsCurve c = curve(3, {0, 0, 0, 0, 1, 1, 1, 1}, {{0, 0}, {1, 3}, {3, 3}, {4, 0}});
    ASSERT_TRUE(c.toBeziers());
    const QVector<Point2> expected{{0, 0}, {1, 3}, {3, 3}, {4, 0}};
    EXPECT_EQ(c.bezierPoints, expected);
}

TEST(NurbsCurve, UniformCubicGivesSegmentsThatMeet)
{
    NurbsCurve c = curve(3, {0, 0, 0, 0, 1, 2, 3, 3, 3, 3}, SixPoints);
    NurbsCurve reference = c;
    ASSERT_TRUE(c.toBeziers());
    ASSERT_EQ(c.bezierPoints.size(), 12);
    EXPECT_EQ(c.bezierPoints.at(3), c.bezierPoints.at(4));
    EXPECT_EQ(c.bezierPoints.at(7), c.bezierPoints.at(8));
    // Each segment follows the curve: segment k covers the parameters k to k + 1 of 3.
    for (int k = 0; k < 3; ++k)
        for (float t : {0.25f, 0.5f, 0.75f}) {
            const Point2 b = CubicBezierPoint(c.bezierPoints.at(4 * k), c.bezierPoints.at(4 * k + 1),
                                              c.bezierPoints.at(4 * k + 2), c.bezierPoints.at(4 * k + 3), t);
            const QPointF q = reference.pointAt((k + t) / 3.0);
            EXPECT_NEAR(b.x, q.x(), 1e-4);
            EXPECT_NEAR(b.y, q.y(), 1e-4);
        }
}

TEST(NurbsCurve, DoubleSpanIsSplit)
{
    NurbsCurve c = curve(3, {0, 0, 0, 0, 1, 3, 4, 4, 4, 4}, SixPoints);
    NurbsCurve reference = c;
    ASSERT_TRUE(c.toBeziers());
    EXPECT_EQ(c.bezierPoints.size(), 16);
    EXPECT_TRUE(c.knots.contains(2.0));
    // The third segment covers the parameters 2 to 3 of 4.
    const Point2 b = CubicBezierPoint(c.bezierPoints.at(8), c.bezierPoints.at(9), c.bezierPoints.at(10),
                                      c.bezierPoints.at(11), 0.5f);
    const QPointF q = reference.pointAt(2.5 / 4);
    EXPECT_NEAR(b.x, q.x(), 1e-4);
    EXPECT_NEAR(b.y, q.y(), 1e-4);
}

TEST(NurbsCurve, QuadraticsAreElevated)
{
    NurbsCurve c = curve(2, {0, 0, 0, 1, 1, 1}, {{0, 0}, {1, 1}, {2, 0}});
    ASSERT_TRUE(c.toBeziers());
    ASSERT_EQ(c.bezierPoints.size(), 4);
    EXPECT_NEAR(c.bezierPoints.at(1).x, 2.0 / 3, 1e-6);
    EXPECT_NEAR(c.bezierPoints.at(1).y, 2.0 / 3, 1e-6);
    EXPECT_NEAR(c.bezierPoints.at(2).x, 4.0 / 3, 1e-6);
    EXPECT_NEAR(c.bezierPoints.at(2).y, 2.0 / 3, 1e-6);
    EXPECT_EQ(c.bezierPoints.at(3), Point2(2, 0));

    NurbsCurve straight = curve(2, {0, 0, 0, 1, 1, 1}, {{0, 0}, {1, 0}, {2, 0}});
    ASSERT_TRUE(straight.toBeziers());
    const QVector<Point2> expected{{0, 0}, {0, 0}, {2, 0}, {2, 0}};
    EXPECT_EQ(straight.bezierPoints, expected);
}

TEST(NurbsCurve, Refusals)
{
    NurbsCurve uneven = curve(3, {0, 0, 0, 0, 1, 2.5, 4, 4, 4, 4}, SixPoints);
    EXPECT_FALSE(uneven.toBeziers());
    NurbsCurve weighted = curve(3, {0, 0, 0, 0, 1, 1, 1, 1}, {{0, 0}, {1, 3}, {3, 3}, {4, 0}}, {1, 0.5, 1, 1});
    EXPECT_FALSE(weighted.toBeziers());
    NurbsCurve quartic = curve(4, {0, 0, 0, 0, 0, 1, 1, 1, 1, 1}, {{0, 0}, {1, 3}, {2, 4}, {3, 3}, {4, 0}});
    EXPECT_FALSE(quartic.toBeziers());
}

TEST(NurbsCurve, SurplusKnotsAreRefusedNotOverrun)
{
    // One control point and the knots of six: no knot insertion may reach past the points.
    NurbsCurve c = curve(3, {0, 0, 0, 0, 1, 2.5, 4, 4, 4, 4}, {{0, 20}});
    EXPECT_FALSE(c.toBeziers());
    EXPECT_FALSE(c.insertKnot(2.0));
    c.flatten(0.01, false);
    EXPECT_FALSE(c.polyline.isEmpty());
}

// Exactly control points + degree + 1 knots: one knot short runs the evaluation past the knot
// vector, one too many runs the curve's range past the spans its points cover, where the basis
// sums to about 0 and the points fly off (a cubic of 6 points and 11 knots reached x 9.7e10).
TEST(NurbsCurve, UsableNeedsTheKnotsOfItsPointsAndDegree)
{
    const struct
    {
        const char *name;
        int degree;
        int knots;
        bool usable;
    } rows[] = {
        {"one knot short", 3, 7, false},
        {"points + degree + 1", 3, 8, true},
        {"one knot too many", 3, 9, false},
        {"two knots too many", 3, 10, false},
        {"quadratic, points + degree + 1", 2, 7, true},
        {"quadratic, one too many", 2, 8, false},
        {"degree 0", 0, 5, false},
    };
    for (const auto &r : rows) {
        NurbsCurve c;
        c.degree = r.degree;
        c.controlPoints = {{0, 0}, {1, 1}, {2, 0}, {3, 1}};
        for (int i = 0; i < r.knots; ++i)
            c.knots.append(i);
        EXPECT_EQ(c.isUsable(), r.usable) << r.name;
    }

    // A periodic curve takes its first points and knots again at the ends: still the count its
    // points call for, which the conversion checks again.
    NurbsCurve periodic;
    periodic.degree = 3;
    periodic.controlPoints = SixPoints;
    periodic.knots = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    periodic.prepare(true);
    EXPECT_TRUE(periodic.isUsable());
}

TEST(NurbsCurve, BasisMatchesTheRecursion)
{
    const QVector<double> knots{0, 0, 0, 0, 1, 3, 4, 5, 5, 5, 5};
    NurbsCurve c;
    c.knots = knots;
    for (int d = 0; d <= 3; ++d)
        for (int i = 0; i + d + 1 < knots.size(); ++i)
            for (double u : {0.0, 0.5, 1.0, 2.2, 3.9, 4.5, 4.999})
                EXPECT_DOUBLE_EQ(c.basis(i, d, u), recursiveBasis(knots, i, d, u)) << i << ' ' << d << ' ' << u;
    // Indices past the knots read nothing.
    EXPECT_EQ(c.basis(9, 3, 1.0), 0.0);
    EXPECT_EQ(c.basis(-1, 3, 1.0), 0.0);
}

TEST(NurbsCurve, KnotSpanSearch)
{
    const QVector<double> v{0, 0, 0, 0.5, 1, 1, 1};
    EXPECT_EQ(findKnotSpan(1.0, v, 0, 6), 4);
    EXPECT_EQ(findKnotSpan(0.25, v, 0, 6), 3);
    EXPECT_EQ(findKnotSpan(0.0, v, 0, 6), 0);
    EXPECT_EQ(findKnotSpan(2.0, v, 0, 6), 7);
    EXPECT_EQ(findKnotSpan(0.5, v, 3, 2), 3);
    // A range beyond the values is cut to them.
    EXPECT_EQ(findKnotSpan(2.0, v, 0, 100), 7);
}

TEST(NurbsCurve, FlattenFollowsTheCurveWithinTolerance)
{
    NurbsCurve c = curve(2, {0, 0, 0, 1, 1, 1}, {{10, 0}, {10, 10}, {0, 10}}, {1, std::sqrt(0.5), 1});
    c.flatten(0.01, false);
    ASSERT_GE(c.polyline.size(), 7);
    EXPECT_EQ(c.polyline.first(), Point2(10, 0));
    EXPECT_EQ(c.polyline.last(), Point2(0, 10));
    for (int i = 0; i < c.polyline.size(); ++i) {
        EXPECT_NEAR(std::hypot(c.polyline.at(i).x, c.polyline.at(i).y), 10, 1e-4);
        if (i > 0) {
            const Point2 m = (c.polyline.at(i) + c.polyline.at(i - 1)) / 2;
            EXPECT_GT(std::hypot(m.x, m.y), 10 - 0.011);
        }
    }
}

TEST(NurbsCurve, ShortFlatPieceGivesItsStartAndMiddle)
{
    NurbsCurve c = curve(1, {0, 0, 1, 1}, {{0, 0}, {10, 0}});
    c.subdivide(QPointF(0, 0), QPointF(2.5, 0), 0, 0.25, 0.01);
    ASSERT_EQ(c.polyline.size(), 1);
    EXPECT_EQ(c.polyline.first(), Point2(1.25f, 0));
}

TEST(NurbsCurve, NothingFromNoControlPoints)
{
    NurbsCurve c;
    c.degree = 3;
    c.flatten(0.01, false);
    EXPECT_TRUE(c.polyline.isEmpty());
    EXPECT_EQ(c.pointAt(0.5), QPointF());
}

} // namespace

#include "pen/WobblePathProc.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

using P = Point2dConcept<double>;
constexpr double kPi = 3.14159265358979323846;
constexpr double kDeg = kPi / 180.0;

WobblePathProc wobbler(int type, double space, double dx = 1.0, double dy = 1.0, bool on = true)
{
    WobbleParam par;
    par.bEnable = on;
    par.wobbleType = type;
    par.wobbleDiaX = static_cast<float>(dx);
    par.wobbleDiaY = static_cast<float>(dy);
    par.wobbleSpace = static_cast<float>(space);
    WobblePathProc proc;
    proc.setWobblePar(par);
    return proc;
}

std::vector<P> wobbled(const WobblePathProc &proc, const std::vector<P> &points)
{
    std::vector<P> out;
    proc.doWobble(points, out);
    return out;
}

TEST(WobblePath, SineAlongAStraightSegment)
{
    const std::vector<P> out = wobbled(wobbler(1, 0.5), {{0, 0}, {10, 0}});
    ASSERT_EQ(out.size(), 961u);
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) * 0.5 / 48.0;
        EXPECT_NEAR(out[i].x, t, 1e-9) << i;
        EXPECT_NEAR(out[i].y, 0.5 * std::sin(4 * kPi * t), 1e-9) << i;
    }
}

TEST(WobblePath, CornerPointsLieOneSpaceFromEachVertexOnLongEnoughSegments)
{
    struct Case
    {
        double length;
        std::vector<double> xs; // the working polyline along the x axis
    };
    const Case cases[] = {
        {10.0, {0.0, 0.5, 9.5, 10.0}},
        {0.7, {0.0, 0.7}},      // 0.7 <= 1.5 S
        {1.0, {0.0, 0.5, 1.0}}, // 1.0 <= 2.5 S: the point after the start only
    };
    for (const Case &c : cases) {
        const std::vector<P> working = WobblePathProc::workingPolyline({{0, 0}, {c.length, 0}}, 0.5);
        ASSERT_EQ(working.size(), c.xs.size()) << c.length;
        for (std::size_t i = 0; i < working.size(); ++i) {
            EXPECT_DOUBLE_EQ(working[i].x, c.xs[i]) << c.length << " " << i;
            EXPECT_EQ(working[i].y, 0.0) << c.length << " " << i;
        }
    }
    ASSERT_EQ(WobblePathProc::workingPolyline({{3, 4}}, 0.5).size(), 1u);
}

TEST(WobblePath, TheFiguresAtAQuarterPeriod)
{
    // Sample 12 is t = 0.125 on the segment along x, a quarter of the 0.5 period.
    struct Case
    {
        const char *figure;
        int type;
        double x, y;
    };
    const Case cases[] = {
        {"circle turns backwards from the left", 0, -0.375, 0.0},
        {"eight across: p 45, theta 0, r 1", 3, 0.125, 1.0},
        {"eight along", 4, 1.125, 0.0},
        {"any other type is the eight along", 99, 1.125, 0.0},
        {"ellipse: half DX back along the path", 2, -0.375, 0.0},
    };
    for (const Case &c : cases) {
        const std::vector<P> out = wobbled(wobbler(c.type, 0.5), {{0, 0}, {10, 0}});
        ASSERT_GT(out.size(), 12u) << c.figure;
        EXPECT_NEAR(out[12].x, c.x, 1e-9) << c.figure;
        EXPECT_NEAR(out[12].y, c.y, 1e-9) << c.figure;
    }
    // The circle starts on the left of the path at DX / 2, the ellipse at DY / 2.
    EXPECT_NEAR(wobbled(wobbler(0, 0.5, 1.0, 3.0), {{0, 0}, {10, 0}})[0].y, 0.5, 1e-12);
    EXPECT_NEAR(wobbled(wobbler(2, 0.5, 1.0, 3.0), {{0, 0}, {10, 0}})[0].y, 1.5, 1e-12);
}

TEST(WobblePath, AClosedSquareTurnsSmoothlyAtItsStart)
{
    // Closed: the start direction is the chord from (0, 0.5) to (0.5, 0), 315 degrees, so the
    // circle starts at half DX along (cos 45, sin 45), and ends there too.
    const std::vector<P> out = wobbled(wobbler(0, 0.5), {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}});
    ASSERT_EQ(out.size(), 3841u);
    const double r = 0.5 * std::cos(45 * kDeg);
    EXPECT_NEAR(out.front().x, r, 1e-9);
    EXPECT_NEAR(out.front().y, r, 1e-9);
    EXPECT_NEAR(out.back().x, r, 1e-6);
    EXPECT_NEAR(out.back().y, r, 1e-6);
    // Open, the same start looks along the first segment.
    const std::vector<P> open = wobbled(wobbler(0, 0.5), {{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    EXPECT_NEAR(open.front().x, 0.0, 1e-9);
    EXPECT_NEAR(open.front().y, 0.5, 1e-9);
}

TEST(WobblePath, TheTurnBetweenVerticesTakesTheShorterWay)
{
    // Vertex angles 350 (start), 0 (inner), 10 (end); unit segments with S 1 get no corner
    // points. Half way along the first segment the direction is 355, not 175.
    const P v1{std::cos(350 * kDeg), std::sin(350 * kDeg)};
    const P v2{v1.x + std::cos(10 * kDeg), v1.y + std::sin(10 * kDeg)};
    const std::vector<P> out = wobbled(wobbler(0, 1.0), {{0, 0}, v1, v2});
    ASSERT_GT(out.size(), 24u);
    // Circle at phase pi: half DX to the right of the direction.
    const double a = 355 * kDeg;
    const double x = 0.5 * v1.x - 0.5 * std::cos(a + kPi / 2);
    const double y = 0.5 * v1.y - 0.5 * std::sin(a + kPi / 2);
    EXPECT_NEAR(out[24].x, x, 1e-6);
    EXPECT_NEAR(out[24].y, y, 1e-6);
}

TEST(WobblePath, FlaggedPointsGiveTheSameCoordinatesWithFlagZero)
{
    const WobblePathProc proc = wobbler(3, 0.5, 0.8, 1.2);
    const std::vector<P> plain = wobbled(proc, {{0, 0}, {3, 1}, {5, -2}});
    std::vector<MPointF2d> flagged;
    proc.doWobble(std::vector<MPointF2d>{{0, 0, 7u}, {3, 1, 7u}, {5, -2, 7u}}, flagged);
    ASSERT_EQ(flagged.size(), plain.size());
    for (std::size_t i = 0; i < plain.size(); ++i) {
        EXPECT_EQ(flagged[i].x, plain[i].x) << i;
        EXPECT_EQ(flagged[i].y, plain[i].y) << i;
        EXPECT_EQ(flagged[i].pointFlag, 0u) << i;
    }
}

TEST(WobblePath, PointsAlreadyInTheOutputStayInFront)
{
    std::vector<P> out{{-7, -7}, {-8, -8}};
    wobbler(1, 0.5).doWobble({{0, 0}, {10, 0}}, out);
    ASSERT_EQ(out.size(), 963u);
    EXPECT_EQ(out[0].x, -7.0);
    EXPECT_EQ(out[1].y, -8.0);
    EXPECT_NEAR(out[2].x, 0.0, 1e-12);
}

TEST(WobblePath, WhatAllowsNoWobbleLeavesTheOutputExactlyAsItWas)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case
    {
        const char *why;
        WobblePathProc proc;
        std::vector<P> points;
    };
    const Case cases[] = {
        {"wobble off", wobbler(1, 0.5, 1, 1, false), {{0, 0}, {10, 0}}},
        {"space below 0.001", wobbler(1, 0.0005), {{0, 0}, {10, 0}}},
        {"space NaN", wobbler(1, nan), {{0, 0}, {10, 0}}},
        {"space infinite", wobbler(1, inf), {{0, 0}, {10, 0}}},
        {"diameter infinite", wobbler(0, 0.5, inf), {{0, 0}, {10, 0}}},
        {"empty input", wobbler(1, 0.5), {}},
        {"one point: length 0", wobbler(1, 0.5), {{3, 4}}},
        {"equal points: length 0", wobbler(0, 0.5), {{3, 4}, {3, 4}, {3, 4}}},
        {"NaN coordinate", wobbler(1, 0.5), {{0, 0}, {nan, 0}}},
        {"infinite coordinate", wobbler(1, 0.5), {{0, 0}, {inf, 0}}},
        {"length overflows to infinity", wobbler(1, 0.5), {{-1.7e308, 0}, {1.7e308, 0}}},
        {"more samples than the limit", wobbler(1, 0.001), {{0, 0}, {1e6, 0}}},
    };
    for (const Case &c : cases) {
        std::vector<P> out{{1, 2}};
        out.reserve(1);
        c.proc.doWobble(c.points, out);
        ASSERT_EQ(out.size(), 1u) << c.why;
        EXPECT_EQ(out[0].x, 1.0) << c.why;
        EXPECT_EQ(out[0].y, 2.0) << c.why;
    }
    // The limit sits between the two: 48 L / S samples.
    EXPECT_GT(48.0 * 1e6 / 0.001, WobblePathProc::g_maxSamples);
}

} // namespace

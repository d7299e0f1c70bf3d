// Arc fitting and straight-run merging on polylines with known geometry.
#include "CubicBezier.h"
#include "PathFixtures.h"
#include "PathShape.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

constexpr float pi = 3.14159265f;

// A polyline with n segments on a circle around the origin, from angle a0 over sweep; closed
// on its first vertex when the sweep is a whole turn.
std::unique_ptr<PathShape> polygonalArc(float radius, int n, float a0, float sweep)
{
    const bool closed = std::fabs(sweep - 2.0f * pi) < 1e-6f;
    auto path = std::make_unique<PathShape>();
    QVector<PathVertex> &v = path->verts.edit();
    QVector<PathPrim> &p = path->prims.edit();
    const int points = closed ? n : n + 1;
    for (int i = 0; i < points; ++i) {
        const float a = a0 + sweep * float(i) / float(n);
        v.append(PathVertex(Point2(radius * std::cos(a), radius * std::sin(a))));
    }
    for (int i = 0; i < n; ++i)
        p.append(line(i, (i + 1) % points));
    path->invalidate();
    return path;
}

// Worst distance of the path's curves from the circle, sampled along each cubic.
float worstCircleDeviation(const PathShape &p, float radius)
{
    float worst = 0.0f;
    for (const PathPrim &prim : p.prims) {
        const CubicBezier c = p.cubicOf(prim, Transform2());
        for (int k = 0; k <= 20; ++k) {
            const Point2 q = CubicBezierPoint(c, float(k) / 20.0f);
            worst = std::max(worst, std::fabs(q.length() - radius));
        }
    }
    return worst;
}

// The cubic primitives of a path, alone.
std::unique_ptr<PathShape> arcOnly(const PathShape &p)
{
    auto out = std::make_unique<PathShape>();
    out->verts = p.verts.items();
    QVector<PathPrim> cubics;
    for (const PathPrim &prim : p.prims)
        if (prim.kind == PathPrim::Cubic)
            cubics.append(prim);
    out->prims = cubics;
    return out;
}

} // namespace

TEST(PathFit, ClosedPolygonBecomesQuarterArcs)
{
    const float radius = 10.0f;
    auto p = polygonalArc(radius, 32, 0.0f, 2.0f * pi);
    // The sagitta of a 32-gon of radius 10 is about 0.048.
    const float tolerance = 0.1f;
    ASSERT_TRUE(p->fitCurves(tolerance));
    ASSERT_GE(p->prims.size(), 4);
    for (const PathPrim &prim : p->prims) {
        EXPECT_EQ(prim.kind, PathPrim::Cubic);
        const Point2 s = p->verts.at(prim.start).pos;
        const Point2 e = p->verts.at(prim.end).pos;
        // At most a quarter turn: the two ends seen from the centre are 90 degrees apart or less.
        EXPECT_GE(s.normalized().dot(e.normalized()), -1e-4f);
    }
    EXPECT_TRUE(p->isClosed());
    EXPECT_EQ(p->prims.items().last().end, 0);
    EXPECT_LT(worstCircleDeviation(*p, radius), tolerance);
}

TEST(PathFit, OpenArcKeepsItsEndsAndTheLinesBesideIt)
{
    // A slot end: a straight line in, a half circle of 16 lines, a straight line out.
    auto arc = polygonalArc(5.0f, 16, -pi / 2.0f, pi);
    auto p = std::make_unique<PathShape>();
    QVector<PathVertex> v = {PathVertex(Point2(-20, -5))};
    v += arc->verts.items();
    v.append(PathVertex(Point2(-20, 5)));
    QVector<PathPrim> prims;
    for (int i = 0; i + 1 < v.size(); ++i)
        prims.append(line(i, i + 1));
    p->verts = v;
    p->prims = prims;
    p->invalidate();

    ASSERT_TRUE(p->fitCurves(0.05f));
    EXPECT_EQ(p->prims.at(0).kind, PathPrim::Line);
    EXPECT_EQ(p->prims.items().last().kind, PathPrim::Line);
    EXPECT_EQ(p->verts.at(p->prims.at(0).start).pos, Point2(-20, -5));
    EXPECT_EQ(p->verts.at(p->prims.items().last().end).pos, Point2(-20, 5));
    int cubics = 0;
    for (int i = 0; i < p->prims.size(); ++i) {
        const PathPrim &prim = p->prims.at(i);
        cubics += prim.kind == PathPrim::Cubic;
        // Still one chain, connected by index.
        if (i > 0)
            EXPECT_EQ(prim.start, p->prims.at(i - 1).end) << i;
    }
    // A half turn: two quarter arcs, or three where rounding makes a quarter fall short.
    EXPECT_GE(cubics, 2);
    EXPECT_LE(cubics, 3);
    EXPECT_LT(worstCircleDeviation(*arcOnly(*p), 5.0f), 0.05f);
    EXPECT_FALSE(p->isClosed());
}

TEST(PathFit, PathsWithoutArcsStayAsTheyAre)
{
    struct Row
    {
        const char *name;
        std::unique_ptr<PathShape> path;
        float tolerance;
    };
    Row rows[] = {
        {"two primitives", makePath({{0, 0}, {1, 0}, {1, 1}}, {line(0, 1), line(1, 2)}), 1.0f},
        // Three corners of a square turn by more than 90 degrees.
        {"square", makeSquare(), 1.0f},
        {"circle too small", polygonalArc(0.05f, 16, 0.0f, 2.0f * pi), 0.1f},
        {"circle too large", polygonalArc(6000.0f, 400, 0.0f, 2.0f * pi), 1.0f},
        {"lines off the circle", polygonalArc(10.0f, 8, 0.0f, 2.0f * pi), 0.01f},
        {"damaged indices", makePath({{0, 0}, {1, 0}}, {line(0, 1), line(1, 9), line(9, 0)}),
         1.0f},
    };
    for (Row &row : rows) {
        SCOPED_TRACE(row.name);
        const QVector<PathPrim> prims = row.path->prims.items();
        const QVector<PathVertex> verts = row.path->verts.items();
        EXPECT_FALSE(row.path->fitCurves(row.tolerance));
        EXPECT_EQ(row.path->prims.items(), prims);
        EXPECT_EQ(row.path->verts.items(), verts);
    }
}

TEST(PathFit, LineFitStraightensAndMerges)
{
    // A cubic whose handles lie on its chord is a line, even when nothing else changes.
    auto flatCubic = std::make_unique<PathShape>();
    flatCubic->verts.edit() = {PathVertex(Point2(0, 0), Point2(3, 0), Point2(1, 0)),
                               PathVertex(Point2(10, 0), Point2(1, 0), Point2(7, 0))};
    flatCubic->prims.edit() = {cubic(0, 1)};
    flatCubic->invalidate();
    EXPECT_TRUE(LineFit(flatCubic.get(), 0.001f));
    EXPECT_EQ(flatCubic->prims.at(0).kind, PathPrim::Line);

    auto arch = makeArch();
    EXPECT_FALSE(LineFit(arch.get(), 0.001f));
    EXPECT_EQ(arch->prims.at(0).kind, PathPrim::Cubic);

    // A nearly straight run: the middle points stray 0.001 from the chord.
    auto wobbly = makePath({{0, 0}, {1, 0.001f}, {2, 0}, {3, 0.001f}, {4, 0}, {4, 4}},
                           {line(0, 1), line(1, 2), line(2, 3), line(3, 4), line(4, 5)});
    const QVector<PathPrim> before = wobbly->prims.items();
    EXPECT_FALSE(LineFit(wobbly.get(), 0.0001f));
    EXPECT_EQ(wobbly->prims.items(), before);
    EXPECT_TRUE(LineFit(wobbly.get(), 0.01f));
    ASSERT_EQ(wobbly->prims.size(), 2);
    EXPECT_EQ(wobbly->verts.at(wobbly->prims.at(0).start).pos, Point2(0, 0));
    EXPECT_EQ(wobbly->verts.at(wobbly->prims.at(0).end).pos, Point2(4, 0));
    EXPECT_EQ(wobbly->verts.at(wobbly->prims.at(1).end).pos, Point2(4, 4));

    // On a closed outline the run that holds the start reaches back over it.
    auto square = makePath({{5, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}},
                           {line(0, 1), line(1, 2), line(2, 3), line(3, 4), line(4, 0)});
    EXPECT_TRUE(LineFit(square.get(), 0.001f));
    EXPECT_EQ(square->prims.size(), 4);
    EXPECT_TRUE(square->isClosed());
    EXPECT_NEAR(square->signedArea(), 100.0f, 1e-3f);
}

TEST(PathFit, LineFitKeepsPrimitivesItsWalkNeverReaches)
{
    // Vertex numbers out of chain order: merging the run 5 → 1 → 8 marks 6 and 7 as passed,
    // so the walk stops before 6 → 7. That line must stay.
    auto p = makePath({{50, 50}, {5, 0}, {50, 50}, {50, 50}, {50, 50}, {0, 0}, {10, 10},
                       {0, 10}, {10, 0}},
                      {line(5, 1), line(1, 8), line(8, 6), line(6, 7)});
    EXPECT_TRUE(LineFit(p.get(), 0.001f));
    ASSERT_EQ(p->prims.size(), 3);
    float length = 0.0f;
    for (const PathPrim &prim : p->prims)
        length += (p->verts.at(prim.end).pos - p->verts.at(prim.start).pos).length();
    EXPECT_NEAR(length, 30.0f, 1e-4f);
}

TEST(PathFit, TheChosenStartVertexSurvivesFitting)
{
    // A square whose bottom edge is split at its chosen start (5, 0).
    auto square = makePath({{0, 0}, {5, 0}, {10, 0}, {10, 10}, {0, 10}},
                           {line(0, 1), line(1, 2), line(2, 3), line(3, 4), line(4, 0)});
    square->startV = 1;
    std::unique_ptr<PathShape> flat(square->makePath(0.01f, Transform2()));
    ASSERT_GE(flat->startV, 0);
    EXPECT_EQ(flat->verts.at(flat->startV).pos, Point2(5, 0));

    // The circle keeps a vertex where cutting is to start, and arcs on either side of it.
    auto circle = polygonalArc(10.0f, 32, 0.0f, 2.0f * pi);
    circle->startV = 4;
    const Point2 chosen = circle->verts.at(4).pos;
    ASSERT_TRUE(circle->fitCurves(0.1f));
    ASSERT_GE(circle->startV, 0);
    EXPECT_EQ(circle->verts.at(circle->startV).pos, chosen);
    EXPECT_TRUE(circle->isClosed());
}

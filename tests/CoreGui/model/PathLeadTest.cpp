// Lead-ins and lead-outs on a 10 × 10 square, against hand-computed points.
#include "PathFixtures.h"
#include "PathShape.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

// The square from (0,0) counter-clockwise (y up), or the same outline clockwise.
std::unique_ptr<PathShape> square(bool clockwise)
{
    if (!clockwise)
        return makeSquare();
    return makePath({{0, 0}, {0, 10}, {10, 10}, {10, 0}},
                    {line(0, 1), line(1, 2), line(2, 3), line(3, 0)});
}

float chainLength(const PathShape &p, int from, int to)
{
    float sum = 0.0f;
    for (int i = from; i < to; ++i) {
        const PathPrim &prim = p.prims.at(i);
        sum += (p.verts.at(prim.end).pos - p.verts.at(prim.start).pos).length();
    }
    return sum;
}

} // namespace

TEST(PathLead, LeadsOnASquare)
{
    const float r = 4.0f / 3.14159265f;   // a quarter arc 2 long
    struct Row
    {
        const char *name;
        bool clockwise;
        int type;
        float angle;
        Point2 leadInStart;
        Point2 leadOutEnd;
    } rows[] = {
        // Straight on: each lead continues its edge.
        {"straight, angle 0", false, 0, 0.0f, {-2, 0}, {0, -2}},
        // Turned by 90 degrees, both leads lie outside the square.
        {"straight, 90 degrees", false, 0, 90.0f, {0, -2}, {-2, 0}},
        {"straight, 90 degrees, clockwise", true, 0, 90.0f, {-2, 0}, {0, -2}},
        {"arc, 90 degrees", false, 1, 90.0f, {-r, -r}, {-r, -r}},
        // Below a tenth of a degree an arc lead is a straight line.
        {"arc, angle 0", false, 1, 0.0f, {-2, 0}, {0, -2}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        auto p = square(row.clockwise);
        for (PathVertex &v : p->verts.edit())
            v.cp1 = v.cp2 = Point2(0.5f, 0.0f);
        p->addLeadInOut(true, true, 2.0f, row.angle, row.type);

        // The lead-in comes first and ends on the old start; the lead-out is last.
        const int n = p->prims.size();
        ASSERT_GT(n, 5);
        int leadIn = 0;
        while (p->prims.at(leadIn).end != 0)
            ++leadIn;
        ++leadIn;
        const Point2 in = p->verts.at(p->prims.at(0).start).pos;
        EXPECT_NEAR(in.x, row.leadInStart.x, 1e-3f);
        EXPECT_NEAR(in.y, row.leadInStart.y, 1e-3f);
        EXPECT_EQ(p->prims.at(leadIn + 3).end, 0);
        const Point2 out = p->verts.at(p->prims.at(n - 1).end).pos;
        EXPECT_NEAR(out.x, row.leadOutEnd.x, 1e-3f);
        EXPECT_NEAR(out.y, row.leadOutEnd.y, 1e-3f);
        // Flattened arcs are a little shorter than the arc itself.
        const float slack = row.type == 1 && row.angle != 0.0f ? 0.02f : 1e-4f;
        EXPECT_NEAR(chainLength(*p, 0, leadIn), 2.0f, slack);
        EXPECT_NEAR(chainLength(*p, leadIn + 4, n), 2.0f, slack);
        // Lead vertices cut at full power; the outline keeps its own values.
        for (int i = 4; i < p->verts.size(); ++i)
            EXPECT_EQ(p->verts.at(i).cp1, Point2(1.0f, 0.0f)) << i;
        EXPECT_EQ(p->verts.at(0).cp1, Point2(0.5f, 0.0f));
        for (const PathPrim &prim : p->prims)
            EXPECT_EQ(prim.kind, PathPrim::Line);
    }
}

TEST(PathLead, ArcLeadKeepsItsLengthBeyondAQuarterTurn)
{
    auto p = makePath({{0, 0}, {10, 0}}, {line(0, 1)});
    p->addLeadInOut(true, false, 3.0f, 150.0f, 1);
    const int n = p->prims.size();
    ASSERT_GT(n, 2);
    EXPECT_NEAR(chainLength(*p, 0, n - 1), 3.0f, 0.03f);
    // It arrives along the path's own direction.
    const PathPrim &last = p->prims.at(n - 2);
    const Point2 d = (p->verts.at(last.end).pos - p->verts.at(last.start).pos).normalized();
    EXPECT_GT(d.x, 0.99f);
}

TEST(PathLead, NothingToAdd)
{
    struct Row
    {
        const char *name;
        std::unique_ptr<PathShape> path;
        bool in, out;
        float length;
        int type;
        int prims;
    };
    Row rows[] = {
        {"unknown type", makeSquare(), true, true, 2.0f, 2, 4},
        {"none asked", makeSquare(), false, false, 2.0f, 0, 4},
        {"empty path", makePath({}, {}), true, true, 2.0f, 0, 0},
        {"damaged first and last primitive", makePath({{0, 0}, {1, 0}}, {line(5, 1), line(0, 7)}),
         true, true, 2.0f, 0, 2},
        {"length not a number", makeSquare(), true, true, std::nanf(""), 0, 4},
    };
    for (Row &row : rows) {
        SCOPED_TRACE(row.name);
        row.path->addLeadInOut(row.in, row.out, row.length, 30.0f, row.type);
        EXPECT_EQ(row.path->prims.size(), row.prims);
    }
}

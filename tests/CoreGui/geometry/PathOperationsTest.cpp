/*
 * Exercises geometric operations on paths: signed area, gaps, choice of start, vertex merging,
 * joining and containment. Inputs come from coordinate lists or from verts and prims filled in
 * directly, and results are checked by position as well as by count, since a join may reverse a
 * path and renumber its vertices. A join returns a new path, so some tests read the inputs again
 * afterwards. Several containment cases use shapes whose corners or bounds alone would mislead.
 */
#include "GeometryFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

// Reads the stored position without the path's transform, so it matches the drawn one only while
// that transform is identity. Needs at least one primitive.
Point2 startOf(PathShape *p)
{
    return p->verts.at(p->prims.at(0).start).pos;
}

Point2 endOf(PathShape *p)
{
    return p->verts.at(p->prims.at(p->prims.size() - 1).end).pos;
}

TEST(PathOperations, SignedAreaFollowsOrientationAndTransform)
{
    std::unique_ptr<PathShape> sq(newSquare(0, 0, 10));
    EXPECT_FLOAT_EQ(sq->signedArea(), 100.0f);
    sq->reverse();
    EXPECT_FLOAT_EQ(sq->signedArea(), -100.0f);
    Transform2 twice;
    twice.m11 = twice.m22 = 2;
    EXPECT_FLOAT_EQ(sq->signedArea(&twice), -400.0f);
    std::unique_ptr<PathShape> open(newPolyline({{0, 0}, {10, 0}, {10, 10}}));
    EXPECT_FLOAT_EQ(open->signedArea(), 50.0f);     // closed by its missing edge
}

TEST(PathOperations, FindGapNamesTheFreeEnds)
{
    std::unique_ptr<PathShape> sq(newSquare(0, 0, 10));
    int first = -1, last = -1;
    EXPECT_FALSE(sq->findGap(first, last));
    std::unique_ptr<PathShape> open(newPolyline({{0, 0}, {10, 0}, {10, 10}}));
    ASSERT_TRUE(open->findGap(first, last));
    EXPECT_EQ(first, 0);
    EXPECT_EQ(last, 1);
}

TEST(PathOperations, SetStartPrimitiveRotatesAndIgnoresBadIndices)
{
    std::unique_ptr<PathShape> sq(newSquare(0, 0, 10));
    sq->setStartPrimitive(2);
    // Primitive 2 is the third side, starting at (10,10); index 7 lies past the four sides and
    // must change nothing.
    EXPECT_EQ(startOf(sq.get()), Point2(10, 10));
    sq->setStartPrimitive(7);
    EXPECT_EQ(startOf(sq.get()), Point2(10, 10));
    EXPECT_TRUE(sq->isClosed());
}

TEST(PathOperations, MergeDuplicateVerticesSharesEqualOnesAndKeepsTheStartVertex)
{
    std::unique_ptr<PathShape> p(newPolyline({{0, 0}, {10, 0}, {10, 0}, {10, 10}}));
    // The two lines meet at (10,0) through separate vertices 1 and 2, so they touch in position
    // but not by index until the merge. Afterwards vertex 3 no longer exists, and startV has to be
    // renumbered along with the primitives.
    p->prims.edit() = {{PathPrim::Line, 0, 1}, {PathPrim::Line, 2, 3}};
    p->startV = 3;
    p->mergeDuplicateVertices();
    EXPECT_EQ(p->verts.size(), 3);
    EXPECT_EQ(p->prims.at(0).end, p->prims.at(1).start);
    EXPECT_EQ(p->verts.at(p->startV).pos, Point2(10, 10));
}

// One placement of b against the fixed line a from (0,0) to (10,0), with the ends the result must
// have. In the result a comes first, reversed if its start is the meeting end, and b follows,
// reversed if its end is. In StartToEnd both turn: (10,0) to (0,0), then on to (-10,0).
struct JoinCase
{
    const char *name;
    Point2 b0, b1;
    Point2 start, end;
};

class JoinOpenPaths : public testing::TestWithParam<JoinCase> {};

TEST_P(JoinOpenPaths, JoinsTheClosestPairOfEnds)
{
    const JoinCase &c = GetParam();
    std::unique_ptr<PathShape> a(newLine({0, 0}, {10, 0}));
    std::unique_ptr<PathShape> b(newLine(c.b0, c.b1));
    std::unique_ptr<PathShape> joined(joinOpenPaths(a.get(), b.get(), 0.1f, 0.0025f));
    ASSERT_TRUE(joined);
    EXPECT_EQ(joined->prims.size(), 2);
    EXPECT_EQ(joined->verts.size(), 3);
    EXPECT_EQ(startOf(joined.get()), c.start);
    EXPECT_EQ(endOf(joined.get()), c.end);
    EXPECT_EQ(a->verts.at(0).pos, Point2(0, 0));    // inputs unchanged
}

INSTANTIATE_TEST_SUITE_P(
    PathOperations, JoinOpenPaths,
    testing::Values(JoinCase{"EndToStart", {10, 0}, {20, 0}, {0, 0}, {20, 0}},
                    JoinCase{"EndToEnd", {20, 0}, {10.05f, 0}, {0, 0}, {20, 0}},
                    JoinCase{"StartToEnd", {-10, 0}, {0, 0}, {10, 0}, {-10, 0}},
                    JoinCase{"StartToStart", {0, 0}, {0, 10}, {10, 0}, {0, 10}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(PathOperations, JoinClosesWhenTheNewEndsMeet)
{
    std::unique_ptr<PathShape> a(newPolyline({{0, 0}, {10, 0}, {10, 10}}));
    std::unique_ptr<PathShape> b(newPolyline({{10, 10}, {0, 10}, {0, 0.001f}}));
    std::unique_ptr<PathShape> joined(joinOpenPaths(a.get(), b.get(), 0.1f, 0.0025f));
    ASSERT_TRUE(joined);
    EXPECT_TRUE(joined->isClosed());
    // Of 3 + 3 vertices one goes at the junction (10,10) and one more where (0,0.001) meets (0,0),
    // leaving four.
    EXPECT_EQ(joined->verts.size(), 4);
}

TEST(PathOperations, JoinAtTheNamedEnds)
{
    // a: (0,0)-(10,0)-(10,10); b: (0,10.5)-(0,0.5). Joined at a's end and b's start, b's line
    // runs on from (10,10) to (0,0.5), which lies 0.5 from a's start: the result closes at a
    // tolerance of 1 and stays open at 0.4.
    std::unique_ptr<PathShape> a(newPolyline({{0, 0}, {10, 0}, {10, 10}}));
    std::unique_ptr<PathShape> b(newPolyline({{0, 10.5f}, {0, 0.5f}}));
    for (float tolerance : {1.0f, 0.4f}) {
        SCOPED_TRACE(tolerance);
        // Each end is named by a primitive index and a flag, true for that primitive's end and
        // false for its start. The named ends lie about 10 apart, beyond either tolerance, so the
        // tolerance decides only whether the result closes, not whether the join happens.
        std::unique_ptr<PathShape> joined(a->joinAt(b.get(), 1, true, 0, false, tolerance));
        ASSERT_TRUE(joined);
        EXPECT_EQ(joined->prims.size(), 3); // b's first primitive starts at a's end vertex
        EXPECT_EQ(joined->isClosed(), tolerance > 0.5f);
        EXPECT_EQ(startOf(joined.get()), Point2(0, 0));
    }
    EXPECT_EQ(a->prims.size(), 2); // inputs unchanged
    EXPECT_EQ(b->prims.size(), 1);
}

TEST(PathOperations, JoinRefusesFarEndsClosedPathsAndItself)
{
    std::unique_ptr<PathShape> a(newLine({0, 0}, {10, 0}));
    std::unique_ptr<PathShape> far(newLine({10.2f, 0}, {20, 0}));
    // Its first corner lies exactly on a's end at (10,0), so it is refused for being closed and
    // not for distance. The line far fails by distance, 0.2 against 0.1.
    std::unique_ptr<PathShape> loop(newSquare(10, 0, 5));
    EXPECT_EQ(joinOpenPaths(a.get(), far.get(), 0.1f, 0.0025f), nullptr);
    EXPECT_EQ(joinOpenPaths(a.get(), loop.get(), 0.1f, 0.0025f), nullptr);
    EXPECT_EQ(joinOpenPaths(a.get(), a.get(), 0.1f, 0.0025f), nullptr);
}

TEST(PathOperations, JoinBakesTheTransforms)
{
    std::unique_ptr<PathShape> a(newLine({0, 0}, {10, 0}));
    std::unique_ptr<PathShape> b(newLine({0, 0}, {10, 0}));
    Transform2 shift;
    // The stored points of a and b are the same; only the shift puts b at (10,0) to (20,0). A join
    // of the stored points could not end at x 20.
    shift.dx = 10;
    b->setTransform(shift);
    std::unique_ptr<PathShape> joined(joinOpenPaths(a.get(), b.get(), 0.1f, 0.0025f));
    ASSERT_TRUE(joined);
    EXPECT_TRUE(joined->transform.isIdentity());
    EXPECT_EQ(endOf(joined.get()), Point2(20, 0));
}

TEST(PathOperations, CurvedOutlineContainsOnlyWhatLiesInside)
{
    // A circle of radius 10 from four cubics.
    auto circle = std::make_unique<PathShape>();
    // Length of the handles, about 0.5523 of the radius, as is usual for a quarter circle. In each
    // vertex the second point steers the primitive that leaves it and the third the one that
    // arrives.
    const float k = 5.5228f;
    circle->verts.edit() = {PathVertex({10, 0}, {10, k}, {10, -k}), PathVertex({0, 10}, {-k, 10}, {k, 10}),
                            PathVertex({-10, 0}, {-10, -k}, {-10, k}), PathVertex({0, -10}, {k, -10}, {-k, -10})};
    circle->prims.edit() = {{PathPrim::Cubic, 0, 1}, {PathPrim::Cubic, 1, 2}, {PathPrim::Cubic, 2, 3},
                            {PathPrim::Cubic, 3, 0}};
    circle->invalidate();
    std::unique_ptr<PathShape> inside(newSquare(-5, -5, 10));
    // Spans 5 to 9 on both axes: (5,5) is about 7.07 from the centre, but (9,9) is about 12.73,
    // beyond the radius of 10.
    std::unique_ptr<PathShape> corner(newSquare(5, 5, 4));     // inside the box, outside the arc
    EXPECT_TRUE(circle->containsPath(inside.get()));
    EXPECT_FALSE(circle->containsPath(corner.get()));
    EXPECT_FALSE(inside->containsPath(circle.get()));
}

TEST(PathOperations, PathInsidePathRejectsCrossingEdges)
{
    std::unique_ptr<PathShape> outer(newPolyline({{0, 0}, {20, 0}, {20, 20}, {10, 5}, {0, 20}}, true));
    std::unique_ptr<PathShape> below(newSquare(8, 1, 3));
    // All four corners are inside, since at x 5 and x 15 the notch edges stand at height 12.5,
    // above the corners at 12. The side at y 8 still crosses the notch, whose tip is (10,5), so
    // testing corners alone would accept it.
    std::unique_ptr<PathShape> across(newPolyline({{5, 8}, {15, 8}, {15, 12}, {5, 12}}, true));
    EXPECT_TRUE(pathInsidePath(outer.get(), below.get()));
    EXPECT_FALSE(pathInsidePath(outer.get(), across.get()));
}

} // namespace

namespace {

// A U of nine vertices (30 wide, notch x 10..20 above y 10), its bottom edge a straight line
// or a straight cubic, and a 13-sided polygon across the notch whose bounds' corners all lie
// in the arms.
std::unique_ptr<PathShape> uOutline(bool curvedBottom)
{
    auto u = std::make_unique<PathShape>();
    const Point2 pts[] = {{0, 0}, {15, 0}, {30, 0}, {30, 30}, {20, 30},
                          {20, 10}, {10, 10}, {10, 30}, {0, 30}};
    QVector<PathVertex> &v = u->verts.edit();
    for (Point2 p : pts)
        v.append(PathVertex(p));
    QVector<PathPrim> &prims = u->prims.edit();
    for (int i = 0; i < 9; ++i)
        prims.append({PathPrim::Line, i, (i + 1) % 9});
    if (curvedBottom) {
        // Handles at one third and two thirds of the edge from (0,0) to (15,0) keep it straight,
        // so the two variants differ only in the primitive's kind.
        prims[0].kind = PathPrim::Cubic;
        v[0].cp1 = Point2(5, 0);
        v[1].cp2 = Point2(10, 0);
    }
    u->invalidate();
    return u;
}

std::unique_ptr<PathShape> acrossTheNotch()
{
    std::vector<Point2> ring;
    for (int k = 0; k < 13; ++k) {
        const float a = 6.2831853f * float(k) / 13.0f;
        // Points on an ellipse about (15,20) with radii 8 and 4. Its bounds run from about x 7 to
        // 23, so their corners fall in the arms while its middle spans the notch.
        ring.push_back(Point2(15 + 8 * std::cos(a), 20 + 4 * std::sin(a)));
    }
    auto p = std::make_unique<PathShape>();
    for (Point2 q : ring)
        p->verts.edit().append(PathVertex(q));
    for (int k = 0; k < 13; ++k)
        p->prims.edit().append({PathPrim::Line, k, (k + 1) % 13});
    p->invalidate();
    return p;
}

TEST(PathContainment, CornersInsideAUDoNotMakeAPolygonAcrossItsNotchContained)
{
    for (bool curved : {false, true}) {
        auto u = uOutline(curved);
        auto across = acrossTheNotch();
        EXPECT_FALSE(u->containsPath(across.get())) << (curved ? "curved" : "lines");
        // still true for what does lie inside the bottom bar
        std::unique_ptr<PathShape> bar(newSquare(2, 2, 5));
        EXPECT_TRUE(u->containsPath(bar.get()));
    }
    auto u = uOutline(false);
    auto across = acrossTheNotch();
    EXPECT_FALSE(pathInsidePath(u.get(), across.get()));
}

TEST(PathContainment, PointsOnTheBoundaryAndOpenOutersCountAsInside)
{
    std::unique_ptr<PathShape> sq(newSquare(0, 0, 10));
    EXPECT_TRUE(sq->containsPoint(Point2(10, 5))) << "on the right edge";
    EXPECT_TRUE(sq->containsPoint(Point2(5, 10))) << "on the top edge";
    EXPECT_FALSE(sq->containsPoint(Point2(10.01f, 5)));
    // three sides only: closed by the step from the last end back to the first start
    std::unique_ptr<PathShape> open(newPolyline({{0, 0}, {10, 0}, {10, 10}, {0, 10}}));
    std::unique_ptr<PathShape> inner(newSquare(2, 2, 3));
    EXPECT_TRUE(open->containsPath(inner.get()));
    // an inner touching the outer's edge from inside is contained
    std::unique_ptr<PathShape> touching(newSquare(0, 2, 3));
    EXPECT_TRUE(sq->containsPath(touching.get()));
}

} // namespace

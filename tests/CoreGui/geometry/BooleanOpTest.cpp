/*
 * Runs boolean operations on small closed outlines and checks what comes back: null when nothing
 * is left, one path, or a group when there are several outlines. The fixture swaps the global
 * layer list for four layers of its own and keeps the operands in a list that owns them. Each run
 * leaves its shape in op.result, which has to be deleted and set to null before the next run.
 * Results are judged mainly by the number of paths, their layer and their summed area.
 */
#include "BooleanOp.h"
#include "GeometryFixtures.h"
#include "GroupShape.h"
#include "LayerLists.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

namespace {

struct BooleanFixture : testing::Test
{
    BooleanFixture()
    {
        // The layer list is global and is about to point into this fixture, so the old one is kept
        // and put back before the layers go away.
        saved = vectorLayers;
        vectorLayers = {&layers[0].setting, &layers[1].setting, &layers[2].setting,
                        &layers[3].setting};
    }
    ~BooleanFixture() override
    {
        vectorLayers = saved;
        // Frees what the last run of a test left behind; after a run without a result this is
        // null, which delete accepts.
        delete op.result;
    }
    // Makes a square with its lower-left corner at x, y, owned by the fixture and put on one of
    // the four test layers.
    PathShape *square(float x, float y, float side, int layer = 0)
    {
        PathShape *p = shapes.add(newSquare(x, y, side));
        p->cutSetting = &layers[layer].setting;
        return p;
    }
    // The pointer returned is op.result itself, not a copy, so deleting it without clearing
    // op.result would make the destructor delete it again.
    Shape *run(Shape *a, Shape *b, int mode)
    {
        op.first = a;
        op.second = b;
        op.run(mode, false, false);
        return op.result;
    }
    // Gives an empty list for null. The children of a group are cast without a look at their type,
    // so this holds only for a flat group of paths.
    static QVector<PathShape *> pathsOf(Shape *s)
    {
        QVector<PathShape *> out;
        if (s && s->type() == Shape::Kind_Path)
            out.append(static_cast<PathShape *>(s));
        else if (s && s->type() == Shape::Kind_Group)
            for (Shape *c = static_cast<GroupShape *>(s)->firstChild(); c; c = c->nextShape())
                out.append(static_cast<PathShape *>(c));
        return out;
    }
    // Each outline counts with its absolute area, so a hole is added and not taken off: a 10 mm
    // square with a 4 mm hole gives 100 + 16 = 116.
    static float areaOf(Shape *s)
    {
        float sum = 0;
        for (PathShape *p : pathsOf(s))
            sum += std::fabs(p->signedArea());
        return sum;
    }

    TestLayer layers[4] = {TestLayer(0), TestLayer(1), TestLayer(2), TestLayer(3)};
    QVector<CutSetting *> saved;
    OwnedShapes shapes;
    BooleanOp op;
};

TEST_F(BooleanFixture, ModesGiveTheExpectedPaths)
{
    struct Case
    {
        const char *name;
        int mode;
        Point2 second;      // lower-left corner of the second square
        float side;
        int paths;          // -1: no result
        bool grouped;
        float area;         // summed area of the outlines
    };
    // The first square is always 10 by 10 at the origin. One shifted by 5, 5 shares 25 with it:
    // the difference is 100 − 25 = 75 and the union 200 − 25 = 175.
    const Case cases[] = {
        {"difference of overlapping squares", BooleanOp::Mode_Difference, {5, 5}, 10, 1, false,
         75},
        {"difference with a square inside: outline and hole", BooleanOp::Mode_Difference,
         {2, 2}, 4, 2, true, 116},
        {"intersection of overlapping squares", BooleanOp::Mode_Intersection, {5, 5}, 10, 1,
         false, 25},
        {"union of overlapping squares", BooleanOp::Mode_Union, {5, 5}, 10, 1, false, 175},
        {"union of disjoint squares", BooleanOp::Mode_Union, {20, 0}, 10, 2, true, 200},
        {"exclusive or of equal squares", BooleanOp::Mode_Xor, {0, 0}, 10, -1, false, 0},
        {"an unknown mode is a difference", 7, {5, 5}, 10, 1, false, 75},
        {"intersection of disjoint squares", BooleanOp::Mode_Intersection, {20, 0}, 10, -1,
         false, 0},
    };
    for (const Case &c : cases) {
        Shape *r = run(square(0, 0, 10), square(c.second.x, c.second.y, c.side), c.mode);
        if (c.paths < 0) {
            EXPECT_EQ(r, nullptr) << c.name;
            continue;
        }
        ASSERT_NE(r, nullptr) << c.name;
        // A group is expected only when there is more than one outline; a single one comes back as
        // a bare path.
        EXPECT_EQ(r->type() == Shape::Kind_Group, c.grouped) << c.name;
        EXPECT_EQ(pathsOf(r).size(), c.paths) << c.name;
        EXPECT_NEAR(areaOf(r), c.area, 0.01f) << c.name;
        for (PathShape *p : pathsOf(r))
            EXPECT_TRUE(p->isClosed()) << c.name;
        delete op.result;
        op.result = nullptr;
    }
}

TEST_F(BooleanFixture, ResultTakesTheLayerMostOutlinesUseLowerIndexOnTies)
{
    // One operand with two outlines on layer 2 against a single outline on layer 1: the vote goes
    // by outlines, two to one, not by operands.
    GroupShape pair;
    PathShape *a = newSquare(0, 0, 1), *b = newSquare(3, 0, 1);
    a->cutSetting = b->cutSetting = &layers[2].setting;
    pair.addChild(a, false);
    pair.addChild(b, false);
    Shape *r = run(&pair, square(6, 0, 1, 1), BooleanOp::Mode_Union);
    ASSERT_NE(r, nullptr);
    for (PathShape *p : pathsOf(r))
        EXPECT_EQ(p->cutSetting, &layers[2].setting);
    delete op.result;
    op.result = nullptr;

    // One outline each on layers 3 and 1 is a tie. Layer 1 wins although it belongs to the second
    // operand, so the order of the operands does not decide.
    r = run(square(0, 0, 1, 3), square(6, 0, 1, 1), BooleanOp::Mode_Union);
    ASSERT_NE(r, nullptr);
    for (PathShape *p : pathsOf(r))
        EXPECT_EQ(p->cutSetting, &layers[1].setting);
}

TEST_F(BooleanFixture, NearlyEqualResultPointsMergeIntoOne)
{
    // A square whose top-left corner is doubled by a point 0.008 by 0.005 away.
    PathShape *notched = shapes.add(newPolyline(
            {{0, 0}, {10, 0}, {10, 10}, {0.008f, 10.005f}, {0, 10}}, true));
    notched->cutSetting = &layers[0].setting;
    // The second square covers −5 … 25 and holds the whole outline, so the intersection cuts
    // nothing and the lost point can only come from merging.
    Shape *r = run(notched, square(-5, -5, 30), BooleanOp::Mode_Intersection);
    ASSERT_NE(r, nullptr);
    ASSERT_EQ(r->type(), Shape::Kind_Path);
    auto *p = static_cast<PathShape *>(r);
    // Five points go in and four come out; a closed path has as many segments as points.
    EXPECT_EQ(p->verts.size(), 4);
    EXPECT_EQ(p->prims.size(), 4);
    bool merged = false;
    // The whole path is searched, since its starting point is not fixed. The middle is (0.008 + 0)
    // / 2 = 0.004 and (10.005 + 10) / 2 = 10.0025, and the tolerance of 0.0005 is too tight for
    // either original point to match.
    for (const PathVertex &v : p->verts)
        merged = merged || (std::fabs(v.pos.x - 0.004f) < 0.0005f
                            && std::fabs(v.pos.y - 10.0025f) < 0.0005f);
    EXPECT_TRUE(merged) << "the two corner points meet half way";
}

TEST_F(BooleanFixture, UnusableCoordinatesLeaveTheirOutlineOut)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // 1e30 is a finite number, so a test for infinity and NaN alone would let it through.
    for (float bad : {1e30f, nan, std::numeric_limits<float>::infinity()}) {
        PathShape *broken = shapes.add(newPolyline({{0, 0}, {bad, 0}, {10, 10}}, true));
        broken->cutSetting = &layers[0].setting;
        // as the subject nothing is left; as the clip the square stays whole
        EXPECT_EQ(run(broken, square(0, 0, 10), BooleanOp::Mode_Difference), nullptr) << bad;
        // The broken outline drops out of the operation, and the square keeps its full area of
        // 100.
        Shape *r = run(square(0, 0, 10), broken, BooleanOp::Mode_Difference);
        ASSERT_NE(r, nullptr) << bad;
        EXPECT_NEAR(areaOf(r), 100, 0.01f);
        delete op.result;
        op.result = nullptr;
    }
}

} // namespace

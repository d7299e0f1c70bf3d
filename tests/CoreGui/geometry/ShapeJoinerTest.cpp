/*
 * Joins small sets of lines and curves and checks how many paths remain, how their primitives run
 * and which inputs survive. Shapes enter through add(), which gives them a cut setting; join()
 * then runs the joiner without undo and returns the entries of its result that are not null.
 * JoinChain scales this up to polygons of as many as 601 scrambled sides. The last test looks
 * separately at how nested groups are flattened.
 */
#include "GeometryFixtures.h"
#include "GroupShape.h"
#include "ProgressReporter.h"
#include "ShapeJoiner.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Inputs of a non-undoable join: the joiner deletes the shapes it consumes and the test owns
// whatever it hands back.
struct JoinFixture : testing::Test
{
    ~JoinFixture() override
    {
        // Entries may be null, which delete ignores. After a join, inputs can hold addresses of
        // deleted shapes, so it is freed only when the result is empty and nothing was handed
        // back.
        for (Shape *s : joiner.result)
            delete s;
        if (joiner.result.isEmpty())
            qDeleteAll(inputs);
    }
    PathShape *add(PathShape *p, CutSetting *s = nullptr)
    {
        p->cutSetting = s ? s : &layer.setting;
        inputs.append(p);
        return p;
    }
    QVector<PathShape *> join(float tolerance)
    {
        joiner.undoable = false;
        joiner.showProgress = false;
        joiner.tolerance = tolerance;
        joiner.setShapes(inputs);
        EXPECT_TRUE(joiner.join());
        QVector<PathShape *> out;
        for (Shape *s : joiner.result)
            if (s)
                out.append(static_cast<PathShape *>(s));
        return out;
    }
    // Goes through the primitive's vertex index because the order of the vertices need not follow
    // the path. The position is local, without the shape's transform.
    static Point2 startOf(PathShape *p) { return p->verts.at(p->prims.at(0).start).pos; }
    static Point2 endOf(PathShape *p) { return p->verts.at(p->prims.at(p->prims.size() - 1).end).pos; }

    TestLayer layer{0};
    QVector<Shape *> inputs;
    ShapeJoiner joiner;
};

struct GapCase
{
    const char *name;
    float gap;
    int pieces;
};

class JoinGap : public JoinFixture, public testing::WithParamInterface<GapCase> {};

TEST_P(JoinGap, EndsWithinTheToleranceJoin)
{
    add(newLine({0, 0}, {10, 0}));
    // The tolerance is 0.05, so a gap of 0.049 leaves one path and one of 0.051 leaves two.
    add(newLine({10 + GetParam().gap, 0}, {20, 0}));
    EXPECT_EQ(join(0.05f).size(), GetParam().pieces);
}

INSTANTIATE_TEST_SUITE_P(Joiner, JoinGap,
                         testing::Values(GapCase{"Inside", 0.049f, 1}, GapCase{"Outside", 0.051f, 2}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(JoinFixture, NearestEndWinsThenTheStraightestContinuation)
{
    PathShape *stem = add(newLine({0, 0}, {10, 0}));
    // Three ends meet at exactly (10, 0), so distance cannot decide and the direction has to.
    add(newLine({10, 0}, {10, 10}));     // turns left
    add(newLine({10, 0}, {20, 0}));      // straight on
    const QVector<PathShape *> out = join(0.25f);
    ASSERT_EQ(out.size(), 2);
    Q_UNUSED(stem)
    bool straight = false;
    // The joined path may run either way, so (20, 0) can be its start or its end. A join with the
    // turning line would also have two primitives, but would end at (10, 10).
    for (PathShape *p : out)
        straight |= p->prims.size() == 2 && (endOf(p) == Point2(20, 0) || startOf(p) == Point2(20, 0));
    EXPECT_TRUE(straight);
}

TEST_F(JoinFixture, ShuffledChainBecomesOneClosedPath)
{
    add(newLine({10, 10}, {0, 10}));
    add(newLine({0, 0}, {10, 0}));
    // Stops 0.001 short of the corner, within the tolerance, so the loop has to close across a
    // small gap too.
    add(newLine({0, 10}, {0, 0.001f}));
    add(newLine({10, 0}, {10, 10}));
    const QVector<PathShape *> out = join(0.05f);
    ASSERT_EQ(out.size(), 1);
    EXPECT_EQ(out[0]->prims.size(), 4);
    EXPECT_TRUE(out[0]->isClosed());
}

TEST_F(JoinFixture, DifferentLayersNeverJoin)
{
    TestLayer other(1);
    // The ends coincide, so the different cut setting is the one thing that keeps the lines apart.
    add(newLine({0, 0}, {10, 0}));
    add(newLine({10, 0}, {20, 0}), &other.setting);
    EXPECT_EQ(join(0.25f).size(), 2);
}

TEST_F(JoinFixture, RectangleDrawnTwiceAsEightLinesGivesTwoClosedRectangles)
{
    // Four line ends coincide at each corner. The joiner must close a loop after four sides
    // instead of running on into the second copy.
    for (int copy = 0; copy < 2; ++copy) {
        add(newLine({0, 0}, {10, 0}));
        add(newLine({10, 0}, {10, 5}));
        add(newLine({10, 5}, {0, 5}));
        add(newLine({0, 5}, {0, 0}));
    }
    const QVector<PathShape *> out = join(0.05f);
    ASSERT_EQ(out.size(), 2);
    for (PathShape *p : out) {
        EXPECT_TRUE(p->isClosed());
        EXPECT_EQ(p->prims.size(), 4);
    }
}

TEST_F(JoinFixture, ClosedLoopIsLeftAlone)
{
    PathShape *loop = add(newSquare(0, 0, 10));
    // Touches the square's corner, but a closed path has no free end to offer, so both shapes come
    // back and the square is the same object.
    add(newLine({0, 0}, {-10, 0}));
    const QVector<PathShape *> out = join(0.25f);
    ASSERT_EQ(out.size(), 2);
    EXPECT_TRUE(out.contains(loop));
}

TEST_F(JoinFixture, NothingToJoinKeepsEveryShape)
{
    PathShape *a = add(newLine({0, 0}, {1, 0}));
    PathShape *b = add(newLine({5, 0}, {6, 0}));
    // Compares addresses: shapes that found no partner are handed back themselves, in input order.
    EXPECT_EQ(join(0.25f), (QVector<PathShape *>{a, b}));
    EXPECT_EQ(joiner.result.size(), 2);
}

TEST_F(JoinFixture, ResultMarksJoinedAwayShapesWithNull)
{
    add(newLine({0, 0}, {10, 0}));
    add(newLine({10, 0}, {20, 0}));
    add(newLine({50, 0}, {60, 0}));
    join(0.25f);
    // Three inputs and one join: the result keeps one entry per input, and the line absorbed by
    // the other leaves a null.
    ASSERT_EQ(joiner.result.size(), 3);
    EXPECT_EQ(joiner.result.count(nullptr), 1);
}

// A cubic from a to b whose handles lie at a third and two thirds of the chord.
PathShape *newStraightCubic(Point2 a, Point2 b)
{
    auto *path = new PathShape;
    const Point2 d = b - a;
    // cp1 is the handle leaving a vertex and cp2 the one arriving, so the cubic uses cp1 of a and
    // cp2 of b. The other two handles belong to no primitive.
    path->verts.edit() = {PathVertex(a, a + d * (1.0f / 3.0f), {1, 0}),
                          PathVertex(b, {1, 0}, a + d * (2.0f / 3.0f))};
    path->prims.edit() = {{PathPrim::Cubic, 0, 1}};
    path->invalidate();
    return path;
}

struct ChainCase
{
    const char *name;
    int sides;
    int reverseEvery;   // every k-th piece drawn backwards (0: none)
    int cubicEvery;     // every k-th piece a cubic (0: none)
    float gap;          // each piece starts this far along x from where the last ended
};

class JoinChain : public JoinFixture, public testing::WithParamInterface<ChainCase> {};

// The sides of a polygon, given in a scrambled order and direction, join into the one closed
// polygon: each primitive runs between neighbouring corners and every cubic keeps its handles.
TEST_P(JoinChain, ScrambledSidesBecomeTheClosedPolygon)
{
    const ChainCase &c = GetParam();
    const int n = c.sides;
    // Corners lie on a circle of radius 100; i % n makes corner(n) the first corner again. Even
    // with 601 sides neighbours are about 1.05 apart, far more than the tolerance of 0.01, so only
    // ends meant to meet can join.
    auto corner = [n](int i) {
        const double t = 2.0 * M_PI * (i % n) / n;
        return Point2(float(100.0 * std::cos(t)), float(100.0 * std::sin(t)));
    };
    for (int k = 0; k < n; ++k) {
        // 7919 is prime and no multiple of the side counts used, so i takes each value from 0 to n
        // - 1 once. For n = 600 it starts 0, 119, 238. A side count divisible by 7919 would break
        // this.
        const int i = int((qint64(k) * 7919) % n);
        Point2 a = corner(i) + Point2(c.gap, 0), b = corner(i + 1);
        if (c.reverseEvery && k % c.reverseEvery == 0)
            std::swap(a, b);
        // Reversal goes by k, the order of drawing, but curves go by i, the place on the polygon,
        // so the number of cubics does not depend on the shuffle.
        add(c.cubicEvery && i % c.cubicEvery == 0 ? newStraightCubic(a, b) : newLine(a, b));
    }
    const QVector<PathShape *> out = join(0.01f);
    ASSERT_EQ(out.size(), 1);
    PathShape *p = out[0];
    EXPECT_TRUE(p->isClosed());
    ASSERT_EQ(p->prims.size(), n);
    EXPECT_EQ(p->verts.size(), n);
    // A joined vertex may lie at either of the two ends that met, so it can be off its corner by
    // the gap, plus rounding.
    const float slack = c.gap + 1e-3f;
    auto cornerOf = [&](Point2 q) {
        for (int i = 0; i < n; ++i)
            if ((q - corner(i)).length() <= slack)
                return i;
        return -1;
    };
    int cubics = 0;
    const int first = cornerOf(p->verts.at(p->prims.at(0).start).pos);
    // The path may run round the polygon either way. n - 1 is one step back modulo n without going
    // negative: for n = 3 from corner 0 it visits 0, 2, 1.
    const int step = cornerOf(p->verts.at(p->prims.at(0).end).pos) == (first + 1) % n ? 1 : n - 1;
    for (int k = 0; k < n; ++k) {
        const PathPrim &q = p->prims.at(k);
        const PathVertex &s = p->verts.at(q.start), &e = p->verts.at(q.end);
        const int from = (first + k * step) % n, to = (from + step) % n;
        ASSERT_EQ(cornerOf(s.pos), from) << k;
        ASSERT_EQ(cornerOf(e.pos), to) << k;
        // Neighbouring primitives must share the vertex itself, not just its position.
        if (k > 0)
            EXPECT_EQ(q.start, p->prims.at(k - 1).end);
        if (q.kind != PathPrim::Cubic)
            continue;
        ++cubics;
        const Point2 d = e.pos - s.pos;
        // When a curve is reversed its handles have to swap. They lie symmetrically at one and two
        // thirds, so the same check holds for both directions.
        EXPECT_LE((s.cp1 - (s.pos + d * (1.0f / 3.0f))).length(), 2 * slack) << k;
        EXPECT_LE((e.cp2 - (s.pos + d * (2.0f / 3.0f))).length(), 2 * slack) << k;
    }
    // Rounded up, since i = 0 counts: 601 sides with every fifth a curve give 605 / 5 = 121.
    EXPECT_EQ(cubics, c.cubicEvery ? (n + c.cubicEvery - 1) / c.cubicEvery : 0);
}

INSTANTIATE_TEST_SUITE_P(
        Joiner, JoinChain,
        testing::Values(ChainCase{"Lines", 600, 0, 0, 0.0f}, ChainCase{"Reversed", 600, 3, 0, 0.0f},
                        ChainCase{"CurvesAndGaps", 601, 2, 5, 0.002f},
                        ChainCase{"Triangle", 3, 2, 2, 0.001f}),
        [](const auto &info) { return std::string(info.param.name); });

TEST_F(JoinFixture, MovedPiecesJoinWhereTheyAreDrawn)
{
    PathShape *moved = add(newLine({0, 0}, {10, 0}));
    moved->setTransform(Transform2::fromTranslation({100, 0}));
    add(newLine({110, 0}, {120, 0}));
    add(newLine({10, 0}, {20, 0}));     // meets the moved piece only where it would lie unmoved
    const QVector<PathShape *> out = join(0.01f);
    ASSERT_EQ(out.size(), 2);
    int joined = 0;
    for (PathShape *p : out) {
        if (p->prims.size() != 2)
            continue;
        ++joined;
        // The moved line covers 100 to 110 and its partner 110 to 120. Joining raw vertices
        // without the transform would give another box.
        const Rect2 box = p->boundingBox();
        EXPECT_FLOAT_EQ(box.x, 100.0f);
        EXPECT_FLOAT_EQ(box.width, 20.0f);
    }
    EXPECT_EQ(joined, 1);
}

TEST_F(JoinFixture, PathOfTwoSeparateRunsStillJoins)
{
    PathShape *two = add(newLine({0, 0}, {10, 0}));
    // The second run uses the new vertices 2 and 3 and shares none with the first, so the path
    // jumps from (10, 0) to (0, 50).
    two->verts.edit() << PathVertex(Point2(0, 50)) << PathVertex(Point2(10, 50));
    two->prims.edit() << PathPrim{PathPrim::Line, 2, 3};
    two->invalidate();
    add(newLine({-10, 0}, {0, 0}));     // its free ends are (0, 0) and (10, 50)
    const QVector<PathShape *> out = join(0.01f);
    ASSERT_EQ(out.size(), 1);
    EXPECT_EQ(out[0]->prims.size(), 3);
}

TEST(CollectLeafShapes, GroupsAreReplacedByTheirMembersInOrder)
{
    auto *outer = new GroupShape;
    auto *inner = new GroupShape;
    PathShape *a = newLine({0, 0}, {1, 0});
    PathShape *b = newLine({0, 0}, {2, 0});
    PathShape *c = newLine({0, 0}, {3, 0});
    inner->addChild(b, false);
    outer->addChild(a, false);
    outer->addChild(inner, false);
    outer->addChild(c, false);
    std::unique_ptr<PathShape> loose(newLine({0, 0}, {4, 0}));
    QVector<Shape *> out;
    // The inner group is replaced at its own place, so b comes between a and c rather than after
    // them.
    collectLeafShapes(&out, {outer, loose.get()});
    EXPECT_EQ(out, (QVector<Shape *>{a, b, c, loose.get()}));
    delete outer;
}

} // namespace

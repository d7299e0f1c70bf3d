#include "GeometryFixtures.h"
#include "GroupShape.h"
#include "ProgressReporter.h"
#include "ShapeJoiner.h"

#include <gtest/gtest.h>

namespace {

// Inputs of a non-undoable join: the joiner deletes the shapes it consumes and the test owns
// whatever it hands back.
struct JoinFixture : testing::Test
{
    ~JoinFixture() override
    {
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
    add(newLine({10 + GetParam().gap, 0}, {20, 0}));
    EXPECT_EQ(join(0.05f).size(), GetParam().pieces);
}

INSTANTIATE_TEST_SUITE_P(Joiner, JoinGap,
                         testing::Values(GapCase{"Inside", 0.049f, 1}, GapCase{"Outside", 0.051f, 2}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(JoinFixture, NearestEndWinsThenTheStraightestContinuation)
{
    PathShape *stem = add(newLine({0, 0}, {10, 0}));
    add(newLine({10, 0}, {10, 10}));     // turns left
    add(newLine({10, 0}, {20, 0}));      // straight on
    const QVector<PathShape *> out = join(0.25f);
    ASSERT_EQ(out.size(), 2);
    Q_UNUSED(stem)
    bool straight = false;
    for (PathShape *p : out)
        straight |= p->prims.size() == 2 && (endOf(p) == Point2(20, 0) || startOf(p) == Point2(20, 0));
    EXPECT_TRUE(straight);
}

TEST_F(JoinFixture, ShuffledChainBecomesOneClosedPath)
{
    add(newLine({10, 10}, {0, 10}));
    add(newLine({0, 0}, {10, 0}));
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
    add(newLine({0, 0}, {10, 0}));
    add(newLine({10, 0}, {20, 0}), &other.setting);
    EXPECT_EQ(join(0.25f).size(), 2);
}

TEST_F(JoinFixture, RectangleDrawnTwiceAsEightLinesGivesTwoClosedRectangles)
{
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
    add(newLine({0, 0}, {-10, 0}));
    const QVector<PathShape *> out = join(0.25f);
    ASSERT_EQ(out.size(), 2);
    EXPECT_TRUE(out.contains(loop));
}

TEST_F(JoinFixture, NothingToJoinKeepsEveryShape)
{
    PathShape *a = add(newLine({0, 0}, {1, 0}));
    PathShape *b = add(newLine({5, 0}, {6, 0}));
    EXPECT_EQ(join(0.25f), (QVector<PathShape *>{a, b}));
    EXPECT_EQ(joiner.result.size(), 2);
}

TEST_F(JoinFixture, ResultMarksJoinedAwayShapesWithNull)
{
    add(newLine({0, 0}, {10, 0}));
    add(newLine({10, 0}, {20, 0}));
    add(newLine({50, 0}, {60, 0}));
    join(0.25f);
    ASSERT_EQ(joiner.result.size(), 3);
    EXPECT_EQ(joiner.result.count(nullptr), 1);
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
    collectLeafShapes(&out, {outer, loose.get()});
    EXPECT_EQ(out, (QVector<Shape *>{a, b, c, loose.get()}));
    delete outer;
}

} // namespace

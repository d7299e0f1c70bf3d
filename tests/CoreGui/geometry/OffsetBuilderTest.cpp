/*
 * Offsets squares and lines and checks the size, number, order and cut setting of the paths that
 * come out. Inputs and options are set on the builder, a run leaves a single path, a group or null
 * as its result, and the fixture takes that result over so that the builder can run again. One
 * helper flattens the three kinds of result into a list of paths. These pointers stay valid only
 * while the result is held, so the tests keep it alive during their checks.
 */
#include "CubicBezier.h"
#include "GeometryFixtures.h"
#include "GroupShape.h"
#include "OffsetBuilder.h"
#include "Rect2.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Null gives an empty list, which lets callers check the count without a separate null test. A
// group is read one level deep and its children are taken to be paths without a check.
QVector<PathShape *> pathsOf(Shape *result)
{
    QVector<PathShape *> out;
    if (!result)
        return out;
    if (result->type() == Shape::Kind_Group) {
        auto *g = static_cast<GroupShape *>(result);
        for (Shape *c = g->firstChild(); c; c = c->nextShape())
            out.append(static_cast<PathShape *>(c));
    } else {
        out.append(static_cast<PathShape *>(result));
    }
    return out;
}

void expectBox(PathShape *p, Rect2 expected, float tol = 1e-3f)
{
    const Rect2 b = p->boundingBox();
    EXPECT_NEAR(b.x, expected.x, tol);
    EXPECT_NEAR(b.y, expected.y, tol);
    EXPECT_NEAR(b.width, expected.width, tol);
    EXPECT_NEAR(b.height, expected.height, tol);
}

struct OffsetFixture : testing::Test
{
    // Without a setting of its own a path gets the fixture's layer. The fixture owns the path, and
    // the builder receives the raw pointer.
    PathShape *add(PathShape *p, CutSetting *s = nullptr)
    {
        p->cutSetting = s ? s : &layer.setting;
        shapes.add(p);
        builder.inputs.append(p);
        return p;
    }
    std::unique_ptr<Shape> run()
    {
        // The first argument asks for a fixed tolerance and the second for no curve fitting, so
        // the results here consist of straight lines.
        builder.run(true, 0);
        std::unique_ptr<Shape> r(builder.result);
        // Ownership has moved to the caller, so the builder must not keep a pointer to the same
        // object.
        builder.result = nullptr;
        return r;
    }
    // Declared in this order so that the builder is destroyed first, then the paths, and last the
    // setting they refer to.
    TestLayer layer{0};
    OwnedShapes shapes;
    OffsetBuilder builder;
};

TEST_F(OffsetFixture, MiteredSquareGrowsByTheDistanceOnEverySide)
{
    add(newSquare(0, 0, 10));
    builder.distance = 1;
    builder.cornerStyle = OffsetBuilder::Corner_Miter;
    std::unique_ptr<Shape> r = run();
    const QVector<PathShape *> paths = pathsOf(r.get());
    ASSERT_EQ(paths.size(), 1);
    EXPECT_EQ(paths[0]->verts.size(), 4);
    // Each side moves out by 1, so the box starts at -1 and is 10 + 2 = 12 wide. Miter corners
    // stay sharp, which keeps the outline at four vertices.
    expectBox(paths[0], Rect2(-1, -1, 12, 12));
    EXPECT_TRUE(paths[0]->isClosed());
    EXPECT_EQ(paths[0]->cutSetting, &layer.setting);
}

TEST_F(OffsetFixture, RoundCornersAreArcs)
{
    add(newSquare(0, 0, 10));
    builder.distance = 1;
    std::unique_ptr<Shape> r = run();
    const QVector<PathShape *> paths = pathsOf(r.get());
    ASSERT_EQ(paths.size(), 1);
    // Corners that were merely cut off would give two points each, 8 in total. More than that
    // shows that the corners are rounded, which is the style used when none is set.
    EXPECT_GT(paths[0]->verts.size(), 8);
    expectBox(paths[0], Rect2(-1, -1, 12, 12), 2e-3f);
    // A corner point sits on the arc, one millimetre from the square's corner.
    float nearest = 1e9f;
    for (const PathVertex &v : paths[0]->verts)
        nearest = std::min(nearest, std::fabs((v.pos - Point2(10, 10)).length() - 1.0f));
    EXPECT_LT(nearest, 2e-3f);
}

TEST_F(OffsetFixture, FittedRunTurnsRoundCornersIntoArcs)
{
    add(newSquare(0, 0, 10));
    builder.distance = 1;
    struct Row
    {
        const char *name;
        bool fixedTolerance;
        int fitCurves;
        bool arcs;
    } rows[] = {
        {"fitted", false, 1, true},
        {"not asked", false, 0, false},
        {"preview never fits", true, 1, false},
    };
    const Point2 corners[] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // Calls the builder directly because the fixture's helper fixes both arguments. The result
        // is taken over in the same way before the next row runs.
        builder.run(row.fixedTolerance, row.fitCurves);
        std::unique_ptr<Shape> r(builder.result);
        builder.result = nullptr;
        const QVector<PathShape *> paths = pathsOf(r.get());
        ASSERT_EQ(paths.size(), 1);
        expectBox(paths[0], Rect2(-1, -1, 12, 12), 2e-3f);
        EXPECT_TRUE(paths[0]->isClosed());
        int cubics = 0;
        for (const PathPrim &prim : paths[0]->prims) {
            if (prim.kind != PathPrim::Cubic)
                continue;
            ++cubics;
            // Every arc is a corner's quarter circle of radius 1.
            const CubicBezier c = paths[0]->cubicOf(prim, Transform2());
            // Samples 11 points along the curve. A curve that also covered part of a straight side
            // would fail: the middle of the lower side, (5, -1), is about 5.1 from the nearest
            // corner.
            for (int k = 0; k <= 10; ++k) {
                const Point2 q = CubicBezierPoint(c, float(k) / 10.0f);
                float nearest = 1e9f;
                for (Point2 corner : corners)
                    nearest = std::min(nearest, (q - corner).length());
                EXPECT_NEAR(nearest, 1.0f, 0.02f);
            }
        }
        EXPECT_EQ(cubics > 0, row.arcs) << cubics;
    }
}

TEST_F(OffsetFixture, HoleShrinksWhileOuterGrowsAndOuterOnlyLeavesItOut)
{
    add(newSquare(0, 0, 20));
    add(newSquare(5, 5, 10));
    builder.distance = 1;
    builder.cornerStyle = OffsetBuilder::Corner_Miter;
    std::unique_ptr<Shape> r = run();
    QVector<PathShape *> paths = pathsOf(r.get());
    ASSERT_EQ(paths.size(), 2);
    // The output order is not part of this test, so the paths are sorted with the outer one first.
    std::sort(paths.begin(), paths.end(), [](PathShape *a, PathShape *b) {
        return a->boundingBox().width > b->boundingBox().width;
    });
    expectBox(paths[0], Rect2(-1, -1, 22, 22));
    // A hole shrinks when the material grows: its edges move in by 1, from 5 to 6, and its side
    // goes from 10 to 10 - 2 = 8.
    expectBox(paths[1], Rect2(6, 6, 8, 8));

    builder.outerOnly = true;
    std::unique_ptr<Shape> outer = run();
    paths = pathsOf(outer.get());
    ASSERT_EQ(paths.size(), 1);
    expectBox(paths[0], Rect2(-1, -1, 22, 22));
}

TEST_F(OffsetFixture, ZeroDistanceWeldsOverlappingSquares)
{
    add(newSquare(0, 0, 10));
    add(newSquare(5, 5, 10));
    // With no offset the run still unites the inputs. The squares overlap between 5 and 10 and
    // become one outline from 0 to 15.
    builder.distance = 0;
    std::unique_ptr<Shape> r = run();
    const QVector<PathShape *> paths = pathsOf(r.get());
    ASSERT_EQ(paths.size(), 1);
    expectBox(paths[0], Rect2(0, 0, 15, 15));
}

TEST_F(OffsetFixture, OpenPolylineWithSquareEndsBecomesAClosedOutline)
{
    add(newLine({0, 0}, {10, 0}));
    builder.distance = 1;
    builder.cornerStyle = OffsetBuilder::Corner_Square;
    std::unique_ptr<Shape> r = run();
    const QVector<PathShape *> paths = pathsOf(r.get());
    ASSERT_EQ(paths.size(), 1);
    EXPECT_TRUE(paths[0]->isClosed());
    // The line becomes a band reaching 1 to either side, 2 high. Square ends also extend it by 1
    // at both tips, from -1 to 11, which makes it 12 long.
    expectBox(paths[0], Rect2(-1, -1, 12, 2));
}

TEST_F(OffsetFixture, OutputTakesTheSettingOfTheLayerWithMostPaths)
{
    TestLayer other(3);
    // Three paths on one layer against two on the other. The squares are 5 wide and 20 apart, so
    // an offset of 0.5 cannot merge them and five outlines remain, including two that change their
    // setting.
    for (int i = 0; i < 3; ++i)
        add(newSquare(i * 20.0f, 0, 5), &other.setting);
    for (int i = 0; i < 2; ++i)
        add(newSquare(i * 20.0f, 50, 5));
    builder.distance = 0.5f;
    std::unique_ptr<Shape> r = run();
    const QVector<PathShape *> paths = pathsOf(r.get());
    ASSERT_EQ(paths.size(), 5);
    for (PathShape *p : paths)
        EXPECT_EQ(p->cutSetting, &other.setting);
}

TEST_F(OffsetFixture, EverythingConsumedGivesNull)
{
    add(newSquare(0, 0, 2));
    // A negative distance moves the sides in. Taking 2 from both sides of a square of side 2
    // leaves nothing, and the result must be null, not an empty path. A builder without inputs
    // gives the same.
    builder.distance = -2;
    EXPECT_EQ(run(), nullptr);
    OffsetBuilder empty;
    empty.run(true, 0);
    EXPECT_EQ(empty.result, nullptr);
}

struct RingCase
{
    const char *name;
    bool reverse;
    QVector<float> sides;   // in output order
};

class Rings : public OffsetFixture, public testing::WithParamInterface<RingCase> {};

TEST_P(Rings, RepeatModeMakesNestedRingsInnermostFirst)
{
    // Each step takes 1 from both sides, so the widths go 10, 8, 6, 4, 2 and the next would be 0,
    // which ends the repeat. The outline itself counts as the first ring.
    add(newSquare(0, 0, 10));
    builder.repeat = true;
    builder.distance = -1;
    builder.cornerStyle = OffsetBuilder::Corner_Miter;
    builder.reverseRings = GetParam().reverse;
    std::unique_ptr<Shape> r = run();
    const QVector<PathShape *> paths = pathsOf(r.get());
    // Has to stop the test on a mismatch, since the loop below indexes both lists by the same
    // number.
    ASSERT_EQ(paths.size(), GetParam().sides.size());
    for (int i = 0; i < paths.size(); ++i)
        EXPECT_NEAR(paths[i]->boundingBox().width, GetParam().sides[i], 1e-3f) << i;
}

INSTANTIATE_TEST_SUITE_P(Offset, Rings,
                         testing::Values(RingCase{"InnermostFirst", false, {2, 4, 6, 8, 10}},
                                         RingCase{"Reversed", true, {10, 8, 6, 4, 2}}),
                         [](const auto &info) { return std::string(info.param.name); });

struct EndlessCase
{
    const char *name;
    float distance;
};

class EndlessRepeat : public OffsetFixture, public testing::WithParamInterface<EndlessCase> {};

// A step that never consumes the outline must end with the outline alone, not loop.
TEST_P(EndlessRepeat, StopsAfterTheFirstRing)
{
    add(newSquare(0, 0, 10));
    builder.repeat = true;
    builder.distance = GetParam().distance;
    std::unique_ptr<Shape> r = run();
    const QVector<PathShape *> paths = pathsOf(r.get());
    ASSERT_EQ(paths.size(), 1);
    expectBox(paths[0], Rect2(0, 0, 10, 10));
}

// Three ways for the outline never to be used up: no step at all, a step outwards, and a step
// inwards that is smaller than one unit of the offsetter's integers.
INSTANTIATE_TEST_SUITE_P(Offset, EndlessRepeat,
                         testing::Values(EndlessCase{"ZeroInterval", 0.0f},
                                         EndlessCase{"Growing", 1.0f},
                                         EndlessCase{"BelowOneUnit", -1e-5f}),
                         [](const auto &info) { return std::string(info.param.name); });

// Coordinates outside the offsetter's integer range would make it throw; such a path is left
// out and the rest is offset.
TEST_F(OffsetFixture, PathsWithUnusableCoordinatesAreLeftOut)
{
    add(newSquare(0, 0, 10));
    // One path has a finite coordinate that is far too large, the other an infinite one. Both also
    // cover part of the square, so the exact 12 by 12 box shows that they add nothing to the
    // result.
    add(newPolyline({{0, 0}, {1e30f, 0}, {5, 5}}, true));
    add(newPolyline({{0, 0}, {float(qInf()), 0}, {5, 5}}, true));
    builder.distance = 1;
    builder.cornerStyle = OffsetBuilder::Corner_Miter;
    std::unique_ptr<Shape> r = run();
    const QVector<PathShape *> paths = pathsOf(r.get());
    ASSERT_EQ(paths.size(), 1);
    expectBox(paths[0], Rect2(-1, -1, 12, 12));
}

TEST_F(OffsetFixture, SecondRunReusesThePreparedPaths)
{
    add(newSquare(0, 0, 10));
    builder.distance = 1;
    std::unique_ptr<Shape> first = run();
    ASSERT_EQ(builder.prepared.size(), 1);
    // The prepared input is kept between runs. The same pointer after the second run shows that a
    // new distance and corner style do not rebuild it, while the box of 10 + 2 * 2 = 14 shows that
    // the new options are applied.
    PathShape *prepared = builder.prepared.first();
    builder.distance = 2;
    builder.cornerStyle = OffsetBuilder::Corner_Miter;
    std::unique_ptr<Shape> second = run();
    EXPECT_EQ(builder.prepared.first(), prepared);
    expectBox(pathsOf(second.get())[0], Rect2(-2, -2, 14, 14));
}

} // namespace

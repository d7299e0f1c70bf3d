/*
 * Feeds small squares, lines and one curve to the duplicate finder and checks what it reports and
 * what it removes. The fixture's add gives a shape its cut setting, hands ownership to one list
 * and appends the raw pointer to the finder's list, so the order of the add calls is the order the
 * finder receives. Comparing fills a list of duplicate shapes, marking fills a list of overlapping
 * primitives, and the removing calls change the paths themselves.
 */
#include "DuplicateFinder.h"
#include "GeometryFixtures.h"

#include <gtest/gtest.h>

namespace {

struct FinderFixture : testing::Test
{
    template<typename T>
    T *add(T *s)
    {
        s->cutSetting = &layer.setting;
        shapes.add(s);
        finder.shapes.append(s);
        return s;
    }
    // Both control points lie 10 above their ends, so the curve leaves its chord and rises to 0.75
    // * 10 = 7.5 in the middle.
    PathShape *cubicArch(Point2 a, Point2 b)
    {
        auto *p = new PathShape;
        p->verts.edit() = {PathVertex(a, Point2(a.x, a.y + 10), Point2(1, 0)),
                           PathVertex(b, Point2(1, 0), Point2(b.x, b.y + 10))};
        p->prims.edit() = {{PathPrim::Cubic, 0, 1}};
        p->invalidate();
        return add(p);
    }
    // Members are destroyed in reverse order, so the finder goes first, then the shapes, and last
    // the setting they point to.
    TestLayer layer{0};
    OwnedShapes shapes;
    DuplicateFinder finder;
};

TEST_F(FinderFixture, ThreeIdenticalRectanglesRepeatTheOneSortedFirst)
{
    PathShape *a = add(newSquare(0, 0, 10));
    PathShape *b = add(newSquare(0, 0, 10));
    PathShape *c = add(newSquare(0, 0, 10));
    QVector<Shape *> sources;
    finder.compareShapes(0.025f, &sources);
    ASSERT_EQ(finder.duplicates.size(), 2);
    ASSERT_EQ(sources.size(), 2);
    // Sources run parallel to the duplicates. Both copies must name the same original; a chain in
    // which one copy is the source of the next would fail here. Which of the three is the original
    // is left open.
    EXPECT_EQ(sources[0], sources[1]);
    QVector<Shape *> all{a, b, c};
    EXPECT_TRUE(all.contains(sources[0]));
    EXPECT_FALSE(finder.duplicates.contains(sources[0]));
}

struct DuplicateCase
{
    const char *name;
    QVector<Point2> other;
    bool duplicate;
};

class DuplicateGeometry : public FinderFixture, public testing::WithParamInterface<DuplicateCase> {};

TEST_P(DuplicateGeometry, MatchesFromAnyCornerAndDirection)
{
    add(newSquare(0, 0, 10));
    const QVector<Point2> &pts = GetParam().other;
    // The corners are written out one by one because the helper takes an initializer list, so a
    // case needs at least four points, and further ones would be ignored.
    add(newPolyline({pts[0], pts[1], pts[2], pts[3]}, true));
    finder.compareShapes(0.025f);
    EXPECT_EQ(finder.duplicates.size(), GetParam().duplicate ? 1 : 0);
}

// With a tolerance of 0.025, a corner that is off by 0.01 still matches, while a side that is
// longer by 0.05 does not.
INSTANTIATE_TEST_SUITE_P(
    Finder, DuplicateGeometry,
    testing::Values(DuplicateCase{"OtherCorner", {{10, 10}, {0, 10}, {0, 0}, {10, 0}}, true},
                    DuplicateCase{"Reversed", {{0, 0}, {0, 10}, {10, 10}, {10, 0}}, true},
                    DuplicateCase{"WithinTolerance", {{0.01f, 0}, {10, 0}, {10, 10}, {0, 10}}, true},
                    DuplicateCase{"WiderByTwoTolerances", {{0, 0}, {10.05f, 0}, {10.05f, 10}, {0, 10}}, false}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(FinderFixture, LineOnTheMiddleOfALongerLineIsMarkedInEitherOrder)
{
    for (bool shortFirst : {true, false}) {
        // Only the finder's list is emptied; the lines of the first round stay owned by the
        // fixture. The second round also expects a single overlap, so marking must not add to the
        // earlier results.
        finder.shapes.clear();
        PathShape *shortLine = newLine({10, 0}, {20, 0});
        PathShape *longLine = newLine({0, 0}, {30, 0});
        if (shortFirst) {
            add(shortLine);
            add(longLine);
        } else {
            add(longLine);
            add(shortLine);
        }
        finder.markOverlaps(0.025f);
        ASSERT_EQ(finder.overlaps.size(), 1) << shortFirst;
        EXPECT_EQ(finder.overlaps[0].shape, shortLine);
        EXPECT_EQ(finder.overlaps[0].primIndices, QVector<int>{0});
    }
}

TEST_F(FinderFixture, IdenticalLinesMarkOnlyTheFirstShapesCopy)
{
    PathShape *first = add(newLine({0, 0}, {10, 0}));
    // The same line drawn the other way, so the direction must not matter. One copy is marked and
    // the other is not, which leaves one to keep.
    add(newLine({10, 0}, {0, 0}));
    QVector<DuplicateFinder::OverlapEntry> out;
    finder.findOverlappingLines(out, 0.025f);
    ASSERT_EQ(out.size(), 1);
    EXPECT_EQ(out[0].shape, first);
}

TEST_F(FinderFixture, LineAlongTheChordOfACurveIsMarked)
{
    cubicArch({0, 0}, {10, 0});
    // The line lies on the straight connection between the curve's ends, not on the curve, which
    // is above it. It is expected to be marked all the same, and the curve is not.
    PathShape *chord = add(newLine({2, 0}, {8, 0}));
    finder.markOverlaps(0.025f);
    ASSERT_EQ(finder.overlaps.size(), 1);
    EXPECT_EQ(finder.overlaps[0].shape, chord);
}

PathShape *lineOf(Shape *s)
{
    return static_cast<PathShape *>(s);
}

TEST_F(FinderFixture, RemoveOverlapsShortensTheLaterLine)
{
    PathShape *early = add(newLine({0, 0}, {10, 0}));
    // The lines share x 5 to 10. The later one gives up that part and keeps 10 to 15.
    PathShape *late = add(newLine({5, 0}, {15, 0}));
    finder.removeOverlaps(0.025f);
    ASSERT_EQ(late->prims.size(), 1);
    const PathPrim p = late->prims.at(0);
    EXPECT_EQ(late->verts.at(p.start).pos, Point2(10, 0));
    EXPECT_EQ(late->verts.at(p.end).pos, Point2(15, 0));
    EXPECT_EQ(early->prims.size(), 1);
}

TEST_F(FinderFixture, RemoveOverlapsDropsTheLaterCopyOfAnIdenticalLine)
{
    PathShape *early = add(newLine({0, 0}, {10, 0}));
    PathShape *late = add(newLine({0, 0}, {10, 0}));
    finder.removeOverlaps(0.025f);
    EXPECT_EQ(early->prims.size(), 1);
    // The later shape still exists but has no primitives left.
    EXPECT_EQ(late->prims.size(), 0);
}

TEST_F(FinderFixture, ShortEarlierLineInsideALongLaterOneLeavesTheEarlierShape)
{
    PathShape *early = add(newLine({4, 0}, {6, 0}));
    // Cutting 4 to 6 out of the later line would split it into 0 to 4 and 6 to 10. The short line
    // is dropped instead, although it comes first.
    PathShape *late = add(newLine({0, 0}, {10, 0}));
    finder.removeOverlaps(0.025f);
    EXPECT_EQ(early->prims.size(), 0);
    EXPECT_EQ(lineOf(late)->prims.size(), 1);
}

TEST_F(FinderFixture, LoopLosingAPrimitiveStartsAfterTheGap)
{
    PathShape *sq = add(newSquare(0, 0, 10));
    // Primitive 1 is the right side, from (10, 0) to (10, 10). The remaining sides are reordered
    // to top, left, bottom, so the open path runs without a break from one side of the gap to the
    // other.
    DuplicateFinder::removePrims({sq, {1}});
    ASSERT_EQ(sq->prims.size(), 3);
    EXPECT_FALSE(sq->isClosed());
    EXPECT_EQ(sq->verts.at(sq->prims.at(0).start).pos, Point2(10, 10));
    EXPECT_EQ(sq->verts.at(sq->prims.at(2).end).pos, Point2(10, 0));
}

// The chosen start is a vertex: deleting primitives must not move it to another vertex.
TEST_F(FinderFixture, RemovePrimsKeepsTheChosenStartVertex)
{
    PathShape *sq = add(newSquare(0, 0, 10));
    sq->startV = 3;
    DuplicateFinder::removePrims({sq, {0, 1}});
    ASSERT_GE(sq->startV, 0);
    // Vertex 3 is (0, 10). With the bottom and right sides gone the vertices may be renumbered, so
    // the position is compared and not the index.
    EXPECT_EQ(sq->verts.at(sq->startV).pos, Point2(0, 10));
}

TEST_F(FinderFixture, EmptyListGivesEmptyResults)
{
    finder.compareShapes(0.025f);
    finder.markOverlaps(0.025f);
    finder.removeOverlaps(0.025f);
    EXPECT_TRUE(finder.duplicates.isEmpty());
    EXPECT_TRUE(finder.overlaps.isEmpty());
}

} // namespace

/*
 * Drives the path editing operations (simplifying lines, closing gaps, breaking apart, finding the
 * nearest start, subdividing) on small paths whose results can be worked out by hand. Most tests
 * walk a table of rows: a path is built, one operation runs on it, and the return value, primitive
 * count and surviving positions are compared. Primitives refer to vertices by index, so the checks
 * separate two questions: whether ends share an index, and whether they merely lie at the same
 * place. Sizes are asserted before results are indexed, because the position helpers do no bounds
 * checks of their own.
 */
#include "CutSetting.h"
#include "PathFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

namespace {

// Puts the power into x of both handles, so the value reads the same from the outgoing and the
// incoming side. The tests below read it back from cp1.x of a line's start vertex.
PathVertex powered(Point2 p, float power)
{
    return PathVertex(p, Point2(power, 0.0f), Point2(power, 0.0f));
}

// The default tolerance is a tenth of the smallest gap used below (0.0001), so an end that moved
// across a gap is still told apart from one that stayed. A position that is not a number compares
// as not near.
bool near(Point2 a, Point2 b, float tolerance = 1e-5f)
{
    return (a - b).length() <= tolerance;
}

// Gives the stored position, without the path's transform. The primitive must exist and name a
// real vertex.
Point2 startOf(const PathShape &p, int prim)
{
    return p.verts.at(p.prims.at(prim).start).pos;
}

Point2 endOf(const PathShape &p, int prim)
{
    return p.verts.at(p.prims.at(prim).end).pos;
}

// Every step from one primitive to the next meets by index.
bool chained(const PathShape &p)
{
    // Paths with no primitive or just one pass trivially. The step from the last primitive back to
    // the first is not looked at, so closure needs its own check.
    for (int i = 0; i + 1 < p.prims.size(); ++i)
        if (p.prims.at(i).end != p.prims.at(i + 1).start)
            return false;
    return true;
}

// Two lines (0,0)-(10,0) and (10+gap,0)-(20,0), the second with its own start vertex.
std::unique_ptr<PathShape> twoLines(float gap)
{
    // The joint uses two vertices, 1 and 2, so the lines are apart by index however small the gap
    // is.
    return makePath({{0, 0}, {10, 0}, {10 + gap, 0}, {20, 0}}, {line(0, 1), line(2, 3)});
}

// Owns the shapes that breakApart puts in the list and deletes them when the test ends, also when
// a failed ASSERT returns early. The cast in at() is unchecked and relies on each piece being a
// PathShape.
struct PathPieces
{
    ~PathPieces() { qDeleteAll(list); }
    PathShape *at(int i) const { return static_cast<PathShape *>(list.at(i)); }
    QVector<Shape *> list;
};

} // namespace

TEST(PathSimplifyLines, ShortAndCollinearPrimitivesGo)
{
    struct Row
    {
        const char *name;
        QVector<Point2> points; // an open polyline
        float length;
        // Index of the chosen start vertex, or -1 for none.
        int startV;
        bool changed;
        int prims;
        int verts;
    };
    // With a limit of 0.001, a stray of 0.0005 is merged and one of 0.002 is kept. Dropping a
    // short piece differs from merging in the vertex count: the 0.0005 corner piece takes a vertex
    // with it (4 points become 3), while the merged run of three lines keeps all 4. The first
    // piece of 0.0009 is under the limit too, yet it stays, and so the path's beginning does not
    // move.
    const Row rows[] = {
        // Merging leaves the inner vertices in the list, unused.
        {"a straight run of three becomes one line", {{0, 0}, {5, 0}, {10, 0}, {20, 0}}, 0.001f, -1,
         true, 1, 4},
        {"a corner stays", {{0, 0}, {10, 0}, {10, 10}}, 0.001f, -1, false, 2, 3},
        {"a point off the line by 0.002 stays", {{0, 0}, {10, 0.002f}, {20, 0}}, 0.001f, -1, false, 2,
         3},
        {"a point off the line by 0.0005 goes", {{0, 0}, {10, 0.0005f}, {20, 0}}, 0.001f, -1, true, 1,
         3},
        {"a point beyond the end of the line stays", {{0, 0}, {20, 0}, {10, 0}}, 0.001f, -1, false, 2,
         3},
        {"the start vertex is never merged away", {{0, 0}, {5, 0}, {10, 0}}, 0.001f, 1, false, 2, 3},
        {"a short corner piece goes", {{0, 0}, {10, 0}, {10, 0.0005f}, {10, 10}}, 0.001f, -1, true, 2,
         3},
        {"a short first piece stays", {{0, 0}, {0.0009f, 0}, {-10, 5}}, 0.001f, -1, false, 2, 3},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        auto path = std::make_unique<PathShape>();
        for (int i = 0; i < row.points.size(); ++i) {
            path->verts.edit().append(PathVertex(row.points.at(i)));
            // Each point after the first adds a line from its predecessor, so n points give n - 1
            // lines and the chain stays open.
            if (i > 0)
                path->prims.edit().append(line(i - 1, i));
        }
        path->startV = row.startV;
        EXPECT_EQ(path->simplifyLines(row.length), row.changed);
        EXPECT_EQ(path->prims.size(), row.prims);
        EXPECT_EQ(path->verts.size(), row.verts);
        EXPECT_TRUE(chained(*path));
        // Whatever was removed inside, the outline must still run from the first given point to
        // the last.
        EXPECT_TRUE(near(startOf(*path, 0), row.points.first()));
        EXPECT_TRUE(near(endOf(*path, path->prims.size() - 1), row.points.last()));
    }
}

TEST(PathSimplifyLines, ASquareWithAMidEdgePointLosesOnlyThatPoint)
{
    auto path = makePath({{0, 0}, {5, 0}, {10, 0}, {10, 10}, {0, 10}},
                         {line(0, 1), line(1, 2), line(2, 3), line(3, 4), line(4, 0)});
    EXPECT_TRUE(path->simplifyLines(0.001f));
    EXPECT_EQ(path->prims.size(), 4);
    EXPECT_TRUE(near(endOf(*path, 0), Point2(10, 0)));
    // The merge happens at the front of the list, so this checks that the last line still returns
    // to the vertex where the merged line starts.
    EXPECT_EQ(path->prims.at(3).end, path->prims.at(0).start);
}

TEST(PathSimplifyLines, CurvesKeepTheirHandles)
{
    // A straight curve and a line running on from it: joining them would make the line's end
    // the curve's handle.
    auto straight = makePath({{0, 0}, {10, 0}, {20, 0}}, {cubic(0, 1), line(1, 2)});
    // Both handles lie on the chord from 0 to 10, so the curve runs exactly along the line that
    // follows it. Only its kind keeps the two from being merged.
    straight->verts.edit()[0].cp1 = Point2(3, 0);
    straight->verts.edit()[1].cp2 = Point2(7, 0);
    EXPECT_FALSE(straight->simplifyLines(0.001f));
    EXPECT_EQ(straight->prims.size(), 2);

    // A loop from a vertex back to it has no chord but is no short piece.
    auto loop = makePath({{0, 0}, {10, 0}}, {line(0, 1), cubic(1, 1)});
    // With these handles the loop swings out to (17.5, 0) at its middle, although its ends are 0
    // apart. Judging it by the distance between its ends would delete it.
    loop->verts.edit()[1].cp1 = Point2(20, 10);
    loop->verts.edit()[1].cp2 = Point2(20, -10);
    EXPECT_FALSE(loop->simplifyLines(0.001f));
    EXPECT_EQ(loop->prims.size(), 2);
}

TEST(PathCloseGaps, GapsBetweenConsecutivePrimitives)
{
    struct Row
    {
        const char *name;
        // Distance between the end of the first line and the start of the second.
        float gap;
        float maxGap;
        bool merge;
        bool closed;
        // Two lines go in, so 3 means that a bridging line was inserted.
        int prims;
        Point2 joint; // where the first line now ends
    };
    // The first two rows show that the limit alone does not choose the repair: 0.0001 is closed by
    // a move, 0.01 by an extra line. When merging, the 0.01 gap adds no line, and the ends 10 and
    // 10.01 both go to 10.005.
    const Row rows[] = {
        {"a tiny gap is closed by moving the end onto the next start", 0.0001f, 0.001f, false,
         true, 2, {10.0001f, 0}},
        {"a wider gap within the limit is bridged by a line", 0.01f, 0.1f, false, true, 3,
         {10, 0}},
        {"merging moves both ends to the midpoint", 0.01f, 0.1f, true, true, 2, {10.005f, 0}},
        {"a gap above the limit stays open", 0.2f, 0.1f, false, false, 2, {10, 0}},
        {"a gap above the limit stays open when merging", 0.2f, 0.1f, true, false, 2, {10, 0}},
        {"a limit of none closes nothing", 0.0001f, -1.0f, false, false, 2, {10, 0}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        auto path = twoLines(row.gap);
        EXPECT_EQ(path->closeGaps(row.maxGap, row.merge), row.closed);
        ASSERT_EQ(path->prims.size(), row.prims);
        EXPECT_TRUE(near(endOf(*path, 0), row.joint));
        // Closing the gap must leave the far end of the second line in place.
        EXPECT_TRUE(near(endOf(*path, row.prims - 1), Point2(20, 0)));
        if (row.closed) {
            EXPECT_TRUE(chained(*path));
            EXPECT_FALSE(path->hasSeparateSubpaths());
        }
    }
}

TEST(PathCloseGaps, NothingToCloseAnswersFalse)
{
    auto single = makePath({{0, 0}, {10, 0}}, {line(0, 1)});
    // The limit of 100 is far above the line's own length of 10, but a lone line must not be
    // closed onto itself.
    EXPECT_FALSE(single->closeGaps(100.0f, true));

    auto square = makeSquare();
    // All four steps already meet by index, so there is no gap to merge even under a huge limit.
    EXPECT_FALSE(square->closeGaps(100.0f, true));
    EXPECT_EQ(square->prims.size(), 4);

    // A position that is not a number never lies within any distance.
    auto broken = makePath({{0, 0}, {10, 0}, {std::numeric_limits<float>::quiet_NaN(), 0},
                            {20, 0}},
                           {line(0, 1), line(2, 3)});
    EXPECT_FALSE(broken->closeGaps(5.0f, false));
    EXPECT_EQ(broken->prims.size(), 2);

    // Indices that name no vertex, as a damaged file holds them, are passed over.
    auto damaged = makePath({{0, 0}, {10, 0}}, {line(0, 1), line(5, -1), line(1, 0)});
    // The two valid lines, 0 → 1 and 1 → 0, meet by index at both ends. Once the damaged one is
    // passed over nothing is left to close, even with a limit of 1e30.
    EXPECT_FALSE(damaged->closeGaps(1e30f, false));
    EXPECT_EQ(damaged->prims.size(), 3);
}

TEST(PathCloseGaps, OpenPathWhoseEndsLieCloseBecomesClosed)
{
    struct Row
    {
        const char *name;
        float endGap;
        int prims;
    };
    const Row rows[] = {
        {"ends a rounding apart meet", 0.0001f, 4},
        {"ends a little apart get a closing line", 0.05f, 5},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        auto path = makePath({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, row.endGap}},
                             {line(0, 1), line(1, 2), line(2, 3), line(3, 4)});
        // The last vertex lies almost on the first but has its own index, which is enough for the
        // path to count as open.
        ASSERT_FALSE(path->isClosed());
        EXPECT_TRUE(path->closeGaps(0.1f, false));
        EXPECT_EQ(path->prims.size(), row.prims);
        EXPECT_TRUE(path->isClosed());
        // A closing line may be stored in front of the old first primitive. Primitive 0 then ends
        // at the origin instead of starting there, so either is accepted.
        EXPECT_TRUE(near(startOf(*path, 0), Point2(0, 0)) || near(endOf(*path, 0), Point2(0, 0)));
    }
}

TEST(PathCloseGaps, GapsAreMeasuredInWorldCoordinates)
{
    // 0.0001 apart as stored is 0.01 apart on the design: a bridge, not a move.
    auto path = twoLines(0.0001f);
    path->setTransform(Transform2(100, 0, 0, 100, 0, 0));
    EXPECT_TRUE(path->closeGaps(0.1f, false));
    EXPECT_EQ(path->prims.size(), 3);

    auto far = twoLines(0.0001f);
    far->setTransform(Transform2(100, 0, 0, 100, 0, 0));
    // The stored gap of 0.0001 is below this limit, but scaled by 100 it is 0.01 and above it.
    // Measuring in stored coordinates would wrongly close it.
    EXPECT_FALSE(far->closeGaps(0.001f, false));
}

TEST(PathCloseGaps, MovedEndKeepsTheCurveItEnds)
{
    // The arch's end handle is the incoming handle of its end vertex; the next start takes it.
    auto path = makeArch();
    QVector<PathVertex> &v = path->verts.edit();
    // The handle (3, 3) is a marker: it has to be gone after closing, replaced by the arch's own
    // end handle.
    v.append(PathVertex(Point2(10.0001f, 0), Point2(1, 0), Point2(3, 3)));
    v.append(PathVertex(Point2(20, 0)));
    path->prims.edit().append(line(2, 3));
    path->invalidate();

    EXPECT_TRUE(path->closeGaps(0.001f, false));
    ASSERT_EQ(path->prims.size(), 2);
    const PathVertex &joint = path->verts.at(path->prims.at(0).end);
    EXPECT_EQ(path->prims.at(0).end, path->prims.at(1).start);
    // The shared vertex serves both sides: cp2 shapes the arch that arrives, cp1 belongs to the
    // line that leaves. Keeping (3, 3) in cp2 would bend the arch differently.
    EXPECT_EQ(joint.cp2, Point2(10, 10));
    EXPECT_EQ(joint.cp1, Point2(1, 0));
}

TEST(PathCloseGaps, SecondLoopClosingOnItsOwnStartLeadsIntoTheFirst)
{
    // Two squares, each closed on its own start index, their starts 0.0001 apart. The step
    // from the last primitive back to primitive 0 counts as a gap; the step between the
    // squares does not, as the first closed on its own start.
    auto path = makePath({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0.0001f, 0}, {0.0001f, -5},
                          {-5, -5}, {-5, 0}},
                         {line(0, 1), line(1, 2), line(2, 3), line(3, 0), line(4, 5),
                          line(5, 6), line(6, 7), line(7, 4)});
    // Marks the incoming handle of the second square's start, so that the check below can see it
    // travel to the vertex where the last primitive ends after the move.
    path->verts.edit()[4].cp2 = Point2(7, 7);
    path->invalidate();

    EXPECT_TRUE(path->closeGaps(0.001f, false));
    ASSERT_EQ(path->prims.size(), 8);
    // The last line now ends on the first square's start, and primitive 3 still ends there too.
    // The second square's own start stays where it was, so that square no longer returns to it.
    EXPECT_EQ(path->prims.at(7).end, path->prims.at(0).start);
    EXPECT_EQ(path->prims.at(3).end, path->prims.at(0).start);
    EXPECT_EQ(path->verts.at(path->prims.at(0).start).cp2, Point2(7, 7));
    EXPECT_TRUE(near(startOf(*path, 4), Point2(0.0001f, 0), 1e-7f));
}

TEST(PathCloseGaps, BridgeBeforeTheFirstPrimitiveLeavesClosedLoopsAlone)
{
    // The step from the second square back to the first is bridged; the first square's
    // return to its own start is no gap, so no second bridge joins the squares.
    auto path = makePath({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0.05f, 0}, {0.05f, -5},
                          {-5, -5}, {-5, 0}},
                         {line(0, 1), line(1, 2), line(2, 3), line(3, 0), line(4, 5),
                          line(5, 6), line(6, 7), line(7, 4)});
    EXPECT_TRUE(path->closeGaps(0.1f, false));
    // Eight lines and a single bridge. The bridge is stored at index 0 and runs from (0.05, 0) to
    // (0, 0), which moves the old primitives up by one.
    ASSERT_EQ(path->prims.size(), 9);
    EXPECT_TRUE(near(startOf(*path, 0), Point2(0.05f, 0)));
    EXPECT_TRUE(near(endOf(*path, 0), Point2(0, 0)));
}

TEST(PathBreakApart, PiecesFollowTheConnectedRuns)
{
    struct Row
    {
        const char *name;
        // A builder rather than a finished path, so that each path is made inside the loop, under
        // its row's trace.
        std::function<std::unique_ptr<PathShape>()> make;
        // The length of this list is also the expected number of pieces; the two lists after it
        // hold one entry for each piece in the same order.
        QVector<int> primsPerPiece;
        QVector<int> vertsPerPiece;
        QVector<bool> closed;
    };
    const Row rows[] = {
        {"two separate squares",
         [] {
             return makePath({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {20, 0}, {30, 0}, {30, 10},
                              {20, 10}},
                             {line(0, 1), line(1, 2), line(2, 3), line(3, 0), line(4, 5),
                              line(5, 6), line(6, 7), line(7, 4)});
         },
         {4, 4},
         {4, 4},
         {true, true}},
        {"an open chain stored in order", [] { return makePath({{0, 0}, {10, 0}, {10, 10}},
                                                               {line(0, 1), line(1, 2)}); },
         {2},
         {3},
         {false}},
        {"a square of separate lines meeting at equal positions",
         [] {
             // Eight vertices become four: each pair at one corner is joined, including the last
             // with the first, which makes the piece closed.
             return makePath({{0, 0}, {10, 0}, {10, 0}, {10, 10}, {10, 10}, {0, 10}, {0, 10},
                              {0, 0}},
                             {line(0, 1), line(2, 3), line(4, 5), line(6, 7)});
         },
         {4},
         {4},
         {true}},
        {"an open chain stored across the end of the list",
         [] {
             // The last stored line ends at vertex 2, where the first stored line starts. The
             // piece has to come out in walking order, or the chained() check in the loop would
             // fail.
             return makePath({{0, 0}, {10, 0}, {20, 0}, {30, 0}, {40, 0}},
                             {line(2, 3), line(3, 4), line(0, 1), line(1, 2)});
         },
         {4},
         {5},
         {false}},
        {"a chain that passes one vertex twice shares it",
         [] {
             // Vertices 1 and 4 both lie at (0,0), so six vertices become five. Passing through a
             // point twice neither closes the chain nor cuts it.
             return makePath({{20, 20}, {0, 0}, {10, 0}, {0, 10}, {0, 0}, {-10, 0}},
                             {line(0, 1), line(1, 2), line(2, 3), line(3, 4), line(4, 5)});
         },
         {5},
         {5},
         {false}},
        {"a primitive naming no vertex is dropped and splits its run",
         [] {
             // Index 9 is beyond the three vertices. The lines around it both use vertex 1 but
             // still end up in separate pieces, each with its own copy, hence two vertices in
             // each.
             return makePath({{0, 0}, {10, 0}, {20, 0}},
                             {line(0, 1), line(1, 9), line(1, 2)});
         },
         {1, 1},
         {2, 2},
         {false, false}},
        {"an empty path gives nothing", [] { return std::make_unique<PathShape>(); }, {}, {},
         {}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        auto path = row.make();
        PathPieces pieces;
        path->breakApart(pieces.list);
        ASSERT_EQ(pieces.list.size(), row.primsPerPiece.size());
        for (int i = 0; i < pieces.list.size(); ++i) {
            SCOPED_TRACE(i);
            PathShape *piece = pieces.at(i);
            EXPECT_EQ(piece->prims.size(), row.primsPerPiece.at(i));
            EXPECT_EQ(piece->verts.size(), row.vertsPerPiece.at(i));
            EXPECT_EQ(piece->isClosed(), row.closed.at(i));
            EXPECT_TRUE(chained(*piece));
            EXPECT_FALSE(piece->hasSeparateSubpaths());
        }
    }
}

TEST(PathBreakApart, RunsMeetingAtOnePositionKeepTheirPowerAndHandles)
{
    // Line 0 at half power ends at (10,0); line 1 at quarter power starts there on a vertex of
    // its own.
    auto path = std::make_unique<PathShape>();
    // Vertices 1 and 2 share the position (10,0) but differ in power and incoming handle, so the
    // joint shows which of the two each value came from. The last two vertices carry a line that
    // stands apart and forms the second piece.
    path->verts.edit() = {powered({0, 0}, 0.5f), PathVertex({10, 0}, Point2(0.5f, 0), Point2(4, 4)),
                          powered({10, 0}, 0.25f), powered({10, 10}, 0.25f),
                          powered({50, 50}, 1.0f), powered({60, 50}, 1.0f)};
    path->prims.edit() = {line(0, 1), line(2, 3), line(4, 5)};
    path->invalidate();

    PathPieces pieces;
    path->breakApart(pieces.list);
    ASSERT_EQ(pieces.list.size(), 2);
    PathShape *joined = pieces.at(0);
    ASSERT_EQ(joined->prims.size(), 2);
    const PathVertex &joint = joined->verts.at(joined->prims.at(1).start);
    EXPECT_EQ(joined->prims.at(0).end, joined->prims.at(1).start);
    // The outgoing side comes from the line that starts here and the incoming handle from the line
    // that ends here. Taking one vertex whole would lose either the quarter power or the handle
    // (4, 4).
    EXPECT_EQ(joint.cp1, Point2(0.25f, 0));
    EXPECT_EQ(joint.cp2, Point2(4, 4));
    EXPECT_EQ(joined->verts.at(joined->prims.at(0).start).cp1.x, 0.5f);
}

TEST(PathBreakApart, PiecesHaveThePathsBaseState)
{
    // Declared before the path and the pieces that point to it, so it is destroyed after them.
    CutSetting setting;
    auto path = makePath({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {20, 0}, {30, 0}, {30, 10},
                          {20, 10}},
                         {line(0, 1), line(1, 2), line(2, 3), line(3, 0), line(4, 5),
                          line(5, 6), line(6, 7), line(7, 4)});
    PathShape group;
    path->cutSetting = &setting;
    path->setTransform(Transform2(1, 0, 0, 1, 5, 7));
    path->powerScale = 0.4f;
    path->cutOrder = 3;
    path->sourceGroup = &group;
    path->planFlags = 1 | 2;
    path->scanAngle = 45.0f;
    path->direction = 1;
    path->startV = 6;
    // Cleared after the path is set up, so that the check below sees only what breakApart does.
    setting.modified = false;

    PathPieces pieces;
    path->breakApart(pieces.list);
    ASSERT_EQ(pieces.list.size(), 2);
    EXPECT_FALSE(setting.modified) << "making pieces is no change to the layer";
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        PathShape *piece = pieces.at(i);
        EXPECT_EQ(piece->cutSetting, &setting);
        EXPECT_EQ(piece->transform, path->transform);
        EXPECT_FLOAT_EQ(piece->powerScale, 0.4f);
        EXPECT_EQ(piece->cutOrder, 3);
        EXPECT_EQ(piece->sourceGroup, &group);
        EXPECT_EQ(piece->planFlags, 1) << "only the flags a copied path carries";
        EXPECT_FLOAT_EQ(piece->scanAngle, 45.0f);
        EXPECT_EQ(piece->direction, 1);
    }
    // The chosen start vertex (30,10) lies on the second piece.
    EXPECT_EQ(pieces.at(0)->startV, -1);
    // Pieces number their vertices afresh: index 6 of the whole path has no counterpart in a piece
    // of four. The start is therefore compared by position, once it is known to be set.
    ASSERT_GE(pieces.at(1)->startV, 0);
    EXPECT_EQ(pieces.at(1)->verts.at(pieces.at(1)->startV).pos, Point2(30, 10));
    // The box is in world coordinates: the piece's lowest corner (20, 0) shifted by (5, 7) gives
    // (25, 7).
    const Rect2 box = pieces.at(1)->boundingBox();
    EXPECT_TRUE(near(Point2(box.x, box.y), Point2(25, 7)));
}

TEST(PathNearestStartPrimitive, NearestStartVertexInWorldCoordinates)
{
    struct Row
    {
        const char *name;
        Point2 p;
        Transform2 t;
        int expected;
    };
    // Primitive i of the square starts at corner i, so the answer also names the corner. (5, 0) is
    // 5 away from both corner 0 and corner 1 and yields 0. With the shift of 100, (110, 0) falls
    // on corner 1. At 1e30 a squared distance no longer fits a float, and the answer must still be
    // a valid index.
    const Row rows[] = {
        {"at a corner", {10.2f, 9.9f}, Transform2(), 2},
        {"an equal distance keeps the earlier primitive", {5, 0}, Transform2(), 0},
        {"under the path's transform", {110, 0}, Transform2(1, 0, 0, 1, 100, 0), 1},
        {"far away", {1e30f, 1e30f}, Transform2(), 0},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        auto square = makeSquare();
        square->setTransform(row.t);
        EXPECT_EQ(square->nearestStartPrimitive(row.p), row.expected);
    }
    // For an empty path the answer 0 names no primitive, so a caller has to check for that case
    // before using it.
    EXPECT_EQ(PathShape().nearestStartPrimitive(Point2(1, 1)), 0);
    // A primitive naming no vertex is never the answer.
    auto damaged = makePath({{0, 0}, {10, 0}}, {line(0, 1), line(7, 1), line(1, 0)});
    // Vertex 1 is 1 away and vertex 0 is 9 away. The answer is 2 and not 1 because the damaged
    // primitive is skipped but still counts in the numbering.
    EXPECT_EQ(damaged->nearestStartPrimitive(Point2(9, 0)), 2);
}

TEST(PathSplitLongSegments, LongChordsBecomeEqualLines)
{
    struct Row
    {
        const char *name;
        float maxLength;
        int prims;
    };
    // 10 / 3 is rounded up to 4 pieces of 2.5, and the second line, 1 long, stays whole. A limit
    // of 1e-7 would ask for about a hundred million pieces from the first line.
    const Row rows[] = {
        {"10 mm in pieces of at most 3 mm", 3.0f, 4 + 1},
        {"exactly the length stays whole", 10.0f, 2},
        {"a length of none changes nothing", 0.0f, 2},
        {"a length that is not a number changes nothing", std::numeric_limits<float>::quiet_NaN(),
         2},
        {"millions of pieces are too many: the lines stay whole", 1e-7f, 2},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        auto path = std::make_unique<PathShape>();
        // Three different powers, so that a piece which took its value from the wrong vertex, or a
        // blend of two, would show.
        path->verts.edit() = {powered({0, 0}, 0.5f), powered({10, 0}, 0.75f),
                              powered({10, 1}, 1.0f)};
        path->prims.edit() = {line(0, 1), line(1, 2)};
        path->invalidate();
        path->subdivideLongSegments(row.maxLength);
        ASSERT_EQ(path->prims.size(), row.prims);
        EXPECT_TRUE(chained(*path));
        EXPECT_TRUE(near(endOf(*path, row.prims - 1), Point2(10, 1)));
        if (row.prims == 5) {
            for (int i = 0; i < 4; ++i) {
                SCOPED_TRACE(i);
                // The pieces start at 0, 2.5, 5 and 7.5.
                EXPECT_TRUE(near(startOf(*path, i), Point2(2.5f * float(i), 0)));
                const PathVertex &v = path->verts.at(path->prims.at(i).start);
                // All four pieces keep the 0.5 of the original start; nothing fades towards the
                // 0.75 at the far end, which belongs to the next line.
                EXPECT_FLOAT_EQ(v.cp1.x, 0.5f) << "the power of the line split";
                EXPECT_EQ(path->prims.at(i).kind, PathPrim::Line);
            }
            EXPECT_FLOAT_EQ(path->verts.at(path->prims.at(4).start).cp1.x, 0.75f);
        }
    }
}

TEST(PathSplitLongSegments, CurvesAreSplitAlongTheirChord)
{
    auto arch = makeArch();
    arch->subdivideLongSegments(4.0f);
    // The count comes from the chord of 10, not from the longer curve: 10 / 4 is rounded up to 3.
    ASSERT_EQ(arch->prims.size(), 3);
    EXPECT_TRUE(arch->isAllLines());
    // The first new end lies at y = 0, on the chord. The arch's height of 7.5 is lost, so curves
    // whose shape matters have to be flattened before this call.
    EXPECT_TRUE(near(endOf(*arch, 0), Point2(10.0f / 3.0f, 0)));
}

/*
 * Exercises editing and geometric queries on paths stored as a vertex list plus primitives that
 * refer to vertices by index. Deleting and restoring a vertex, inserting one and reordering
 * primitives all have to keep those indices right, so many checks compare end positions instead of
 * index numbers. The cutting cases split a path at a closed outline and also pin down who owns the
 * results. The remaining cases cover the tests for corners, length, inside direction, matching
 * outlines and containment, mostly on squares with sides of 10 so that the expected values can be
 * worked out by hand.
 */
#include "PathFixtures.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Positions of the primitives' ends in stored order.
QVector<std::pair<Point2, Point2>> chords(const PathShape &p)
{
    // Indices are resolved to positions, so results can be compared after vertices were
    // renumbered. A cubic shows up only by its ends; its handles are left out.
    QVector<std::pair<Point2, Point2>> out;
    for (const PathPrim &q : p.prims)
        out.append({p.verts.at(q.start).pos, p.verts.at(q.end).pos});
    return out;
}

TEST(PathEditing, DeletingAVertexJoinsItsPrimitivesAndRestoreGivesThePathBack)
{
    // Each path has three vertices and two primitives, 0→1 and 1→2. Deleting vertex 1 meets one
    // primitive on each side, while deleting vertex 2 meets a single one.
    struct Case
    {
        const char *name;
        int firstKind, secondKind;
        int joinedKind;   // -1: the vertex ends the path and its one primitive goes
        int vertex;
    };
    const Case cases[] = {
        {"line then cubic: one line", PathPrim::Line, PathPrim::Cubic, PathPrim::Line, 1},
        {"cubic then line: one line", PathPrim::Cubic, PathPrim::Line, PathPrim::Line, 1},
        {"two cubics: one cubic", PathPrim::Cubic, PathPrim::Cubic, PathPrim::Cubic, 1},
        {"the free end of an open path", PathPrim::Line, PathPrim::Line, -1, 2},
    };
    for (const Case &c : cases) {
        auto p = makePath({{0, 0}, {5, 5}, {10, 0}},
                          {{c.firstKind, 0, 1}, {c.secondKind, 1, 2}});
        QVector<PathVertex> &v = p->verts.edit();
        // The handles sit on the outer vertices, which stay in the path when the middle one is
        // deleted.
        v[0].cp1 = Point2(1, 4);    // outgoing handle of the first
        v[2].cp2 = Point2(9, 4);    // incoming handle of the last
        // The start marker is put on the vertex about to go, so that the delete has to reset it to
        // -1 and the restore has to bring it back.
        p->startV = c.vertex;
        // Copies taken before the delete, as the restore is expected to reproduce both lists
        // exactly, order included.
        const QVector<PathVertex> vertsBefore = p->verts.items();
        const QVector<PathPrim> primsBefore = p->prims.items();
        int ending = 0, starting = 0;
        PathVertex removed;
        QVector<PathPrim> removedPrims;
        // The delete fills the last four arguments, and together they are the record that the
        // restore needs to reverse it.
        EXPECT_TRUE(p->deleteVertex(c.vertex, ending, starting, removed, removedPrims));
        EXPECT_EQ(p->verts.size(), 2) << c.name;
        EXPECT_EQ(p->startV, -1) << c.name;
        ASSERT_EQ(p->prims.size(), 1) << c.name;
        if (c.joinedKind >= 0) {
            EXPECT_EQ(p->prims.at(0).kind, c.joinedKind) << c.name;
            // Compared by position because the vertex at (10, 0) moves from index 2 to index 1
            // once the middle one is gone.
            EXPECT_EQ(chords(*p).at(0), std::make_pair(Point2(0, 0), Point2(10, 0))) << c.name;
            EXPECT_EQ(removedPrims.size(), 2) << c.name;
        } else {
            EXPECT_EQ(chords(*p).at(0), std::make_pair(Point2(0, 0), Point2(5, 5))) << c.name;
            // At the free end nothing is joined: the only primitive that touched the vertex is
            // taken out, and the first one stays as it was.
            EXPECT_EQ(removedPrims.size(), 1) << c.name;
        }
        // The record goes back unchanged. The last argument is the start marker to set again,
        // which the delete had cleared.
        p->restoreVertex(c.vertex, ending, starting, removed, removedPrims, c.vertex);
        EXPECT_EQ(p->verts.items(), vertsBefore) << c.name;
        EXPECT_EQ(p->prims.items(), primsBefore) << c.name;
        EXPECT_EQ(p->startV, c.vertex) << c.name;
    }
}

TEST(PathEditing, RestoreKeepsPrimitiveOrderOfAClosedSquare)
{
    auto sq = makeSquare();
    // vertex 0 ends the last primitive and starts the first
    const QVector<PathPrim> before = sq->prims.items();
    int ending, starting;
    PathVertex removed;
    QVector<PathPrim> removedPrims;
    // The two primitives that meet at vertex 0 stand at opposite ends of the list, so joining them
    // cannot simply merge neighbours, and the restore has to return each to its own place.
    sq->deleteVertex(0, ending, starting, removed, removedPrims);
    EXPECT_EQ(sq->prims.size(), 3);
    sq->restoreVertex(0, ending, starting, removed, removedPrims, -1);
    EXPECT_EQ(sq->prims.items(), before);
}

TEST(PathEditing, InsertVertexRenumbersThePrimitives)
{
    auto p = makePath({{0, 0}, {10, 0}}, {line(0, 1)});
    // Inserting at index 0 moves the old vertices to 1 and 2, so the line has to become 1→2 to
    // keep joining (0, 0) and (10, 0).
    p->insertVertex(PathVertex(Point2(5, 5)), 0);
    EXPECT_EQ(p->verts.at(0).pos, Point2(5, 5));
    EXPECT_EQ(chords(*p).at(0), std::make_pair(Point2(0, 0), Point2(10, 0)));
}

TEST(PathEditing, OrderPrimitivesChainsOrRefuses)
{
    // stored out of order: 2→3, 0→1, 1→2
    auto open = makePath({{0, 0}, {1, 0}, {2, 0}, {3, 0}}, {line(2, 3), line(0, 1), line(1, 2)});
    // The chain begins at vertex 0, the one vertex that no primitive ends at, and each next
    // primitive starts where the previous one ended.
    EXPECT_TRUE(open->orderPrimitives());
    EXPECT_EQ(open->prims.items(), (QVector<PathPrim>{line(0, 1), line(1, 2), line(2, 3)}));

    auto closed = makeSquare();
    const QVector<PathPrim> ring = closed->prims.items();
    EXPECT_TRUE(closed->orderPrimitives());
    EXPECT_EQ(closed->prims.items(), ring) << "a closed chain stays as stored";

    // Two lines start at vertex 0, so no single chain can take in both. The refusal must also
    // leave the stored order untouched.
    auto forked = makePath({{0, 0}, {1, 0}, {1, 1}}, {line(0, 1), line(0, 2)});
    const QVector<PathPrim> fork = forked->prims.items();
    EXPECT_FALSE(forked->orderPrimitives());
    EXPECT_EQ(forked->prims.items(), fork);

    auto apart = makePath({{0, 0}, {1, 0}, {5, 0}, {6, 0}}, {line(0, 1), line(2, 3)});
    EXPECT_FALSE(apart->orderPrimitives()) << "two chains";
}

TEST(PathEditing, QueriesOnPrimitivesAndEnds)
{
    auto arch = makeArch();
    Point2 c[4];
    // The four points are the start, its outgoing handle, the end's incoming handle and the end.
    EXPECT_TRUE(arch->bezierAt(0, c));
    EXPECT_EQ(c[1], Point2(0, 10));
    EXPECT_EQ(c[2], Point2(10, 10));
    auto sq = makeSquare();
    // Neither a line nor an index past the last primitive yields curve points; both give false.
    EXPECT_FALSE(sq->bezierAt(0, c));
    EXPECT_FALSE(sq->bezierAt(9, c));

    struct EndCase
    {
        int vertex;
        bool free;
        int prim;
    };
    auto open = makePath({{0, 0}, {1, 0}, {2, 0}, {3, 0}}, {line(0, 1), line(1, 2), line(2, 3)});
    // Vertices 0 and 3 each touch one primitive, which is reported by its index. Vertex 1 joins
    // two and is not free, so the index is not checked for it.
    for (const EndCase &e : {EndCase{0, true, 0}, EndCase{3, true, 2}, EndCase{1, false, -1}}) {
        int prim = -1;
        EXPECT_EQ(open->endPrimitiveAt(e.vertex, prim), e.free) << e.vertex;
        if (e.free)
            EXPECT_EQ(prim, e.prim) << e.vertex;
    }
    int prim = -1;
    EXPECT_FALSE(sq->endPrimitiveAt(0, prim)) << "a closed chain has no free end";

    // Corners of exactly 90 degrees still pass.
    EXPECT_TRUE(sq->allCornersAtMostRight());
    auto triangle = makePath({{0, 0}, {10, 0}, {5, 8.66f}}, {line(0, 1), line(1, 2), line(2, 0)});
    EXPECT_TRUE(triangle->allCornersAtMostRight()) << "corners of 60 degrees";
    // The sides meeting at (5, 1) are almost in line: the angle between them is about 157 degrees.
    auto flat = makePath({{0, 0}, {10, 0}, {5, 1}}, {line(0, 1), line(1, 2), line(2, 0)});
    EXPECT_FALSE(flat->allCornersAtMostRight()) << "the corner at (5, 1) is wide";
    // The direction turns by 45 degrees at (10, 0), which makes the inner angle 135 degrees and so
    // wider than a right one.
    auto obtuse = makePath({{0, 0}, {10, 0}, {15, 5}, {0, 5}},
                           {line(0, 1), line(1, 2), line(2, 3), line(3, 0)});
    EXPECT_FALSE(obtuse->allCornersAtMostRight()) << "the turn at (10, 0) is under 90 degrees";
    // A curved outline fails whatever its corners are.
    EXPECT_FALSE(arch->allCornersAtMostRight());

    // Four sides of 10 add up to 40 and the limit is inclusive.
    EXPECT_TRUE(sq->chordLengthAtLeast(40));
    EXPECT_FALSE(sq->chordLengthAtLeast(40.5f));
    EXPECT_TRUE(arch->chordLengthAtLeast(10)) << "a curve counts as its chord";
    EXPECT_FALSE(arch->chordLengthAtLeast(10.5f));
}

TEST(PathEditing, InsideProbesOfACounterClockwiseSquare)
{
    auto sq = makeSquare();
    // prim 0 bottom (0,0)→(10,0), 1 right, 2 top, 3 left
    struct Case
    {
        int prim;
        bool plusX, minusX, plusY, minusY;
    };
    // In a counter-clockwise outline the inside lies to the left of each primitive. The right side
    // runs up from (10, 0) to (10, 10), so its left is towards minus x, and each side of the
    // square answers yes to exactly one probe.
    const Case cases[] = {
        {0, false, false, true, false},
        {1, false, true, false, false},
        {2, false, false, false, true},
        {3, true, false, false, false},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(sq->insideOnPlusX(c.prim), c.plusX) << c.prim;
        EXPECT_EQ(sq->insideOnMinusX(c.prim), c.minusX) << c.prim;
        EXPECT_EQ(sq->insideOnPlusY(c.prim), c.plusY) << c.prim;
        EXPECT_EQ(sq->insideOnMinusY(c.prim), c.minusY) << c.prim;
    }
    auto open = makePath({{0, 0}, {10, 0}}, {line(0, 1)});
    // An open path has no inside to tell apart, so the probes do not rule a side out.
    EXPECT_TRUE(open->insideOnPlusX(0) && open->insideOnMinusY(0)) << "open: always";
}

TEST(PathEditing, BakeTransformModes)
{
    struct Case
    {
        const char *name;
        Transform2 t;
        int mode;
        bool baked;
    };
    // Mode 1 leaves a pure translation in the transform but still bakes a scale, while mode 0
    // bakes the translation too.
    const Case cases[] = {
        {"translation, mode 1: left alone", Transform2(1, 0, 0, 1, 5, 0), 1, false},
        {"translation, mode 0: baked", Transform2(1, 0, 0, 1, 5, 0), 0, true},
        {"scale, mode 1: baked", Transform2(2, 0, 0, 2, 0, 0), 1, true},
    };
    for (const Case &c : cases) {
        auto p = makePath({{1, 1}, {2, 1}}, {line(0, 1)});
        p->setTransform(c.t);
        p->bakeTransform(c.mode);
        // Baking moves the transform into the vertices and leaves the identity behind. For the
        // translation by 5, the vertex (1, 1) becomes (6, 1) in mode 0 and stays (1, 1) in mode 1.
        EXPECT_EQ(p->transform.isIdentity(), c.baked) << c.name;
        EXPECT_EQ(p->verts.at(0).pos == c.t.map(Point2(1, 1)), c.baked) << c.name;
        // Baked or not, the shape must not move: in both translation cases the vertex (2, 1) ends
        // up at (7, 1).
        EXPECT_EQ(p->worldTransform().map(p->verts.at(1).pos), c.t.map(Point2(2, 1))) << c.name;
    }
}

TEST(PathEditing, CutWithAClosedCutter)
{
    // the cutter: a square from (0,0) to (10,10)
    auto cutter = makeSquare();
    {
        // The local variable hides the helper function of the same name, hence the :: in its own
        // initializer.
        auto line = makePath({{-5, 5}, {15, 5}}, {::line(0, 1)});
        PathShape *in = nullptr;
        Shape *out = nullptr;
        ASSERT_TRUE(line->cutWith(cutter.get(), in, out));
        // After a successful cut both pieces are new shapes that the caller has to free; the path
        // that was cut remains a separate object.
        std::unique_ptr<PathShape> inside(in);
        std::unique_ptr<Shape> outside(out);
        // The line at y = 5 meets the square at x = 0 and x = 10, which leaves the middle inside
        // and one piece on either side outside.
        EXPECT_EQ(chords(*inside), (QVector<std::pair<Point2, Point2>>{{{0, 5}, {10, 5}}}));
        // The two outer pieces come back as one path with a gap, not as two shapes.
        auto *o = static_cast<PathShape *>(outside.get());
        EXPECT_EQ(chords(*o), (QVector<std::pair<Point2, Point2>>{{{-5, 5}, {0, 5}},
                                                                  {{10, 5}, {15, 5}}}));
    }
    {
        // a circle-like octagon inside the square: no cut, the square is all outside
        auto inner = makePath({{4, 3}, {6, 3}, {7, 4}, {7, 6}, {6, 7}, {4, 7}, {3, 6}, {3, 4}},
                              {::line(0, 1), ::line(1, 2), ::line(2, 3), ::line(3, 4),
                               ::line(4, 5), ::line(5, 6), ::line(6, 7), ::line(7, 0)});
        auto square = makeSquare();
        PathShape *in = nullptr;
        Shape *out = nullptr;
        // Without a cut the result is the path itself and not a new shape. It already has an
        // owner, so it must not be put into a second smart pointer, which would free it twice.
        EXPECT_FALSE(square->cutWith(inner.get(), in, out));
        EXPECT_EQ(in, nullptr);
        EXPECT_EQ(out, square.get());
        // Both results are written again on this call too: in was null and out held the square,
        // and now they change places in meaning.
        EXPECT_FALSE(inner->cutWith(cutter.get(), in, out));
        EXPECT_EQ(in, inner.get()) << "wholly inside";
        EXPECT_EQ(out, nullptr);
    }
    {
        auto far = makePath({{20, 20}, {30, 20}}, {::line(0, 1)});
        PathShape *in = nullptr;
        Shape *out = nullptr;
        EXPECT_FALSE(far->cutWith(cutter.get(), in, out));
        EXPECT_EQ(out, far.get());
        auto empty = std::make_unique<PathShape>();
        // An empty path belongs to neither side. Both pointers come back null, which also replaces
        // the far path left in out by the call before.
        EXPECT_FALSE(empty->cutWith(cutter.get(), in, out));
        EXPECT_EQ(in, nullptr);
        EXPECT_EQ(out, nullptr);
    }
    {
        // the arch crosses the square's top edge twice: its middle lies outside
        auto arch = makePath({{2, 1}, {8, 1}}, {cubic(0, 1)});
        QVector<PathVertex> &v = arch->verts.edit();
        // At the middle of the curve y is (1 + 3·17 + 3·17 + 1) / 8 = 13, so it rises through y =
        // 10 and comes back down through it.
        v[0].cp1 = Point2(2, 17);
        v[1].cp2 = Point2(8, 17);   // top at y = 13
        arch->invalidate();
        PathShape *in = nullptr;
        Shape *out = nullptr;
        ASSERT_TRUE(arch->cutWith(cutter.get(), in, out));
        std::unique_ptr<PathShape> inside(in);
        std::unique_ptr<Shape> outside(out);
        EXPECT_EQ(inside->prims.size(), 2);
        // The count is asserted first, because the loop below would pass without checking anything
        // if there were no outside piece.
        ASSERT_EQ(static_cast<PathShape *>(outside.get())->prims.size(), 1);
        for (const auto &ch : chords(*static_cast<PathShape *>(outside.get()))) {
            // The crossings with a curve are computed in floating point, so the ends are compared
            // with a tolerance.
            EXPECT_NEAR(ch.first.y, 10, 1e-3f);
            EXPECT_NEAR(ch.second.y, 10, 1e-3f);
        }
    }
}

TEST(PathEditing, CutWithCountsOnlyCrossingsOnTheCuttersLegs)
{
    // The arch meets the line through the cutter's bottom edge twice, once on the edge and once
    // beyond its end; only the first, and its way out through the right edge, cut it.
    auto cutter = makeSquare();
    auto arch = makePath({{8, -2}, {14, -2}}, {cubic(0, 1)});
    QVector<PathVertex> &v = arch->verts.edit();
    // With these handles the curve peaks at y = 2.5. It enters through the bottom edge near x =
    // 8.27, leaves through the right edge near y = 2.27 and meets y = 0 again near x = 13.73,
    // where the cutter has no edge.
    v[0].cp1 = Point2(8, 4);
    v[1].cp2 = Point2(14, 4);
    arch->invalidate();
    PathShape *in = nullptr;
    Shape *out = nullptr;
    ASSERT_TRUE(arch->cutWith(cutter.get(), in, out));
    std::unique_ptr<PathShape> inside(in);
    std::unique_ptr<Shape> outside(out);
    ASSERT_EQ(inside->prims.size(), 1);
    // One piece lies before the entry and one after the exit. Counting the crossing beyond the
    // edge would split the second piece and give three.
    EXPECT_EQ(static_cast<PathShape *>(outside.get())->prims.size(), 2);
    Point2 c[4];
    ASSERT_TRUE(inside->bezierAt(0, c));
    EXPECT_NEAR(c[3].x, 10, 1e-3f) << "the inside piece leaves through the right edge";
    EXPECT_GT(c[0].x, 8);
    EXPECT_NEAR(c[0].y, 0, 1e-3f);
}

TEST(PathContainment, MatchesPathFromAnyStartAndDirection)
{
    auto sq = makeSquare();
    auto rotated = makePath({{10, 10}, {10, 0}, {0, 0}, {0, 10}},
                            {line(0, 1), line(1, 2), line(2, 3), line(3, 0)});
    // It traces the same outline, but the extra vertex at (5, 0) on the bottom side is enough to
    // prevent a match.
    auto fivefold = makePath({{0, 0}, {5, 0}, {10, 0}, {10, 10}, {0, 10}},
                             {line(0, 1), line(1, 2), line(2, 3), line(3, 4), line(4, 0)});
    auto shifted = makePath({{0, 0}, {10, 0}, {10, 10}, {0, 10.5f}},
                            {line(0, 1), line(1, 2), line(2, 3), line(3, 0)});
    EXPECT_TRUE(sq->matchesPath(sq.get(), 0.001f));
    EXPECT_TRUE(sq->matchesPath(rotated.get(), 0.001f)) << "started elsewhere, reversed";
    EXPECT_FALSE(sq->matchesPath(fivefold.get(), 0.001f));
    // One corner is off by 0.5: too far for a tolerance of 0.1, just allowed by one of 0.5.
    EXPECT_FALSE(sq->matchesPath(shifted.get(), 0.1f));
    EXPECT_TRUE(sq->matchesPath(shifted.get(), 0.5f)) << "within the tolerance, inclusive";
}

TEST(PathContainment, EnclosesShapeOnlyWhenSound)
{
    auto sq = makeSquare();
    auto inner = makePath({{2, 2}, {8, 2}, {8, 8}}, {line(0, 1), line(1, 2), line(2, 0)});
    // The vertex at (12, 2) lies beyond the square's right side.
    auto across = makePath({{2, 2}, {12, 2}, {8, 8}}, {line(0, 1), line(1, 2), line(2, 0)});
    EXPECT_TRUE(sq->enclosesShape(inner.get(), true));
    EXPECT_FALSE(sq->enclosesShape(across.get(), true));
    // in a U-shaped outline a square across the notch has every vertex inside but is not
    // enclosed: the quick test must say no
    auto u = makePath({{0, 0}, {10, 0}, {10, 10}, {7, 10}, {7, 3}, {3, 3}, {3, 10}, {0, 10}},
                      {line(0, 1), line(1, 2), line(2, 3), line(3, 4), line(4, 5), line(5, 6),
                       line(6, 7), line(7, 0)});
    // Its corners at x = 1 and x = 9 lie in the two arms of the U, while its long sides cross the
    // notch between x = 3 and x = 7, so testing the vertices alone would give the wrong answer.
    auto bridge = makePath({{1, 8}, {9, 8}, {9, 9}, {1, 9}},
                           {line(0, 1), line(1, 2), line(2, 3), line(3, 0)});
    EXPECT_FALSE(u->enclosesShape(bridge.get(), true));
    auto arch = makeArch();
    EXPECT_FALSE(arch->enclosesShape(inner.get(), false)) << "curved outlines are left out";
}

} // namespace

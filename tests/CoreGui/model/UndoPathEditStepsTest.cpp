// Steps that edit the inside of one path: points, vertices, primitives, deleting and splitting.
#include "CubicBezier.h"
#include "DocumentFixtures.h"
#include "PathStateText.h"
#include "UndoAddLinePoint.h"
#include "UndoClosePath.h"
#include "UndoDeletePrim.h"
#include "UndoDeleteVertex.h"
#include "UndoEditPrims.h"
#include "UndoEditVerts.h"
#include "UndoManager.h"
#include "UndoSplitPrimitive.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <functional>
#include <memory>
#include <string>

namespace {

// Runs a step's do, undo and redo, comparing with the states before and after it.
void expectRoundTrip(PathShape &path, const std::function<UndoNode *()> &make,
                     std::string *after = nullptr)
{
    // Read ahead of make(), since constructing the step already edits the path.
    const std::string before = pathState(path);
    std::unique_ptr<UndoNode> step(make());
    const std::string done = pathState(path);
    step->undo();
    EXPECT_EQ(pathState(path), before);
    step->redo();
    EXPECT_EQ(pathState(path), done);
    step->undo();
    EXPECT_EQ(pathState(path), before);
    // Leaves the path in its edited state, so the caller can examine the result after the step
    // itself has been destroyed.
    step->redo();
    if (after)
        *after = done;
}

class PathEditSteps : public testing::Test
{
protected:
    EventRecorder window;
};

TEST_F(PathEditSteps, AddLinePointAppendsTheVertexAndItsSegment)
{
    auto path = makePath({{0, 0}, {10, 0}}, {line(0, 1)});
    // The new segment runs from the last vertex, 1, to the appended one, 2, and takes the kind
    // passed in.
    UndoAddLinePoint step(path.get(), PathVertex(Point2(10, 10)), PathPrim::Cubic);
    EXPECT_EQ(step.name(), QStringLiteral("Add line"));
    EXPECT_EQ(positionsText(*path), QStringLiteral("0,0 10,0 10,10"));
    EXPECT_EQ(path->prims.at(1), cubic(1, 2));
    EXPECT_EQ(window.take(), (QVector<int>{LE_ShapesModified}));
    expectRoundTrip(*path, [&] {
        return new UndoAddLinePoint(path.get(), PathVertex(Point2(0, 10)), PathPrim::Line);
    });

    // The first point of an empty path brings no segment.
    PathShape empty;
    // With no earlier vertex there is nothing to connect, and undo must then remove the vertex
    // without looking for a segment.
    UndoAddLinePoint first(&empty, PathVertex(Point2(1, 1)), PathPrim::Line);
    EXPECT_EQ(empty.verts.size(), 1);
    EXPECT_TRUE(empty.prims.isEmpty());
    first.undo();
    EXPECT_TRUE(empty.verts.isEmpty());
}

TEST_F(PathEditSteps, APointOnTheFirstOneClosesThePath)
{
    // The line tool's sequence: the point, then a close that merges it into vertex 0.
    auto path = makePath({{0, 0}, {10, 0}, {10, 10}}, {line(0, 1), line(1, 2)});
    const std::string before = pathState(*path);
    // Appends vertex 3 on top of vertex 0, with the segment 2-3. The close then folds 3 into 0,
    // which turns that segment into 2-0.
    UndoAddLinePoint add(path.get(), PathVertex(Point2(0, 0)), PathPrim::Line);
    UndoClosePath close(path.get(), 0.0001f);
    EXPECT_TRUE(close.merged());
    EXPECT_EQ(primsText(*path), QStringLiteral("0-1 1-2 2-0"));
    const std::string closed = pathState(*path);
    // Newest first: the close has to bring vertex 3 back before the other step can take it off.
    close.undo();
    add.undo();
    EXPECT_EQ(pathState(*path), before);
    add.redo();
    close.redo();
    EXPECT_EQ(pathState(*path), closed);
    // Undoing the point alone on the closed path takes its segment and keeps vertex 0.
    add.undo();
    EXPECT_EQ(primsText(*path), QStringLiteral("0-1 1-2"));
    EXPECT_EQ(positionsText(*path), QStringLiteral("0,0 10,0 10,10"));
}

TEST_F(PathEditSteps, EditsSwapValuesFieldByField)
{
    auto path = makeSquare();
    const std::string before = pathState(*path);
    // Each entry holds the new value, the index it goes to and the path it belongs to. The indexes
    // need not be in ascending order.
    UndoEditVerts verts({{PathVertex(Point2(1, 2), Point2(3, 4), Point2(5, 6), 1), 2, path.get()},
                         {PathVertex(Point2(-1, -1)), 0, path.get()}});
    EXPECT_EQ(verts.name(), QStringLiteral("Edit Vertices"));
    EXPECT_EQ(verts.kind(), UndoNode::Kind_EditVerts);
    EXPECT_EQ(path->verts.at(2), PathVertex(Point2(1, 2), Point2(3, 4), Point2(5, 6), 1));
    const std::string edited = pathState(*path);
    verts.undo();
    EXPECT_EQ(pathState(*path), before);
    verts.redo();
    EXPECT_EQ(pathState(*path), edited);
    // Back to the untouched square, so the primitive edit below can be compared with the same
    // starting state.
    verts.undo();

    UndoEditPrims primsStep({{cubic(1, 3), 1, path.get()}});
    EXPECT_EQ(primsStep.name(), QStringLiteral("Edit Prims"));
    EXPECT_EQ(path->prims.at(1), cubic(1, 3));
    primsStep.undo();
    EXPECT_EQ(pathState(*path), before);
    primsStep.redo();
    EXPECT_EQ(path->prims.at(1), cubic(1, 3));
}

TEST_F(PathEditSteps, VertexEditsMergeOnlyWithinTheWindow)
{
    auto path = makeSquare();
    auto other = makeSquare();
    struct Case
    {
        const char *what;
        int earlierMs;
        int laterMs;
        // The first step edits vertex 1, so any other index here makes the two steps differ.
        int laterIndex;
        bool otherPath;
        bool merges;
    };
    // The last difference that merges is 300 ms. Past midnight, 50 - 86399900 is negative, and
    // adding a day of 86400000 gives 150, which merges. For 5000 followed by 4000 the same sum
    // gives 86399000, which is far too long.
    const Case cases[] = {
        {"300 ms apart", 1000, 1300, 1, false, true},
        {"301 ms apart", 1000, 1301, 1, false, false},
        {"another vertex", 1000, 1100, 2, false, false},
        {"another path", 1000, 1100, 1, true, false},
        // Across midnight the later stamp is the smaller one.
        {"just past midnight", 86399900, 50, 1, false, true},
        // A clock set back, or a day between: a negative difference is no small one.
        {"clock set back", 5000, 4000, 1, false, false},
        {"a day apart", 1000, 900, 1, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const std::string before = pathState(*path);
        auto first = std::make_unique<UndoEditVerts>(
                QVector<VertexEdit>{{PathVertex(Point2(11, 1)), 1, path.get()}});
        first->timeStampMs = c.earlierMs;
        PathShape *target = c.otherPath ? other.get() : path.get();
        auto later = std::make_unique<UndoEditVerts>(
                QVector<VertexEdit>{{PathVertex(Point2(12, 2)), c.laterIndex, target}});
        later->timeStampMs = c.laterMs;
        EXPECT_EQ(later->mergeWith(first.get()), c.merges);
        if (c.merges) {
            EXPECT_EQ(later->timeStampMs, c.laterMs);
            // Destroyed before the undo to show that the merged step holds the original vertex
            // itself and needs nothing from the step it absorbed.
            first.reset();
            later->undo();
            // Reaches (10, 0), the value before both edits, and not the (11, 1) that the later
            // step found when it was built.
            EXPECT_EQ(pathState(*path), before);
            later->redo();
            EXPECT_EQ(path->verts.at(1).pos, Point2(12, 2));
            // The path is shared by the rows, so each one has to leave it as it found it.
            later->undo();
        } else {
            // The later step must go first. It saved (11, 1) for the same vertex, so undoing it
            // last would leave that value in place.
            later->undo();
            first->undo();
            EXPECT_EQ(pathState(*path), before);
        }
    }
}

TEST_F(PathEditSteps, TheManagerMergesADragIntoOneStep)
{
    auto path = makeSquare();
    const std::string before = pathState(*path);
    // The stamps come from the clock here, so the test relies on each step following the last
    // within 300 ms.
    for (int i = 1; i <= 3; ++i) {
        auto *s = new UndoEditVerts({{PathVertex(Point2(10 + i, 0)), 1, path.get()}});
        GlobalUndoManager.addUndo(s);
    }
    EXPECT_EQ(path->verts.at(1).pos, Point2(13, 0));
    GlobalUndoManager.undo();
    EXPECT_EQ(pathState(*path), before);
    // One undo has emptied the list, which proves that the three edits had become a single step.
    EXPECT_FALSE(GlobalUndoManager.canUndo());
    // The manager is global and outlives this test, while its step points at a path that is
    // destroyed on return. The list has to be emptied first.
    GlobalUndoManager.clear();
}

TEST_F(PathEditSteps, DeletingAVertexJoinsItsSegments)
{
    auto path = makePath({{0, 0}, {10, 0}, {20, 0}, {30, 0}},
                         {line(0, 1), cubic(1, 2), line(2, 3)});
    path->startV = 3;
    std::string after;
    // Vertex 1 joins a line and a cubic. The mixed pair becomes a line from 0 to 2, and the
    // vertices behind the gap move down by one, so it reads 0-1.
    expectRoundTrip(*path, [&] { return new UndoDeleteVertex(path.get(), 1, 3); }, &after);
    EXPECT_EQ(primsText(*path), QStringLiteral("0-1 1-2"));
    EXPECT_EQ(path->prims.at(0).kind, PathPrim::Line);
    EXPECT_EQ(positionsText(*path), QStringLiteral("0,0 20,0 30,0"));
    // The start vertex is still (30, 0); its index drops from 3 to 2 because a vertex ahead of it
    // is gone.
    EXPECT_EQ(path->startV, 2);

    struct Case
    {
        const char *what;
        int vertex;
        const char *prims;
        const char *positions;
    };
    // An end vertex takes its only segment with it, while an inner one has its two segments
    // replaced by one. At vertex 2 both are cubics, so the replacement is a cubic too.
    const Case cases[] = {
        {"an end with one segment", 0, "0-1 1-2", "10,0 20,0 30,0"},
        {"the other end", 3, "0-1 1-2", "0,0 10,0 20,0"},
        {"two cubics stay a cubic", 2, "0-1 1-2", "0,0 10,0 30,0"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        auto p = makePath({{0, 0}, {10, 0}, {20, 0}, {30, 0}},
                          {line(0, 1), cubic(1, 2), cubic(2, 3)});
        expectRoundTrip(*p, [&] { return new UndoDeleteVertex(p.get(), c.vertex, -1); });
        EXPECT_EQ(primsText(*p), QString::fromLatin1(c.prims));
        // Holds in each row: the last primitive is a cubic left untouched, or the one made by
        // joining two.
        EXPECT_EQ(p->prims.at(p->prims.size() - 1).kind, PathPrim::Cubic);
        EXPECT_EQ(positionsText(*p), QString::fromLatin1(c.positions));
    }
}

TEST_F(PathEditSteps, DeletingAPrimitiveOfACanonicalPath)
{
    struct Case
    {
        const char *what;
        bool closed;
        int prim;
        const char *prims;
        const char *positions;
    };
    // An open path loses an end vertex along with its only segment, but an inner delete keeps all
    // four vertices and leaves two runs. A closed path stays in one piece and is rotated to begin
    // after the gap: without 1-2 the square starts at (10, 10) and ends at (10, 0).
    const Case cases[] = {
        {"open, first", false, 0, "0-1 1-2", "10,0 10,10 0,10"},
        {"open, last", false, 2, "0-1 1-2", "0,0 10,0 10,10"},
        // The run after the gap comes first.
        {"open, inner", false, 1, "2-3 0-1", "0,0 10,0 10,10 0,10"},
        {"closed, first", true, 0, "0-1 1-2 2-3", "10,0 10,10 0,10 0,0"},
        {"closed, inner", true, 1, "0-1 1-2 2-3", "10,10 0,10 0,0 10,0"},
        {"closed, closing", true, 3, "0-1 1-2 2-3", "0,0 10,0 10,10 0,10"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        auto path = c.closed ? makeSquare()
                             : makePath({{0, 0}, {10, 0}, {10, 10}, {0, 10}},
                                        {line(0, 1), line(1, 2), line(2, 3)});
        path->startV = 1;
        const std::string before = pathState(*path);
        std::unique_ptr<UndoDeletePrim> step(new UndoDeletePrim(path.get(), c.prim, 1));
        EXPECT_EQ(step->name(), QStringLiteral("Delete Line"));
        EXPECT_EQ(primsText(*path), QString::fromLatin1(c.prims));
        EXPECT_EQ(positionsText(*path), QString::fromLatin1(c.positions));
        // The start vertex is cleared even where its point survives, as (10, 0) does when the last
        // segment of the open path goes.
        EXPECT_EQ(path->startV, -1);
        const std::string after = pathState(*path);
        step->undo();
        EXPECT_EQ(pathState(*path), before);
        step->redo();
        EXPECT_EQ(pathState(*path), after);
        step->undo();
        EXPECT_EQ(pathState(*path), before);
    }
}

TEST_F(PathEditSteps, ANonCanonicalPathIsRestoredExactly)
{
    // Two squares' worth of order: primitives out of sequence, a duplicate vertex.
    auto path = makePath({{0, 0}, {10, 0}, {10, 10}, {10, 0}, {0, 10}},
                         {line(1, 2), line(0, 3), line(2, 4)});
    // Deleting 2-4 leaves 1-2 and 0-3. Vertex 4 goes with its segment, and vertices 1 and 3 at the
    // same position become one, so five vertices turn into three.
    std::unique_ptr<UndoDeletePrim> step(new UndoDeletePrim(path.get(), 2, -1));
    // The duplicate of (10, 0) is shared after the delete.
    EXPECT_EQ(path->verts.size(), 3);
    EXPECT_EQ(path->prims.size(), 2);
    expectRoundTrip(*path, [&] { return new UndoDeletePrim(path.get(), 0, -1); });
}

TEST_F(PathEditSteps, ASplitCubicKeepsItsShape)
{
    auto path = makeArch();
    // Copied out before the split, because the split changes the control points stored at both end
    // vertices.
    const CubicBezier whole(path->verts.at(0).pos, path->verts.at(0).cp1,
                            path->verts.at(1).cp2, path->verts.at(1).pos);
    std::string after;
    expectRoundTrip(*path, [&] { return new UndoSplitPrimitive(path.get(), 0, 0.5f); }, &after);
    ASSERT_EQ(path->verts.size(), 3);
    EXPECT_EQ(primsText(*path), QStringLiteral("0-1 1-2"));
    const PathVertex &mid = path->verts.at(1);
    EXPECT_EQ(mid.smooth, 1);
    // At the middle of a cubic the ends weigh 1/8 each and the control points 3/8 each, so the new
    // point lies on the curve and not on the straight line between the ends.
    EXPECT_NEAR(mid.pos.x, 5.0f, 1e-5);
    EXPECT_NEAR(mid.pos.y, 7.5f, 1e-5);
    // Each half covers half of the original parameter range. At 0.3 the first half must match the
    // whole curve at 0.15, and the second half must match it at 0.65.
    for (float t : {0.1f, 0.3f, 0.45f}) {
        const Point2 a = CubicBezierPoint(path->cubicOf(path->prims.at(0), Transform2()), t);
        const Point2 b = CubicBezierPoint(whole, t / 2);
        EXPECT_NEAR(a.x, b.x, 1e-4);
        EXPECT_NEAR(a.y, b.y, 1e-4);
        const Point2 c = CubicBezierPoint(path->cubicOf(path->prims.at(1), Transform2()), t);
        const Point2 d = CubicBezierPoint(whole, 0.5f + t / 2);
        EXPECT_NEAR(c.x, d.x, 1e-4);
        EXPECT_NEAR(c.y, d.y, 1e-4);
    }
}

TEST_F(PathEditSteps, SplittingTheClosingLineInsertsAtZero)
{
    auto path = makeSquare();
    // The closing line runs from (0, 10) to (0, 0), so a quarter of the way is (0, 7.5).
    std::unique_ptr<UndoSplitPrimitive> step(new UndoSplitPrimitive(path.get(), 3, 0.25f));
    EXPECT_EQ(step->name(), QStringLiteral("Insert shape vertex"));
    EXPECT_EQ(positionsText(*path), QStringLiteral("0,7.5 0,0 10,0 10,10 0,10"));
    EXPECT_EQ(primsText(*path), QStringLiteral("1-2 2-3 3-4 4-0 0-1"));
    step.reset();
    auto again = makeSquare();
    expectRoundTrip(*again, [&] { return new UndoSplitPrimitive(again.get(), 3, 0.25f); });
    // From here on this variable hides the helper function of the same name. The split of 1-2 is
    // an ordinary inner one: its middle, (10, 5), goes in at index 2.
    auto line = makeSquare();
    expectRoundTrip(*line, [&] { return new UndoSplitPrimitive(line.get(), 1, 0.5f); });
    EXPECT_EQ(positionsText(*line), QStringLiteral("0,0 10,0 10,5 10,10 0,10"));
}

TEST_F(PathEditSteps, ARestoredSnapshotNeverChangesAPathSharingTheData)
{
    auto path = makePath({{0, 0}, {10, 0}, {10, 10}, {10, 0}, {0, 10}},
                         {line(1, 2), line(0, 3), line(2, 4)});
    auto twin = std::make_unique<PathShape>();
    // The twin takes over the same lists before any step runs, so a step that wrote into shared
    // data instead of a copy would show up here.
    twin->verts = path->verts;
    twin->prims = path->prims;
    // A text copy, which stays the same whatever later happens to the lists.
    const std::string twinBefore = pathState(*twin);
    std::unique_ptr<UndoDeletePrim> step(new UndoDeletePrim(path.get(), 1, -1));
    step->undo();
    step->redo();
    step->undo();
    EXPECT_EQ(pathState(*twin), twinBefore);
    // Path and twin started out equal, so the twin's text also serves as the path's state before
    // the step.
    EXPECT_EQ(pathState(*path), twinBefore);
    EXPECT_EQ(path->verts.pool, nullptr);
    // Checked once more after the restore, because the path may be sharing data again by then, and
    // a split writes to both of its lists.
    std::unique_ptr<UndoSplitPrimitive> split(new UndoSplitPrimitive(path.get(), 0, 0.5f));
    EXPECT_EQ(pathState(*twin), twinBefore);
}

} // namespace

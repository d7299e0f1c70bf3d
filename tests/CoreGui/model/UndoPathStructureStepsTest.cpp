// Steps that change a path's structure: breaking, closing, reversing, rounding a corner and
// taking the rounding out again.
#include "CubicBezier.h"
#include "DocumentFixtures.h"
#include "PathStateText.h"
#include "UndoBreakPath.h"
#include "UndoClosePath.h"
#include "UndoFilletCorner.h"
#include "UndoRemoveFillet.h"
#include "UndoReversePath.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <memory>
#include <string>

namespace {

// Do, undo, redo, undo against the states before and after.
template <typename Step>
std::unique_ptr<Step> roundTrip(PathShape &path, Step *made, const std::string &before)
{
    // The step arrives already performed, so the caller has to record the state before creating
    // it. Ownership passes to this function and then back to the caller.
    std::unique_ptr<Step> step(made);
    const std::string after = pathState(path);
    step->undo();
    EXPECT_EQ(pathState(path), before);
    step->redo();
    EXPECT_EQ(pathState(path), after);
    // Handed back after the redo, so the caller can examine the changed path and then undo once
    // more. The concrete type is kept, which lets callers ask questions such as merged().
    return step;
}

class PathStructureSteps : public testing::Test
{
protected:
    EventRecorder window;
};

TEST_F(PathStructureSteps, BreakingASquareOpensItAtTheVertex)
{
    auto path = makePath({{0, 0}, {10, 0}, {10, 10}, {0, 10}},
                         {line(0, 1), cubic(1, 2), line(2, 3), line(3, 0)});
    const std::string before = pathState(*path);
    // Vertex 2 becomes both ends of the open path: (10, 10) appears first and last, and four
    // vertices turn into five.
    auto step = roundTrip(*path, new UndoBreakPath(path.get(), 2), before);
    EXPECT_EQ(step->name(), QStringLiteral("Break path"));
    EXPECT_EQ(positionsText(*path), QStringLiteral("10,10 0,10 0,0 10,0 10,10"));
    EXPECT_EQ(primsText(*path), QStringLiteral("0-1 1-2 2-3 3-4"));
    // The kinds come along in the rotated order: the cubic 1-2 is now last.
    EXPECT_EQ(path->prims.at(3).kind, PathPrim::Cubic);
    step->undo();
    EXPECT_EQ(pathState(*path), before);
}

TEST_F(PathStructureSteps, BreakingANonCanonicalPathCutsTheFirstUse)
{
    // The square with its primitives stored from vertex 2 on, and an unused vertex.
    auto path = makePath({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {99, 99}},
                         {line(2, 3), line(3, 0), line(0, 1), line(1, 2)});
    const std::string before = pathState(*path);
    // The list is cut in place and not rotated. By first use, old 2 becomes 0, the copy of 3
    // becomes 1, 3 becomes 2, 0 becomes 3 and 1 becomes 4, so the old 1-2 reads 4-0. The count
    // stays at five, since one vertex is copied and the unused one is dropped.
    auto step = roundTrip(*path, new UndoBreakPath(path.get(), 3), before);
    // 2-3 loses its end to a copy of vertex 3; vertices renumbered by first use.
    EXPECT_EQ(primsText(*path), QStringLiteral("0-1 2-3 3-4 4-0"));
    EXPECT_EQ(positionsText(*path), QStringLiteral("10,10 0,10 0,10 0,0 10,0"));
    step->undo();
    EXPECT_EQ(pathState(*path), before);
}

TEST_F(PathStructureSteps, ClosingBridgesOrMergesByDistance)
{
    struct Case
    {
        const char *what;
        // The x position of the last vertex and, since the first one lies at the origin, also the
        // distance between the ends.
        float gap;
        float tolerance;
        bool changed;
        bool merged;
        const char *prims;
    };
    // At 0.3 the tolerance decides: 0.5 allows a closing line, 0.006 does not. At 0.0005 the ends
    // merge even under a tolerance of 0.0001, so merging follows a limit of its own.
    const Case cases[] = {
        {"bridged within the tolerance", 0.3f, 0.5f, true, false, "0-1 1-2 2-3 3-0"},
        {"beyond the tolerance", 0.3f, 0.006f, false, false, "0-1 1-2 2-3"},
        {"merged however small the tolerance", 0.0005f, 0.0001f, true, true, "0-1 1-2 2-0"},
        {"merged at a large tolerance too", 0.0005f, 0.5f, true, true, "0-1 1-2 2-0"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        auto path = makePath({{0, 0}, {10, 0}, {10, 10}, {c.gap, 0}},
                             {line(0, 1), line(1, 2), line(2, 3)});
        const std::string before = pathState(*path);
        // The row beyond the tolerance goes through this as well: a step that changed nothing must
        // still undo and redo without touching the path.
        auto step = roundTrip(*path, new UndoClosePath(path.get(), c.tolerance), before);
        EXPECT_EQ(step->name(), QStringLiteral("Close path"));
        EXPECT_EQ(step->changedPath(), c.changed);
        EXPECT_EQ(step->merged(), c.merged);
        EXPECT_EQ(primsText(*path), QString::fromLatin1(c.prims));
        // A merge removes the last vertex and points its segment at vertex 0; a bridge adds a line
        // and keeps all four.
        EXPECT_EQ(path->verts.size(), c.merged ? 3 : 4);
        step->undo();
        EXPECT_EQ(pathState(*path), before);
    }
}

TEST_F(PathStructureSteps, ClosingJoinsTwoRunsBeforeClosingEither)
{
    // Run one 0-1-2, run two 3-4-5; 2 and 3 lie 0.2 apart, 5 lies 0.3 from 0.
    auto path = makePath({{0, 0}, {10, 0}, {10, 10}, {10.2f, 10}, {20, 10}, {0, 0.3f}},
                         {line(0, 1), line(1, 2), line(3, 4), line(4, 5)});
    const std::string before = pathState(*path);
    auto step = roundTrip(*path, new UndoClosePath(path.get(), 0.5f), before);
    // One line joins the runs as 2-3 and the other closes the whole as 5-0. The joining line goes
    // into the list between the runs, which keeps the primitives in sequence.
    EXPECT_EQ(step->insertedLineCount(), 2);
    EXPECT_EQ(primsText(*path), QStringLiteral("0-1 1-2 2-3 3-4 4-5 5-0"));
    step->undo();
    EXPECT_EQ(pathState(*path), before);
}

TEST_F(PathStructureSteps, AMergeNeverTakesAVertexAnotherPrimitiveUses)
{
    // Vertex 3 ends the run and is also the end of 4-3 further down the list; merging it into
    // vertex 0 would leave 4-3 pointing at a removed vertex.
    auto path = makePath({{0, 0}, {10, 0}, {10, 10}, {0.0005f, 0}, {5, 5}},
                         {line(0, 1), line(1, 2), line(2, 3), line(4, 3)});
    const std::string before = pathState(*path);
    // The ends lie 0.0005 apart, near enough to merge but beyond the tolerance of 0.0001. When the
    // merge is ruled out, a closing line is added all the same, so the tolerance does not stop it
    // at this distance.
    auto step = roundTrip(*path, new UndoClosePath(path.get(), 0.0001f), before);
    EXPECT_FALSE(step->merged());
    EXPECT_TRUE(step->changedPath());
    EXPECT_EQ(path->verts.size(), 5);
    // The closing line goes directly after the run it closes, ahead of 4-3, and not at the end of
    // the list.
    EXPECT_EQ(primsText(*path), QStringLiteral("0-1 1-2 2-3 3-0 4-3"));
    step->undo();
    EXPECT_EQ(pathState(*path), before);
}

TEST_F(PathStructureSteps, ReversingTwiceIsExact)
{
    auto path = makeArch();
    // A line after the cubic gives the path two kinds of segment, so the reversal has to reorder
    // the primitives as well as the vertices.
    path->verts.edit().append(PathVertex(Point2(20, 0)));
    path->prims.edit().append(line(1, 2));
    const std::string before = pathState(*path);
    // Taken by value before the reversal, to compare the two directions afterwards.
    const CubicBezier curve = path->cubicOf(path->prims.at(0), Transform2());
    UndoReversePath step(path.get());
    EXPECT_EQ(step.name(), QStringLiteral("Reverse path"));
    // The numbering reads the same in both directions, so only the positions show that the path
    // has turned round.
    EXPECT_EQ(primsText(*path), QStringLiteral("0-1 1-2"));
    EXPECT_EQ(positionsText(*path), QStringLiteral("20,0 10,0 0,0"));
    // The cubic runs the other way along the same curve.
    const CubicBezier back = path->cubicOf(path->prims.at(1), Transform2());
    for (float t : {0.2f, 0.5f, 0.8f}) {
        const Point2 a = CubicBezierPoint(back, t);
        // Both describe one curve from opposite ends: 0.2 on the reversed cubic is 0.8 on the
        // original.
        const Point2 b = CubicBezierPoint(curve, 1 - t);
        EXPECT_NEAR(a.x, b.x, 1e-5);
        EXPECT_NEAR(a.y, b.y, 1e-5);
    }
    step.undo();
    EXPECT_EQ(pathState(*path), before);
    step.redo();
    // Redo simply reverses again, so two in a row cancel out. The states must match exactly,
    // without rounding differences.
    step.redo();
    EXPECT_EQ(pathState(*path), before);
}

// An L of two lines meeting at (10, 0), rounded by two quarter-ish cubics.
QVector<Point2> filletPoints()
{
    // Points 0 to 3 are the first cubic and 4 to 7 the second. The joint (10, 1) is listed twice,
    // as the end of one and the start of the other, and becomes a single vertex.
    return {{8, 0}, {9, 0}, {10, 0.5f}, {10, 1}, {10, 1}, {10, 1.5f}, {10, 1.8f}, {10, 2}};
}

TEST_F(PathStructureSteps, RoundingACornerAddsSmoothlyJoinedCubics)
{
    auto path = makePath({{0, 0}, {10, 0}, {10, 10}}, {line(0, 1), line(1, 2)});
    const std::string before = pathState(*path);
    auto step = roundTrip(*path, new UndoFilletCorner(path.get(), 0, filletPoints()), before);
    EXPECT_EQ(step->name(), QStringLiteral("Radius corner"));
    // The corner vertex gives way to three new ones, the two ends of the rounding and its joint: 3
    // - 1 + 3 = 5.
    EXPECT_EQ(path->verts.size(), 5);
    EXPECT_EQ(primsText(*path), QStringLiteral("0-1 1-2 2-3 3-4"));
    EXPECT_EQ(path->prims.at(1).kind, PathPrim::Cubic);
    EXPECT_EQ(path->prims.at(2).kind, PathPrim::Cubic);
    EXPECT_EQ(positionsText(*path), QStringLiteral("0,0 8,0 10,1 10,2 10,10"));
    EXPECT_EQ(path->verts.at(1).smooth, 0);
    // Only the joint is smooth. Its two control points, (10, 0.5) and (10, 1.5), lie in line with
    // it at x 10.
    EXPECT_EQ(path->verts.at(2).smooth, 1);
    EXPECT_EQ(path->verts.at(3).smooth, 0);
    // cp1 belongs to the segment that leaves the vertex and cp2 to the one that arrives, so they
    // come from points 5 and 2 of the list.
    EXPECT_EQ(path->verts.at(2).cp1, Point2(10, 1.5f));
    EXPECT_EQ(path->verts.at(2).cp2, Point2(10, 0.5f));
    step->undo();
    EXPECT_EQ(pathState(*path), before);
}

TEST_F(PathStructureSteps, RemovingARoundingRestoresTheCorner)
{
    struct Case
    {
        const char *what;
        bool acrossTheEnd;
    };
    for (const Case &c : {Case{"inside the list", false}, Case{"across the list end", true}}) {
        SCOPED_TRACE(c.what);
        auto path = makePath({{0, 0}, {10, 0}, {10, 10}}, {line(0, 1), line(1, 2)});
        UndoFilletCorner round(path.get(), 0, filletPoints());
        if (c.acrossTheEnd)
            path->setStartPrimitive(2);   // 2-3 3-4 0-1 1-2: the rounding wraps
        // Indexes of the straight lines on either side of the rounding. After the rotation the
        // line leading into it stands at 2 and the one leaving it at 1, so the first index can be
        // the larger.
        const int before = c.acrossTheEnd ? 2 : 0;
        const int after = c.acrossTheEnd ? 1 : 3;
        // Taken after the rotation, since undo has to restore the rotated order and not the one
        // the rounding produced.
        const std::string rounded = pathState(*path);
        auto step = roundTrip(*path, new UndoRemoveFillet(path.get(), before, after), rounded);
        EXPECT_EQ(step->name(), QStringLiteral("Remove Radiused Corner"));
        EXPECT_EQ(path->prims.size(), 2);
        EXPECT_EQ(path->verts.size(), 3);
        // Looks only for the corner point, because the order of the vertices may differ between
        // the two cases. The lines along y 0 and x 10 meet there once they are extended.
        EXPECT_TRUE(positionsText(*path).contains(QStringLiteral("10,0")));
        for (const PathPrim &p : path->prims)
            EXPECT_EQ(p.kind, PathPrim::Line);
        step->undo();
        EXPECT_EQ(pathState(*path), rounded);
    }
}

} // namespace

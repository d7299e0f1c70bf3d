/*
 * Checks clipShapesToSpan, which cuts paths to a band between two positions, along x when the flag
 * is true and along y when it is false. The tests build inputs, clip them into a caller's list and
 * read back the surviving vertices and primitives. Together they pin the border rule: a segment
 * lying on the lower border stays, one lying on the upper border goes.
 */
#include "ClipShapesToSpan.h"
#include "PlanFixtures.h"
#include "PlanFlags.h"

#include <gtest/gtest.h>

namespace {

struct Clipped
{
    // The results are new shapes that belong to the caller. Deleting them here also covers a
    // failed ASSERT, which returns from the test early.
    ~Clipped() { qDeleteAll(list); }
    QVector<Shape *> list;
};

} // namespace

TEST(ClipShapesToSpan, LineAcrossBandIsCut)
{
    OwnedShapes in;
    in.add(makePolyline({{0.0f, 5.0f}, {100.0f, 5.0f}}));
    Clipped out;
    clipShapesToSpan(in.list, 20.0f, 50.0f, true, out.list);
    ASSERT_EQ(out.list.size(), 1);
    auto *p = static_cast<PathShape *>(out.list.at(0));
    ASSERT_EQ(p->prims.size(), 1);
    // The ends are read through the primitive's indices, so the order of the vertex array does not
    // matter. Start 20 and end 50 also show that the direction from 0 to 100 is kept.
    EXPECT_EQ(p->verts.at(p->prims.at(0).start).pos, Point2(20.0f, 5.0f));
    EXPECT_EQ(p->verts.at(p->prims.at(0).end).pos, Point2(50.0f, 5.0f));
    EXPECT_EQ(p->verts.at(0).cp1, Point2(1.0f, 0.0f));
}

TEST(ClipShapesToSpan, ACutScanLineStaysRasterOutputAtItsAngle)
{
    OwnedShapes in;
    PathShape *scan = makePolyline({{0.0f, 5.0f}, {100.0f, 5.0f}});
    scan->planFlags = PlanFlag_Filled;
    scan->scanAngle = 30.0f;
    in.add(scan);
    Clipped out;
    clipShapesToSpan(in.list, 20.0f, 50.0f, true, out.list);
    ASSERT_EQ(out.list.size(), 1);
    auto *p = static_cast<PathShape *>(out.list.at(0));
    // The cut piece is a separate path, so the flag and the angle reach it only if the clipping
    // copies them.
    EXPECT_TRUE(p->planFlags & PlanFlag_Filled);
    EXPECT_FLOAT_EQ(p->scanAngle, 30.0f);
}

TEST(ClipShapesToSpan, InsideOutsideAndEdges)
{
    struct Row
    {
        const char *name;
        float from, to;
        bool expectClone;   // the whole shape, unchanged
        int expectCount;
    } rows[] = {
        {"inside", -1.0f, 11.0f, true, 1},
        {"right edge on to crosses", 0.0f, 10.0f, false, 1},
        {"starts at to is outside", -5.0f, 0.0f, false, 0},
        {"beyond from is outside", 10.5f, 20.0f, false, 0},
    };
    // The square covers x 0 to 10. In the band -5 to 0 its left edge lies on the upper border and
    // is dropped, and the bottom and top only touch the band at x = 0, which must not leave pieces
    // of zero length.
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        OwnedShapes in;
        in.add(makeSquare(0.0f, 0.0f, 10.0f));
        Clipped out;
        clipShapesToSpan(in.list, row.from, row.to, true, out.list);
        ASSERT_EQ(out.list.size(), row.expectCount);
        if (row.expectCount == 0)
            continue;
        auto *p = static_cast<PathShape *>(out.list.at(0));
        // Even a shape wholly inside must come out as another object, because Clipped deletes its
        // list while the input still belongs to in.
        EXPECT_NE(p, in.list.at(0));
        if (row.expectClone) {
            EXPECT_EQ(p->prims.size(), 4);
        } else {
            // The right edge at x = to is dropped: the bottom, the top and the left edge stay.
            EXPECT_EQ(p->prims.size(), 3);
        }
    }
}

TEST(ClipShapesToSpan, SquareCrossingBandKeepsConnectedRuns)
{
    OwnedShapes in;
    in.add(makeSquare(0.0f, 0.0f, 10.0f));
    Clipped out;
    clipShapesToSpan(in.list, 2.0f, 8.0f, true, out.list);
    ASSERT_EQ(out.list.size(), 1);
    auto *p = static_cast<PathShape *>(out.list.at(0));
    // Bottom and top chords survive as two separate runs; the sides lie outside.
    ASSERT_EQ(p->prims.size(), 2);
    EXPECT_TRUE(p->hasSeparateSubpaths());
    const Rect2 b = p->boundingBox();
    EXPECT_FLOAT_EQ(b.x, 2.0f);
    EXPECT_FLOAT_EQ(b.right(), 8.0f);
}

TEST(ClipShapesToSpan, AlongYAndSegmentsOnTheBorders)
{
    OwnedShapes in;
    in.add(makePolyline({{0.0f, 0.0f}, {10.0f, 0.0f}}));   // lies on from
    in.add(makePolyline({{0.0f, 5.0f}, {10.0f, 5.0f}}));   // lies on to
    // The leg at x = 20 is cut from y -5..10 to 0..5, and the leg at y = 10 is outside. Three
    // inputs thus give two outputs, in input order.
    in.add(makePolyline({{20.0f, -5.0f}, {20.0f, 10.0f}, {30.0f, 10.0f}}));
    Clipped out;
    clipShapesToSpan(in.list, 0.0f, 5.0f, false, out.list);
    ASSERT_EQ(out.list.size(), 2);
    auto *onFrom = static_cast<PathShape *>(out.list.at(0));
    EXPECT_EQ(onFrom->prims.size(), 1);
    auto *cut = static_cast<PathShape *>(out.list.at(1));
    ASSERT_EQ(cut->prims.size(), 1);
    EXPECT_EQ(cut->verts.at(cut->prims.at(0).start).pos, Point2(20.0f, 0.0f));
    EXPECT_EQ(cut->verts.at(cut->prims.at(0).end).pos, Point2(20.0f, 5.0f));
}

TEST(ClipShapesToSpan, CurvesCrossingBecomeChordsInsideStayCurved)
{
    OwnedShapes in;
    in.add(makeCubic({0.0f, 0.0f}, {3.0f, 5.0f}, {7.0f, 5.0f}, {10.0f, 0.0f}));
    Clipped out;
    clipShapesToSpan(in.list, -1.0f, 20.0f, true, out.list);
    // Appends to the same list, so the chord is at index 1. It joins the curve's ends (0, 0) and
    // (10, 0), so its cut at x = 5 has y = 0, where the curve itself is at 3.75.
    clipShapesToSpan(in.list, 5.0f, 20.0f, true, out.list);
    ASSERT_EQ(out.list.size(), 2);
    EXPECT_EQ(static_cast<PathShape *>(out.list.at(0))->prims.at(0).kind, PathPrim::Cubic);
    auto *chord = static_cast<PathShape *>(out.list.at(1));
    ASSERT_EQ(chord->prims.size(), 1);
    EXPECT_EQ(chord->prims.at(0).kind, PathPrim::Line);
    EXPECT_EQ(chord->verts.at(0).pos, Point2(5.0f, 0.0f));
}

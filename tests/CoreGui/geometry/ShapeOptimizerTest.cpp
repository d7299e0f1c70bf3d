// Smoothing and fitting as an undoable command: "Smooth / Optimize shapes" replaces the shapes
// by new ones and leaves the sources as they were.
#include "DocumentFixture.h"
#include "PathShape.h"
#include "PolylineFixtures.h"
#include "ShapeOptimizer.h"

#include <gtest/gtest.h>

namespace {

class ShapeOptimizerTest : public DocumentFixture
{
};

TEST_F(ShapeOptimizerTest, SmoothedOpenPolylineKeepsItsEndsExactly)
{
    PathShape *zigzag = add(makePolyline({{0, 0}, {10, 3}, {20, -3}, {30, 3}, {40, 0}}));
    ShapeOptimizer op;
    op.shapes = {zigzag};
    ASSERT_TRUE(op.run(2.0f, -1, -1));
    ASSERT_EQ(op.result.size(), 1);
    auto *r = static_cast<PathShape *>(op.result.at(0));
    ASSERT_GT(r->prims.size(), 2);
    EXPECT_EQ(r->verts.at(r->prims.at(0).start).pos, Point2(0, 0));
    EXPECT_EQ(r->verts.at(r->prims.at(r->prims.size() - 1).end).pos, Point2(40, 0));
    EXPECT_FALSE(r->isClosed());
    // the source keeps its five vertices
    EXPECT_EQ(zigzag->verts.size(), 5);
}

TEST_F(ShapeOptimizerTest, WindowOfASmallSquareIsAThirdOfItsPerimeter)
{
    // perimeter 8: a window of 50 is cut to 8/3, so the square rounds but does not collapse
    PathShape *square = add(makeSquare(0, 0, 2));
    ShapeOptimizer op;
    op.shapes = {square};
    ASSERT_TRUE(op.run(50.0f, -1, -1));
    auto *r = static_cast<PathShape *>(op.result.at(0));
    EXPECT_TRUE(r->isClosed());
    const Rect2 box = r->boundingBox();
    EXPECT_GT(box.width, 1.0f);
    EXPECT_LT(box.width, 2.0f);
    EXPECT_GT(r->signedArea(), 1.0f);
}

TEST_F(ShapeOptimizerTest, SameSmoothingTwiceSmoothsOnceAndEachRunIsOneUndoGroup)
{
    PathShape *zigzag = add(makePolyline({{0, 0}, {10, 3}, {20, -3}, {30, 3}, {40, 0}}));
    ShapeOptimizer op;
    op.shapes = {zigzag};
    ASSERT_TRUE(op.run(2.0f, 0.01f, 0.01f));
    EXPECT_EQ(GlobalUndoManager.undoText(), QStringLiteral("Smooth / Optimize shapes"));
    EXPECT_EQ(topLevel(), op.result) << "the result replaces the source";
    // the dialog undoes the preview and runs again with other tolerances
    GlobalUndoManager.undo();
    EXPECT_EQ(topLevel(), QVector<Shape *>{zigzag});
    ASSERT_TRUE(op.run(2.0f, 0.1f, 0.1f));
    EXPECT_EQ(op.smoothingRuns, 1);
    GlobalUndoManager.undo();
    ASSERT_TRUE(op.run(3.0f, 0.1f, 0.1f));
    EXPECT_EQ(op.smoothingRuns, 2);
    EXPECT_EQ(GlobalUndoManager.undoList.count, 1);
}

TEST_F(ShapeOptimizerTest, NoSmoothingStillReplacesByBakedCopiesAndNothingIsFalse)
{
    PathShape *moved = add(makeSquare(0, 0, 2));
    moved->setTransform(Transform2(2, 0, 0, 2, 5, 5));
    ShapeOptimizer op;
    op.shapes = {moved};
    ASSERT_TRUE(op.run(0.0f, -1, -1));
    auto *r = static_cast<PathShape *>(op.result.at(0));
    EXPECT_TRUE(r->transform.isIdentity());
    EXPECT_EQ(r->verts.at(2).pos, Point2(9, 9));
    EXPECT_EQ(op.smoothingRuns, 0);
    ShapeOptimizer none;
    EXPECT_FALSE(none.run(1.0f, 0.1f, 0.1f));
}

} // namespace

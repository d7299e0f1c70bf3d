/*
 * Runs ShapeCloser on open polylines in a document and checks its counts, its list of closed
 * copies and the single undo step that swaps sources for copies.
 */
#include "DocumentFixture.h"
#include "PathShape.h"
#include "PolylineFixtures.h"
#include "ShapeCloser.h"

#include <gtest/gtest.h>

namespace {

class ShapeCloserTest : public DocumentFixture
{
};

TEST_F(ShapeCloserTest, ClosableShapesAreReplacedInPlaceInOneStep)
{
    // a square open by 0.5 at its start, and one open by 5
    PathShape *nearly = add(makePolyline({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0.5f}}));
    PathShape *wide = add(makePolyline({{20, 0}, {30, 0}, {30, 10}, {20, 10}, {20, 5}}));
    ShapeCloser closer;
    // At a tolerance of 1 the first shape closes over its gap of 0.5, while the second stays open
    // over 5.
    closer.shapes = {nearly, wide};
    ASSERT_TRUE(closer.closeShapes(1.0f, false));
    EXPECT_EQ(closer.openCount, 2u);
    EXPECT_EQ(closer.closedCount, 1u);
    ASSERT_EQ(closer.closedCopies.size(), 2);
    // The list runs parallel to shapes, with null for a shape that was not closed.
    EXPECT_EQ(closer.closedCopies.at(1), nullptr);
    Shape *copy = closer.closedCopies.at(0);
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->isClosed());
    EXPECT_EQ(topLevel(), (QVector<Shape *>{copy, wide}));
    EXPECT_EQ(GlobalUndoManager.undoText(), QStringLiteral("Close Shapes"));
    GlobalUndoManager.undo();
    // Undo and redo exchange the same two objects at the same position, so the order of the shapes
    // holds.
    EXPECT_EQ(topLevel(), (QVector<Shape *>{nearly, wide}));
    EXPECT_FALSE(nearly->isClosed()) << "the source is not changed";
    GlobalUndoManager.redo();
    EXPECT_EQ(topLevel(), (QVector<Shape *>{copy, wide}));
}

TEST_F(ShapeCloserTest, NothingClosableRecordsNothing)
{
    PathShape *wide = add(makePolyline({{20, 0}, {30, 0}, {30, 10}, {20, 10}, {20, 5}}));
    ShapeCloser closer;
    closer.shapes = {wide};
    EXPECT_FALSE(closer.closeShapes(1.0f, false));
    EXPECT_EQ(closer.openCount, 1u);
    EXPECT_EQ(closer.closedCount, 0u);
    // A run that closes nothing must not leave an empty step to undo.
    EXPECT_FALSE(GlobalUndoManager.canUndo());
    ShapeCloser empty;
    EXPECT_FALSE(empty.closeShapes(1.0f, false));
}

} // namespace

// Adding new shapes as an undo step: the document, the layer counts, the selection and who owns
// the shapes, done, undone and redone.
#include "ShapeStepFixture.h"
#include "UndoAddNewShapes.h"
#include "UndoMoveShapes.h"

namespace {

using UndoAddNewShapesTest = ShapeStepFixture;

TEST_F(UndoAddNewShapesTest, AddsAtTheEndAndUndoRedoSwapTheStates)
{
    place(QStringLiteral("a"));
    const std::string before = state();
    window.take();
    auto step = std::make_unique<UndoAddNewShapes>(
            QVector<Shape *>{make(QStringLiteral("b"), 20), make(QStringLiteral("c"), 40)});
    EXPECT_EQ(order(), QStringLiteral("a b c"));
    EXPECT_EQ(layer.setting.refCount, 3);
    EXPECT_EQ(layer.record.refCount, 3);
    EXPECT_FALSE(step->ownsShapes);
    EXPECT_EQ(window.take(), (QVector<int>{LE_DocumentModified, LE_LayersChanged}));
    const std::string after = state();

    step->undo();
    EXPECT_EQ(state(), before);
    EXPECT_TRUE(step->ownsShapes);
    EXPECT_EQ(window.take(), (QVector<int>{LE_DocumentModified, LE_LayersChanged}));
    step->redo();
    EXPECT_EQ(state(), after);
    EXPECT_EQ(window.take(), (QVector<int>{LE_DocumentModified, LE_LayersChanged}));
    step->undo();
    EXPECT_EQ(state(), before);
    EXPECT_EQ(step->name(), QStringLiteral("Add new shapes"));
    EXPECT_EQ(step->kind(), UndoNode::Kind_Plain);
}

TEST_F(UndoAddNewShapesTest, AnUndoneStepDeletesItsShapesAPerformedOneLeavesThem)
{
    const int alive = liveShapeCount;
    {
        UndoAddNewShapes performed(make(QStringLiteral("a")));
        UndoAddNewShapes undone(make(QStringLiteral("b")));
        undone.undo();
    }
    EXPECT_EQ(liveShapeCount, alive + 1);
    EXPECT_EQ(order(), QStringLiteral("a"));
}

TEST_F(UndoAddNewShapesTest, PushingAfterAnUndoFreesTheUndoneShapes)
{
    const int alive = liveShapeCount;
    Shape *a = place(QStringLiteral("a"));
    GlobalUndoManager.addUndo(new UndoAddNewShapes(
            QVector<Shape *>{make(QStringLiteral("b")), make(QStringLiteral("c"))}));
    EXPECT_EQ(liveShapeCount, alive + 3);
    GlobalUndoManager.undo();
    EXPECT_EQ(liveShapeCount, alive + 3);
    GlobalUndoManager.addUndo(new UndoMoveShapes(a, Point2(1, 0)));
    EXPECT_FALSE(GlobalUndoManager.canRedo());
    EXPECT_EQ(liveShapeCount, alive + 1);
}

TEST_F(UndoAddNewShapesTest, UndoingDropsTheShapesFromTheSelection)
{
    Shape *a = place(QStringLiteral("a"));
    Shape *b = make(QStringLiteral("b"));
    UndoAddNewShapes step(b);
    selection.assign({a, b});
    window.take();
    step.undo();
    EXPECT_EQ(selected(), QStringLiteral("a"));
    EXPECT_FALSE(b->testUser(Shape::selected));
    EXPECT_EQ(window.take(), (QVector<int>{LE_DocumentModified, LE_LayersChanged}));
    step.redo();
    EXPECT_EQ(order(), QStringLiteral("a* b"));
}

TEST_F(UndoAddNewShapesTest, NullsRepeatsAndShapesAlreadyInTheDocumentAreLeftOut)
{
    Shape *a = place(QStringLiteral("a"));
    Shape *b = make(QStringLiteral("b"));
    {
        UndoAddNewShapes step(QVector<Shape *>{nullptr, b, a, b});
        EXPECT_EQ(step.shapes, (QVector<Shape *>{b}));
        EXPECT_EQ(order(), QStringLiteral("a b"));
        step.undo();
        EXPECT_EQ(order(), QStringLiteral("a"));
        step.redo();
        step.redo();   // twice in a row must not add twice
        EXPECT_EQ(order(), QStringLiteral("a b"));
        EXPECT_EQ(layer.setting.refCount, 2);
    }
    EXPECT_EQ(order(), QStringLiteral("a b"));
}

TEST_F(UndoAddNewShapesTest, AGivenArrayTakesTheShapesAndUndoReleasesThem)
{
    Shape *array = place(QStringLiteral("array"));
    Shape *b = make(QStringLiteral("b"));
    UndoAddNewShapes step(b, array);
    EXPECT_EQ(b->ownerArray, array);
    step.undo();
    EXPECT_EQ(b->ownerArray, nullptr);
    step.redo();
    EXPECT_EQ(b->ownerArray, array);
}

TEST_F(UndoAddNewShapesTest, WithoutAGivenArrayAShapeKeepsItsOwnThroughUndo)
{
    Shape *array = place(QStringLiteral("array"));
    Shape *b = make(QStringLiteral("b"));
    b->ownerArray = array;
    UndoAddNewShapes step(b);
    step.undo();
    EXPECT_EQ(b->ownerArray, array);
    step.redo();
    EXPECT_EQ(b->ownerArray, array);
    EXPECT_EQ(order(), QStringLiteral("array b"));
}

TEST_F(UndoAddNewShapesTest, WithoutADocumentTheStepKeepsAndFreesItsShapes)
{
    CurrentDocument = nullptr;
    const int alive = liveShapeCount;
    {
        UndoAddNewShapes step(make(QStringLiteral("a")));
        EXPECT_TRUE(step.ownsShapes);
        step.undo();
        step.redo();
        EXPECT_TRUE(window.types.isEmpty());
    }
    EXPECT_EQ(liveShapeCount, alive);
    EXPECT_EQ(order(), QString());
}

} // namespace

// Creating arrays, adding and removing their sources and changing their parameters.
#include "ArrayStepFixture.h"
#include "UndoDuplicateArray.h"
#include "UndoEditArray.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Runs the array steps against a fixture document. Constructing a step already performs the edit,
// so the tests check the result right after construction and then drive undo() and redo(). An
// array that is out of the document belongs to its step, so a test has to mind which state a step
// is in when it is destroyed.
class EditArraySteps : public ArrayStepFixture
{
protected:
    // Compares addresses only and never dereferences s, so it can also be asked about an array
    // that undo has taken out. Shapes inside groups are not visited.
    bool inDocument(Shape *s) const
    {
        for (Shape *t = doc.firstShape(); t; t = t->nextShape())
            if (t == s)
                return true;
        return false;
    }
};

TEST_F(EditArraySteps, CreatingTakesTheArrayInAndOut)
{
    Shape *a = place(QStringLiteral("a"));
    auto *array = new ArrayShape();
    names.insert(array, QStringLiteral("A"));
    array->addSource(a, false);
    auto step = std::make_unique<UndoEditArray>(array);
    EXPECT_EQ(step->name(), QStringLiteral("Create Array"));
    EXPECT_TRUE(inDocument(array));
    // The text lists the array's sources before the bar and each shape with its owner after it;
    // "a>-" further down means that a has no owner.
    EXPECT_EQ(membership(array), QStringLiteral("a | a>A"));
    EXPECT_EQ(window.take(), (QVector<int>{LE_DocumentModified, LE_LayersChanged}));
    step->undo();
    EXPECT_FALSE(inDocument(array));
    EXPECT_TRUE(step->ownsArray());
    EXPECT_EQ(a->ownerArray, nullptr);
    step->redo();
    EXPECT_TRUE(inDocument(array));
    EXPECT_EQ(a->ownerArray, array);
    step->undo();
    // The name table is keyed by pointer, so the entry goes before the array behind it is deleted.
    names.remove(array);
    step.reset();   // deletes the undone array; the sanitizer sees a leak otherwise
    EXPECT_TRUE(inDocument(a));
}

TEST_F(EditArraySteps, AddingLeavesShapesOfOtherArraysAlone)
{
    Shape *a = place(QStringLiteral("a"));
    Shape *b = place(QStringLiteral("b"), 20);
    Shape *c = place(QStringLiteral("c"), 40);
    ArrayShape *first = placeArray(QStringLiteral("A"), {a});
    ArrayShape *second = placeArray(QStringLiteral("B"), {c});
    const QString before = membership(first) + membership(second);
    // c already belongs to B, so only b is taken: A ends up with a and b, and c keeps its owner.
    UndoEditArray step(first, {b, c}, false);
    EXPECT_EQ(step.name(), QStringLiteral("Add Array Shapes"));
    EXPECT_EQ(membership(first), QStringLiteral("a b | a>A b>A c>B"));
    step.undo();
    EXPECT_EQ(membership(first) + membership(second), before);
    step.redo();
    EXPECT_EQ(membership(first), QStringLiteral("a b | a>A b>A c>B"));
    step.undo();
}

TEST_F(EditArraySteps, RemovingEverySourceTakesTheArrayOut)
{
    Shape *a = place(QStringLiteral("a"));
    Shape *b = place(QStringLiteral("b"), 20);
    ArrayShape *array = placeArray(QStringLiteral("A"), {a, b});
    const QString before = membership(array);
    // The local variable hides the method of the same name, hence the explicit this.
    const std::string state = this->state();

    // One source is left after this, so the array stays in the document.
    UndoEditArray some(array, {a}, true);
    EXPECT_EQ(some.name(), QStringLiteral("Remove Array Shapes"));
    EXPECT_EQ(membership(array), QStringLiteral("b | a>- b>A"));
    EXPECT_TRUE(inDocument(array));
    some.undo();
    EXPECT_EQ(membership(array), before);

    // The list type is spelled out because make_unique cannot deduce a braced list.
    auto all = std::make_unique<UndoEditArray>(array, QList<Shape *>{a, b}, true);
    EXPECT_FALSE(inDocument(array));
    EXPECT_TRUE(all->ownsArray());
    all->undo();
    EXPECT_TRUE(inDocument(array));
    EXPECT_FALSE(all->ownsArray());
    EXPECT_EQ(membership(array), before);
    EXPECT_EQ(this->state(), state);
    all->redo();
    EXPECT_FALSE(inDocument(array));
    // Ends undone, so the document holds the array again when the step is destroyed at the end of
    // the scope.
    all->undo();
    EXPECT_TRUE(inDocument(array));
}

TEST_F(EditArraySteps, NewParametersUndo)
{
    Shape *a = place(QStringLiteral("a"));
    ArrayShape *array = placeArray(QStringLiteral("A"), {a}, 2);
    const QString before = copies(array);
    // Starts from a copy of the current parameters, so the column count is the sole difference: 2
    // becomes 4, and undo brings back 2.
    ArrayParams params = array->params;
    params.numCols = 4;
    UndoEditArray step(array, params);
    EXPECT_EQ(step.name(), QStringLiteral("Edit Grid Array"));
    EXPECT_EQ(array->params.numCols, 4);
    const QString after = copies(array);
    EXPECT_NE(after, before);
    step.undo();
    EXPECT_EQ(array->params.numCols, 2);
    EXPECT_EQ(copies(array), before);
    step.redo();
    EXPECT_EQ(copies(array), after);
}

TEST_F(EditArraySteps, DuplicatingCopiesTheArrayWithItsSources)
{
    Shape *a = place(QStringLiteral("a"));
    ArrayShape *array = placeArray(QStringLiteral("A"), {a}, 3);
    // Undo gives the sources the selection back, as duplicating does.
    selection.assign({a});
    const std::string before = state();
    // One array with one source is duplicated, so redo must add exactly two live shapes, and
    // deleting the undone step must leave none of them behind.
    const int shapes = liveShapeCount;
    auto step = std::make_unique<UndoDuplicateArray>(array);
    EXPECT_EQ(step->name(), QStringLiteral("Duplicate Array"));
    ArrayShape *copy = step->copy();
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(copy->sources().size(), 1);
    Shape *copied = copy->sources().first();
    EXPECT_NE(copied, a);
    EXPECT_EQ(copied->ownerArray, copy);
    EXPECT_EQ(copy->params.numCols, 3);
    EXPECT_EQ(a->ownerArray, array);
    EXPECT_EQ(window.take(), (QVector<int>{LE_SelectionChanged, LE_ShapesModified,
                                           LE_DocumentModified, LE_LayersChanged}));
    step->undo();
    EXPECT_EQ(state(), before);
    EXPECT_EQ(a->ownerArray, array);
    step->redo();
    // Only the presence of a copy is checked; the pointers fetched before the undo are not used
    // again.
    EXPECT_NE(step->copy(), nullptr);
    EXPECT_EQ(liveShapeCount, shapes + 2);
    step->undo();
    step.reset();
    EXPECT_EQ(liveShapeCount, shapes);
}

} // namespace

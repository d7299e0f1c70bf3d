// Adding new shapes as an undo step: the document, the layer counts, the selection and who owns
// the shapes, done, undone and redone.
#include "ArrayStepFixture.h"
#include "UndoAddNewShapes.h"
#include "UndoMoveShapes.h"

namespace {

using UndoAddNewShapesTest = ShapeStepFixture;

// The constructor performs the step at once, so the first checks follow it with no redo call. The
// run then goes undo, redo, undo, and each stop is compared with the state string taken on that
// side.
TEST_F(UndoAddNewShapesTest, AddsAtTheEndAndUndoRedoSwapTheStates)
{
    place(QStringLiteral("a"));
    const std::string before = state();
    // Empties the list of recorded events, so that the next take returns only what the step itself
    // sent.
    window.take();
    auto step = std::make_unique<UndoAddNewShapes>(
            QVector<Shape *>{make(QStringLiteral("b"), 20), make(QStringLiteral("c"), 40)});
    EXPECT_EQ(order(), QStringLiteral("a b c"));
    // One use for a and one each for b and c make 3. The setting and the record keep separate
    // counts, and the step has to move both.
    EXPECT_EQ(layer.setting.refCount, 3);
    EXPECT_EQ(layer.record.refCount, 3);
    // Ownership follows the state: while the step is performed the shapes belong to the document,
    // and after undo they belong to the step.
    EXPECT_FALSE(step->ownsShapes);
    // The whole list is compared, so a further event, a missing one or another order fails. Undo
    // and redo must send the same pair.
    EXPECT_EQ(window.take(), (QVector<int>{LE_DocumentModified, LE_LayersChanged}));
    const std::string after = state();

    step->undo();
    EXPECT_EQ(state(), before);
    EXPECT_TRUE(step->ownsShapes);
    EXPECT_EQ(window.take(), (QVector<int>{LE_DocumentModified, LE_LayersChanged}));
    step->redo();
    EXPECT_EQ(state(), after);
    EXPECT_EQ(window.take(), (QVector<int>{LE_DocumentModified, LE_LayersChanged}));
    // This undo starts from the redone state rather than the constructed one, which shows that
    // redo leaves the step fit to be undone again.
    step->undo();
    EXPECT_EQ(state(), before);
    EXPECT_EQ(step->name(), QStringLiteral("Add new shapes"));
    EXPECT_EQ(step->kind(), UndoNode::Kind_Plain);
}

// Two shapes are made and both steps end with the block. The undone step owns b and deletes it,
// the performed one leaves a to the document, so the count goes from alive + 2 to alive + 1.
TEST_F(UndoAddNewShapesTest, AnUndoneStepDeletesItsShapesAPerformedOneLeavesThem)
{
    const int alive = liveShapeCount;
    {
        UndoAddNewShapes performed(make(QStringLiteral("a")));
        UndoAddNewShapes undone(make(QStringLiteral("b")));
        // Only the later step is undone, which keeps the order in which an undo history would
        // work.
        undone.undo();
    }
    EXPECT_EQ(liveShapeCount, alive + 1);
    EXPECT_EQ(order(), QStringLiteral("a"));
}

// An undone step stays in the history for a possible redo and keeps its shapes alive. A new push
// drops that redo branch, and the step's shapes go with it.
TEST_F(UndoAddNewShapesTest, PushingAfterAnUndoFreesTheUndoneShapes)
{
    // Taken before a is placed, so a counts as one of the three shapes below.
    const int alive = liveShapeCount;
    Shape *a = place(QStringLiteral("a"));
    GlobalUndoManager.addUndo(new UndoAddNewShapes(
            QVector<Shape *>{make(QStringLiteral("b")), make(QStringLiteral("c"))}));
    EXPECT_EQ(liveShapeCount, alive + 3);
    GlobalUndoManager.undo();
    // Undo frees nothing: b and c must survive, because a redo would put these same objects back.
    EXPECT_EQ(liveShapeCount, alive + 3);
    // The move matters only as a push. It discards the undone step with b and c, which leaves a as
    // the single shape above the starting count.
    GlobalUndoManager.addUndo(new UndoMoveShapes(a, Point2(1, 0)));
    EXPECT_FALSE(GlobalUndoManager.canRedo());
    EXPECT_EQ(liveShapeCount, alive + 1);
}

// A shape that leaves the document must not stay in the selection, or the list would go on
// pointing at something the step may later delete.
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
    // Although the selection loses b, no LE_SelectionChanged is sent; undo tells the same two
    // events as it does without a selection.
    EXPECT_EQ(window.take(), (QVector<int>{LE_DocumentModified, LE_LayersChanged}));
    step.redo();
    // The star marks a selected shape. Redo brings b back unselected, since the step does not
    // remember that it was selected before the undo.
    EXPECT_EQ(order(), QStringLiteral("a* b"));
}

// The step filters its input before it adds anything, and undo and redo then work on the filtered
// list.
TEST_F(UndoAddNewShapesTest, NullsRepeatsAndShapesAlreadyInTheDocumentAreLeftOut)
{
    Shape *a = place(QStringLiteral("a"));
    Shape *b = make(QStringLiteral("b"));
    {
        UndoAddNewShapes step(QVector<Shape *>{nullptr, b, a, b});
        // From null, b, a, b only the first b stays: null is skipped, a is already in the document
        // and the second b is a repeat.
        EXPECT_EQ(step.shapes, (QVector<Shape *>{b}));
        EXPECT_EQ(order(), QStringLiteral("a b"));
        step.undo();
        // Had a been kept in the step's list, this undo would have taken it out of the document
        // too.
        EXPECT_EQ(order(), QStringLiteral("a"));
        step.redo();
        step.redo();   // twice in a row must not add twice
        EXPECT_EQ(order(), QStringLiteral("a b"));
        // One use for a and one for b. A second redo that counted again would give 3.
        EXPECT_EQ(layer.setting.refCount, 2);
    }
    // The step ended in the performed state, so its destruction leaves b where it is.
    EXPECT_EQ(order(), QStringLiteral("a b"));
}

// Only the ownerArray pointer is looked at here, so a plain shape can stand as the array. Undo
// clears the pointer because the step had set it.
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

// Here the caller set ownerArray before the step was made. The step did not set it and therefore
// must not clear it, in contrast to the array passed to the constructor above.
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

// With no current document the constructor has nowhere to add the shape, so the step owns it from
// the start. Undo and redo change nothing and send no events, and the destructor frees the shape.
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

// With virtual arrays: every state is checked through two rounds of undo and redo, with the
// array's copies, and the step is freed in both states so a dangling source would show.
using UndoAddNewShapesArrayTest = ArrayStepFixture;

// In the membership string the array's sources stand before the bar, and after it each named shape
// with the array it names as its owner.
TEST_F(UndoAddNewShapesArrayTest, ShapesOfAnArrayOfTheirOwnLeaveItsSourcesAndComeBack)
{
    Shape *a = place(QStringLiteral("a"));
    ArrayShape *array = placeArray(QStringLiteral("A"), {a});
    Shape *b = make(QStringLiteral("b"), 20);
    // Sets only the shape's own pointer. The array does not list b yet, which is why the string
    // below has b>A on the right but no b among the sources.
    b->ownerArray = array;
    EXPECT_EQ(membership(array), QStringLiteral("a | a>A b>A"));
    const QString copiesBefore = copies(array);
    const std::string before = state();
    // With a alone the cells are 15 apart, so the two copies stand at 15 and 30.
    EXPECT_EQ(copiesBefore, QStringLiteral("15,0 30,0"));

    auto step = std::make_unique<UndoAddNewShapes>(b);
    EXPECT_EQ(order(), QStringLiteral("a A b"));
    const QString sourcesAfter = membership(array);
    // Adding the shape to the document also enters it in the sources of the array it names.
    EXPECT_EQ(sourcesAfter, QStringLiteral("a b | a>A b>A"));
    // The pair is 30 wide, so the cells are 35 apart.
    EXPECT_EQ(copies(array), QStringLiteral("35,0 55,0 70,0 90,0"));
    const std::string after = state();
    // The second round starts from what redo produced instead of what the constructor did, so a
    // difference between the two would show.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        step->undo();
        EXPECT_EQ(state(), before);
        // Out of the sources, but still naming its array for redo.
        EXPECT_EQ(membership(array), QStringLiteral("a | a>A b>A"));
        EXPECT_EQ(copies(array), copiesBefore);
        step->redo();
        EXPECT_EQ(state(), after);
        EXPECT_EQ(membership(array), sourcesAfter);
        EXPECT_EQ(copies(array), QStringLiteral("35,0 55,0 70,0 90,0"));
    }
    // Freed while performed, the step leaves the shape to the document and the array.
    step.reset();
    // A source removed by the step's destructor would show here as a lost name or as missing
    // copies.
    EXPECT_EQ(membership(array), sourcesAfter);
    EXPECT_EQ(copies(array), QStringLiteral("35,0 55,0 70,0 90,0"));
}

// The array comes through the constructor this time, so undo has to clear the shapes' ownerArray
// as well as take them out of the sources.
TEST_F(UndoAddNewShapesArrayTest, AGivenArrayTakesTheShapesAsAttachedSourcesAndUndoDetaches)
{
    Shape *a = place(QStringLiteral("a"));
    ArrayShape *array = placeArray(QStringLiteral("A"), {a}, 2);
    const std::string before = state();
    const QString copiesBefore = copies(array);
    EXPECT_EQ(copiesBefore, QStringLiteral("15,0"));

    const QVector<Shape *> added{make(QStringLiteral("b"), 20), make(QStringLiteral("c"), 0)};
    auto step = std::make_unique<UndoAddNewShapes>(added, array);
    const std::string after = state();
    const QString attached = QStringLiteral("a b c | a>A b>A c>A");
    EXPECT_EQ(membership(array), attached);
    // With b at 20 the cells are again 35 apart. The single copied cell has a and c at 35, as both
    // start at 0, and b at 20 + 35 = 55. The string does not follow the source order, which would
    // give 35, 55, 35.
    EXPECT_EQ(copies(array), QStringLiteral("35,0 35,0 55,0"));
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        step->undo();
        EXPECT_EQ(state(), before);
        // The dash stands for no array. In the test before, b kept its array after undo, since it
        // had named it by itself.
        EXPECT_EQ(membership(array), QStringLiteral("a | a>A b>- c>-"));
        EXPECT_EQ(copies(array), copiesBefore);
        step->redo();
        EXPECT_EQ(state(), after);
        EXPECT_EQ(membership(array), attached);
        EXPECT_EQ(copies(array), QStringLiteral("35,0 35,0 55,0"));
    }
    // Freed while performed the shapes stay the document's; the next push after an undo frees
    // them, and the array no longer knows them.
    GlobalUndoManager.addUndo(step.release());
    GlobalUndoManager.undo();
    // The names are keyed by pointer, and the push below deletes b and c. Their entries have to go
    // first, or a later listing of the named shapes would read freed memory.
    for (Shape *s : added)
        names.remove(s);
    GlobalUndoManager.addUndo(new UndoAddNewShapes(make(QStringLiteral("d"), 60)));
    EXPECT_FALSE(GlobalUndoManager.canRedo());
    // The new shape d was given no array, so a must be the single source left and the copies must
    // be back at their first places.
    EXPECT_EQ(array->sources(), QVector<Shape *>{a});
    EXPECT_EQ(copies(array), copiesBefore);
}

} // namespace

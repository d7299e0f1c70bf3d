// The selection as an undo step, and the selection list it works on.
#include "ShapeStepFixture.h"
#include "UndoChangeSelection.h"

#include <QList>

#include <ostream>

namespace {

using UndoChangeSelectionTest = ShapeStepFixture;

// The two strings show different things: order() lists the document with stars on selected shapes,
// while selected() follows the order of the selection list.
TEST_F(UndoChangeSelectionTest, UndoRestoresThePreviousSelectionAndOnlySelectionIsTold)
{
    Shape *a = place(QStringLiteral("a"));
    Shape *b = place(QStringLiteral("b"), 20);
    Shape *c = place(QStringLiteral("c"), 40);
    // Selected against the document order on purpose: undo must give back c before a, not merely
    // the same set of shapes.
    selection.assign({c, a});
    const std::string before = state();
    window.take();
    UndoChangeSelection step(QVector<Shape *>{b, c});
    EXPECT_EQ(order(), QStringLiteral("a b* c*"));
    EXPECT_EQ(selected(), QStringLiteral("b c"));
    // Selecting does not modify the document, so no other event may come from the step, its undo
    // or its redo.
    EXPECT_EQ(window.take(), QVector<int>{LE_SelectionChanged});
    const std::string after = state();
    step.undo();
    EXPECT_EQ(state(), before);
    EXPECT_EQ(selected(), QStringLiteral("c a"));
    EXPECT_EQ(window.take(), QVector<int>{LE_SelectionChanged});
    step.redo();
    EXPECT_EQ(state(), after);
    EXPECT_EQ(window.take(), QVector<int>{LE_SelectionChanged});
}

// A row for the naming test. The count and fromList together decide which constructor is called.
struct SelectionNameCase
{
    const char *name;
    int count;        // -1: the single-shape form with a null shape
    // Passes the shapes as a QList instead of a QVector or a single pointer.
    bool fromList;
    const char *expected;
};

// GoogleTest finds this by its name and prints the row's label in messages instead of the raw
// bytes of the struct.
void PrintTo(const SelectionNameCase &c, std::ostream *os)
{
    *os << c.name;
}

class UndoChangeSelectionNames : public ShapeStepFixture,
                                 public testing::WithParamInterface<SelectionNameCase> {};

// Every way to construct the step must count the shapes alike: none gives the clearing name, one
// the singular and three the plural.
TEST_P(UndoChangeSelectionNames, NameCountsTheNewSelection)
{
    const SelectionNameCase &c = GetParam();
    QVector<Shape *> shapes;
    for (int i = 0; i < c.count; ++i)
        shapes.append(place(QString::number(i)));
    // Left empty at first because each branch calls another constructor. In the null branch the
    // cast makes the argument a Shape pointer, as a bare nullptr would be passed on with its own
    // type.
    std::unique_ptr<UndoChangeSelection> step;
    if (c.count < 0)
        step = std::make_unique<UndoChangeSelection>(static_cast<Shape *>(nullptr));
    else if (c.count == 1 && !c.fromList)
        step = std::make_unique<UndoChangeSelection>(shapes.first());
    else if (c.fromList)
        step = std::make_unique<UndoChangeSelection>(QList<Shape *>(shapes.begin(), shapes.end()));
    else
        step = std::make_unique<UndoChangeSelection>(shapes);
    EXPECT_EQ(step->name(), QLatin1String(c.expected));
    // A null shape selects nothing, so the count of -1 is expected as 0.
    EXPECT_EQ(selection.count(), qMax(c.count, 0));
    EXPECT_EQ(step->kind(), UndoNode::Kind_Plain);
}

// The labels become part of the test names, where GoogleTest allows no spaces.
INSTANTIATE_TEST_SUITE_P(
        Names, UndoChangeSelectionNames,
        testing::Values(SelectionNameCase{"Nothing", 0, false, "Clear selection"},
                        SelectionNameCase{"NullShape", -1, false, "Clear selection"},
                        SelectionNameCase{"OneShape", 1, false, "Select object"},
                        SelectionNameCase{"OneInAList", 1, true, "Select object"},
                        SelectionNameCase{"Three", 3, false, "Select objects"},
                        SelectionNameCase{"ThreeInAList", 3, true, "Select objects"}),
        [](const testing::TestParamInfo<SelectionNameCase> &info) { return info.param.name; });

// With no list to read, the previous selection is kept as empty, and both the constructor and undo
// must pass over the missing list.
TEST_F(UndoChangeSelectionTest, WithoutASelectionListTheStepStillRuns)
{
    CurrentSelection = nullptr;
    Shape *a = place(QStringLiteral("a"));
    UndoChangeSelection step(a);
    EXPECT_TRUE(step.previousSelection.isEmpty());
    step.undo();
    EXPECT_FALSE(a->testUser(Shape::selected));
}

// The list and the selected flag on the shapes have to change together, through add, assign,
// remove and clear.
TEST_F(UndoChangeSelectionTest, SelectionListMarksItsMembers)
{
    Shape *a = place(QStringLiteral("a"));
    Shape *b = place(QStringLiteral("b"));
    EXPECT_TRUE(selection.add(a));
    // A repeat and a null are refused with false, and so is removing a shape that is not in the
    // list.
    EXPECT_FALSE(selection.add(a));
    EXPECT_FALSE(selection.add(nullptr));
    EXPECT_TRUE(a->testUser(Shape::selected));
    EXPECT_FALSE(selection.remove(b));
    // Assigning keeps the given order and skips the null, so the result is b before a and not the
    // order of the document.
    selection.assign({b, nullptr, a});
    EXPECT_EQ(selected(), QStringLiteral("b a"));
    selection.assign(selection.shapes);   // its own list, which clearing would empty
    EXPECT_EQ(selected(), QStringLiteral("b a"));
    EXPECT_TRUE(selection.remove(b));
    EXPECT_FALSE(b->testUser(Shape::selected));
    selection.clear();
    EXPECT_FALSE(a->testUser(Shape::selected));
    // No stars are left, and both shapes are still in the document: clearing this list deletes
    // nothing.
    EXPECT_EQ(order(), QStringLiteral("a b"));
}

// An owning list works the other way round: it deletes its shapes and leaves the selected flag
// alone.
TEST_F(UndoChangeSelectionTest, AnOwningListDeletesWhatItDrops)
{
    const int alive = liveShapeCount;
    {
        ShapeList clipboard(ShapeList::Kind_Owning);
        Shape *a = make(QStringLiteral("a"));
        clipboard.add(a);
        clipboard.add(make(QStringLiteral("b")));
        EXPECT_FALSE(a->testUser(Shape::selected));
        // Deletes a, so the pointer must not be used after this. Of the two shapes only b is left,
        // and the list's destructor frees it at the end of the block.
        clipboard.remove(a);
        EXPECT_EQ(liveShapeCount, alive + 1);
    }
    EXPECT_EQ(liveShapeCount, alive);
}

} // namespace

// Deleting top-level shapes as an undo step: every shape comes back at its place in the draw
// order and in the selection, however the deleted shapes lie and in whichever order they come.
#include "ArrayStepFixture.h"
#include "GroupShape.h"
#include "LinkedShapeFixtures.h"
#include "PathShape.h"
#include "ShxFontFixtures.h"
#include "TextShape.h"
#include "UndoAddNewShapes.h"
#include "UndoDeleteShapes.h"
#include "UndoMoveShapes.h"

#include <ostream>
#include <vector>

namespace {

// Deletes top-level shapes through UndoDeleteShapes, which acts in its constructor, and checks
// that undo restores draw order, selection and array membership. The basic fixture holds five
// plain shapes, s1 to s5; later fixtures hold an array with two sources, and an array whose text
// brings a path along. State strings are taken before and after and compared again over two rounds
// of undo and redo. Ownership follows the step's state and is read from liveShapeCount: destroyed
// while performed, a step frees its shapes; destroyed while undone, it leaves them to the
// document.
class UndoDeleteShapesTest : public ShapeStepFixture
{
protected:
    void SetUp() override
    {
        for (const char *n : {"s1", "s2", "s3", "s4", "s5"})
            shapes.append(place(QLatin1String(n), 20.0f * shapes.size()));
    }
    // Keeps the order and any repetition of the indices, which lets a case hand over its shapes
    // backwards.
    QVector<Shape *> pick(const std::vector<int> &indices) const
    {
        QVector<Shape *> out;
        for (int i : indices)
            out.append(shapes.at(i));
        return out;
    }

    QVector<Shape *> shapes;
};

// The numbers are zero-based, so {0, 2} means s1 and s3. In orderAfter a star marks a selected
// shape: with s1, s2 and s3 selected, deleting s1 and s3 leaves "s2* s4 s5".
struct DeleteCase
{
    const char *name;
    std::vector<int> deleted;
    std::vector<int> selectedBefore;
    const char *orderAfter;
    const char *selectionAfter;
};

// GoogleTest finds this function through the namespace of its argument and uses it to show the
// case by name. Without it the struct would be printed as raw bytes.
void PrintTo(const DeleteCase &c, std::ostream *os)
{
    *os << c.name;
}

class UndoDeleteShapesCases : public UndoDeleteShapesTest,
                              public testing::WithParamInterface<DeleteCase> {};

TEST_P(UndoDeleteShapesCases, UndoPutsEveryShapeBackInItsPlace)
{
    const DeleteCase &c = GetParam();
    selection.assign(pick(c.selectedBefore));
    const std::string before = state();
    // Drops the events of setting up the selection, so the list checked below belongs to the step.
    window.take();
    auto step = std::make_unique<UndoDeleteShapes>(pick(c.deleted), false);
    EXPECT_EQ(order(), QLatin1String(c.orderAfter));
    EXPECT_EQ(selected(), QLatin1String(c.selectionAfter));
    EXPECT_EQ(window.take(),
              (QVector<int>{LE_SelectionChanged, LE_DocumentModified, LE_LayersChanged}));
    const std::string after = state();
    for (int round = 0; round < 2; ++round) {
        step->undo();
        EXPECT_EQ(state(), before);
        EXPECT_EQ(window.take(),
                  (QVector<int>{LE_SelectionChanged, LE_DocumentModified, LE_LayersChanged}));
        step->redo();
        EXPECT_EQ(state(), after);
        // Discards the events of redo, or they would stand in front of those of the next undo.
        window.take();
    }
}

// The last argument turns the case name into a part of the test name, so names must be unique and
// hold no spaces or punctuation.
INSTANTIATE_TEST_SUITE_P(
        Deletions, UndoDeleteShapesCases,
        testing::Values(
                DeleteCase{"FirstAndThird", {0, 2}, {0, 1, 2}, "s2* s4 s5", "s2"},
                DeleteCase{"Neighbours", {1, 2}, {}, "s1 s4 s5", ""},
                DeleteCase{"NeighboursBackwards", {2, 1}, {2}, "s1 s4 s5", ""},
                DeleteCase{"FirstAndLast", {4, 0}, {4, 3}, "s2 s3 s4*", "s4"},
                DeleteCase{"Everything", {3, 1, 4, 0, 2}, {1, 3}, "", ""}),
        [](const testing::TestParamInfo<DeleteCase> &info) { return info.param.name; });

TEST_F(UndoDeleteShapesTest, ALockedShapeStaysInTheDocumentAndSelected)
{
    shapes[1]->setUser(Shape::locked, true);
    selection.assign(pick({0, 1, 2}));
    const std::string before = state();
    UndoDeleteShapes step(selection.shapes, false);
    EXPECT_EQ(order(), QStringLiteral("s2* s4 s5"));
    EXPECT_EQ(step.records.size(), 2);
    step.undo();
    EXPECT_EQ(state(), before);
    // s2 was never removed and stays first; s3 and s1 are selected again behind it. The state
    // strings match all the same, although the selection began as s1 s2 s3, so this order needs a
    // check of its own.
    EXPECT_EQ(selected(), QStringLiteral("s2 s3 s1"));
}

TEST_F(UndoDeleteShapesTest, ARedoneDeletionNeverLeavesAShapeSelected)
{
    UndoDeleteShapes step(pick({1}), false);
    step.undo();
    selection.assign(pick({1, 2}));   // selected after the step was made
    step.redo();
    // s2 was not selected when the step was made, yet redo has to deselect it, or the selection
    // would hold a shape that is no longer in the document.
    EXPECT_EQ(selected(), QStringLiteral("s3"));
    EXPECT_FALSE(shapes[1]->testUser(Shape::selected));
    step.undo();
    // Undo restores the selection as it was when the step was made, so the later selection of s2
    // does not return.
    EXPECT_EQ(selected(), QStringLiteral("s3"));
}

TEST_F(UndoDeleteShapesTest, ThePerformedStepOwnsTheShapes)
{
    const int alive = liveShapeCount;
    {
        // When the block ends, one step is undone and the other performed. Only the second frees
        // its shapes, s2 and s3, hence two fewer alive; s1 stays with the document.
        UndoDeleteShapes undone(pick({0}), false);
        undone.undo();
        UndoDeleteShapes performed(pick({1, 2}), false);
        EXPECT_EQ(liveShapeCount, alive);
    }
    EXPECT_EQ(liveShapeCount, alive - 2);
    EXPECT_EQ(order(), QStringLiteral("s1 s4 s5"));
    // One use for each of the three shapes left: the deleted ones no longer count towards the
    // layer.
    EXPECT_EQ(layer.setting.refCount, 3);
}

TEST_F(UndoDeleteShapesTest, ShapesThatAreNotTopLevelOrRepeatedAreLeftOut)
{
    GroupShape *group = groupOf({make(QStringLiteral("member"))});
    doc.addShape(group, true);
    names.insert(group, QStringLiteral("group"));
    Shape *loose = make(QStringLiteral("loose"));
    // The loose shape is in no document and the step must not adopt it, so the test has to free it
    // itself.
    std::unique_ptr<Shape> keepLoose(loose);
    Shape *member = group->firstChild();
    {
        // Of five entries one record remains: member lies in a group, loose is in no document, one
        // entry is null and s1 is given twice. A second record for s1 would free it twice.
        UndoDeleteShapes step(QVector<Shape *>{member, loose, nullptr, shapes[0], shapes[0]},
                              false);
        ASSERT_EQ(step.records.size(), 1);
        EXPECT_EQ(step.records.first().shape, shapes[0]);
        EXPECT_EQ(member->parent, group);
    }
    EXPECT_EQ(order(), QStringLiteral("s2 s3 s4 s5 group"));
}

TEST_F(UndoDeleteShapesTest, TheArrayMembershipGoesAndComesBack)
{
    Shape *array = shapes[4];
    // Only the pointer is set, with no source list behind it, so this checks the pointer on its
    // own; real arrays follow further down.
    shapes[1]->ownerArray = array;
    UndoDeleteShapes step(pick({1}), false);
    EXPECT_EQ(shapes[1]->ownerArray, nullptr);
    step.undo();
    EXPECT_EQ(shapes[1]->ownerArray, array);
}

struct DeleteNameCase
{
    const char *name;
    bool single;
    bool cut;
    const char *expected;
};

void PrintTo(const DeleteNameCase &c, std::ostream *os)
{
    *os << c.name;
}

class UndoDeleteShapesNames : public UndoDeleteShapesTest,
                              public testing::WithParamInterface<DeleteNameCase> {};

TEST_P(UndoDeleteShapesNames, NameFollowsTheCommand)
{
    const DeleteNameCase &c = GetParam();
    // The constructor for a single shape takes no cut flag, so it always gives the name of a plain
    // deletion.
    std::unique_ptr<UndoDeleteShapes> step(c.single ? new UndoDeleteShapes(shapes[0])
                                                    : new UndoDeleteShapes(pick({0}), c.cut));
    EXPECT_EQ(step->name(), QLatin1String(c.expected));
    EXPECT_EQ(step->kind(), UndoNode::Kind_DeleteShapes);
}

INSTANTIATE_TEST_SUITE_P(Names, UndoDeleteShapesNames,
                         testing::Values(DeleteNameCase{"Cut", false, true, "Cut selection"},
                                         DeleteNameCase{"Delete", false, false, "Delete selection"},
                                         DeleteNameCase{"Single", true, false, "Delete selection"}),
                         [](const testing::TestParamInfo<DeleteNameCase> &info) {
                             return info.param.name;
                         });

TEST_F(UndoDeleteShapesTest, AMoveBeforeItIsNotAbsorbed)
{
    GlobalUndoManager.addUndo(new UndoMoveShapes(shapes[0], Point2(1, 0)));
    GlobalUndoManager.addUndo(new UndoDeleteShapes(shapes[0]));
    // Both steps concern s1, yet they must stay two entries: merged, a single undo would take back
    // the move together with the deletion.
    EXPECT_EQ(GlobalUndoManager.undoList.count, 2);
    GlobalUndoManager.undo();
    GlobalUndoManager.undo();
    EXPECT_EQ(order(), QStringLiteral("s1 s2 s3 s4 s5"));
    EXPECT_FLOAT_EQ(shapes[0]->transform.dx, 5.0f);
}

// Virtual arrays: the document holds p A q x y, where the array A repeats x and y in three
// columns.
class UndoDeleteShapesArrayTest : public ArrayStepFixture
{
protected:
    void SetUp() override
    {
        // The array has to lie before its sources in the draw order, so it is placed empty between
        // p and q and given x and y at the end.
        place(QStringLiteral("p"), 0);
        array = placeArray(QStringLiteral("A"), {});
        place(QStringLiteral("q"), 20);
        Shape *x = place(QStringLiteral("x"), 40);
        Shape *y = place(QStringLiteral("y"), 60);
        array->addSources({x, y});
    }
    // Searches the table by value; an unknown name, or one already removed, gives a null pointer.
    Shape *named(const QString &name) const { return names.key(name); }
    QVector<Shape *> pick(const std::vector<const char *> &list) const
    {
        QVector<Shape *> out;
        for (const char *n : list)
            out.append(named(QLatin1String(n)));
        return out;
    }

    ArrayShape *array = nullptr;
};

// orderAfter is the draw order. membershipAfter lists the array's sources, then a bar, then the
// owner of each named shape, with a dash for none: "y | ... x>- y>A" means that y alone is still
// repeated. copiesAfter holds the positions of the copies, without the sources themselves.
struct ArrayDeleteCase
{
    const char *name;
    std::vector<const char *> deleted;
    const char *orderAfter;
    const char *membershipAfter;
    const char *copiesAfter;
};

void PrintTo(const ArrayDeleteCase &c, std::ostream *os)
{
    *os << c.name;
}

class UndoDeleteShapesArrayCases : public UndoDeleteShapesArrayTest,
                                   public testing::WithParamInterface<ArrayDeleteCase> {};

TEST_P(UndoDeleteShapesArrayCases, UndoGivesBackTheArrayItsPlaceItsSourcesAndItsCopies)
{
    const ArrayDeleteCase &c = GetParam();
    selection.assign(pick({"q", "x"}));
    const std::string before = state();
    const QString membershipBefore = membership(array);
    const QString copiesBefore = copies(array);
    // x and y span 30 mm, so the cells are 35 mm apart.
    EXPECT_EQ(copiesBefore, QStringLiteral("75,0 95,0 110,0 130,0"));

    auto step = std::make_unique<UndoDeleteShapes>(pick(c.deleted), false);
    EXPECT_EQ(order(), QLatin1String(c.orderAfter));
    EXPECT_EQ(membership(array), QLatin1String(c.membershipAfter));
    EXPECT_EQ(copies(array), QLatin1String(c.copiesAfter));
    const std::string after = state();
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        step->undo();
        EXPECT_EQ(state(), before);
        EXPECT_EQ(membership(array), membershipBefore);
        EXPECT_EQ(copies(array), copiesBefore);
        step->redo();
        EXPECT_EQ(state(), after);
        EXPECT_EQ(membership(array), QLatin1String(c.membershipAfter));
        EXPECT_EQ(copies(array), QLatin1String(c.copiesAfter));
    }

    // Freed while undone, the step leaves everything to the document.
    step->undo();
    step.reset();
    EXPECT_EQ(state(), before);
    EXPECT_EQ(copies(array), copiesBefore);

    // Freed while performed, it frees the deleted shapes and an array it took out with them.
    const int alive = liveShapeCount;
    // An array goes with its last source even when the case does not list it, so the expected
    // order decides whether it is gone. It is added to freed once at most, or the expected number
    // of live shapes would be too low.
    const bool arrayOut = !QString(QLatin1String(c.orderAfter)).contains(QLatin1Char('A'));
    QVector<Shape *> freed = pick(c.deleted);
    if (arrayOut && !freed.contains(array))
        freed.append(array);
    step = std::make_unique<UndoDeleteShapes>(pick(c.deleted), false);
    step.reset();
    // These pointers now dangle and serve as keys only; the names table must drop them before
    // order() or membership() uses it again.
    for (Shape *s : qAsConst(freed))
        names.remove(s);
    EXPECT_EQ(liveShapeCount, alive - freed.size());
    EXPECT_EQ(order(), QLatin1String(c.orderAfter));
    // copies() reads the array, which no longer exists when it went with its sources.
    if (!arrayOut)
        EXPECT_EQ(copies(array), QLatin1String(c.copiesAfter));
}

// Without x the remaining source spans 10 mm and the cells are 15 mm apart, so the copies of y at
// 60 lie at 75 and 90. The other cases place the array before its sources, after them, or leave it
// out of the list: however it goes, it must be removed once and come back right after p.
INSTANTIATE_TEST_SUITE_P(
        Arrays, UndoDeleteShapesArrayCases,
        testing::Values(
                ArrayDeleteCase{"OneOfTwoSources", {"x"}, "p A q* y",
                                "y | p>- q>- x>- y>A", "75,0 90,0"},
                ArrayDeleteCase{"TheLastSources", {"x", "y"}, "p q*",
                                " | p>- q>- x>- y>-", ""},
                ArrayDeleteCase{"TheLastSourcesBackwards", {"y", "x"}, "p q*",
                                " | p>- q>- x>- y>-", ""},
                ArrayDeleteCase{"TheShapeBeforeTheArrayAndTheLastSources", {"p", "x", "y"}, "q*",
                                " | p>- q>- x>- y>-", ""},
                ArrayDeleteCase{"TheArrayAlone", {"A"}, "p q* x* y",
                                " | p>- q>- x>- y>-", ""},
                ArrayDeleteCase{"TheArrayThenItsSources", {"A", "x", "y"}, "p q*",
                                " | p>- q>- x>- y>-", ""},
                ArrayDeleteCase{"TheSourcesThenTheArray", {"x", "y", "A"}, "p q*",
                                " | p>- q>- x>- y>-", ""},
                ArrayDeleteCase{"ASourceAndTheArray", {"y", "A"}, "p q* x*",
                                " | p>- q>- x>- y>-", ""}),
        [](const testing::TestParamInfo<ArrayDeleteCase> &info) { return info.param.name; });

// The tools that replace shapes add the results into the originals' array and then delete the
// originals, in one group: the array must never go, whichever way the group is walked.
TEST_F(UndoDeleteShapesArrayTest, ReplacingEverySourceInOneGroupKeepsTheArray)
{
    const std::string before = state();
    const QString membershipBefore = membership(array);
    const QString copiesBefore = copies(array);
    // The replacements lie exactly where x and y do, so the copies must stay the same throughout.
    const QVector<Shape *> made{make(QStringLiteral("n1"), 40), make(QStringLiteral("n2"), 60)};
    GlobalUndoManager.beginGroup();
    // Adding comes first: the sources grow from x y to x y n1 n2 and then shrink to n1 n2. In the
    // other order the array would lose its last source in between and be deleted. Undo walks back
    // through the same stages.
    GlobalUndoManager.addUndo(new UndoAddNewShapes(made, array));
    GlobalUndoManager.addUndo(new UndoDeleteShapes(pick({"x", "y"}), false));
    GlobalUndoManager.endGroup();
    const std::string after = state();
    const QString replaced = QStringLiteral("n1 n2 | n1>A n2>A p>- q>- x>- y>-");
    EXPECT_EQ(order(), QStringLiteral("p A q n1 n2"));
    EXPECT_EQ(membership(array), replaced);
    EXPECT_EQ(copies(array), copiesBefore);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        GlobalUndoManager.undo();
        EXPECT_EQ(state(), before);
        // Not the same text as membershipBefore: n1 and n2 have been named since then and are
        // listed although they are out of the document.
        EXPECT_EQ(membership(array), QStringLiteral("x y | n1>- n2>- p>- q>- x>A y>A"));
        EXPECT_EQ(copies(array), copiesBefore);
        GlobalUndoManager.redo();
        EXPECT_EQ(state(), after);
        EXPECT_EQ(membership(array), replaced);
        EXPECT_EQ(copies(array), copiesBefore);
    }
    // The next push after an undo frees the replacements with the group.
    GlobalUndoManager.undo();
    const int alive = liveShapeCount;
    // A move by nothing is still a push, so it cuts off the undone group, and the two replacements
    // are freed with it.
    GlobalUndoManager.addUndo(new UndoMoveShapes(named(QStringLiteral("p")), Point2(0, 0)));
    EXPECT_FALSE(GlobalUndoManager.canRedo());
    EXPECT_EQ(liveShapeCount, alive - 2);
    for (Shape *s : made)
        names.remove(s);
    // With the names of the freed shapes gone, the text agrees with the first one again.
    EXPECT_EQ(membership(array), membershipBefore);
    EXPECT_EQ(copies(array), copiesBefore);
}

// An array may itself be repeated by another array: deleting it takes it out of that array's
// sources too, or the outer array would copy a shape the step has freed.
TEST_F(UndoDeleteShapesArrayTest, AnArrayRepeatedByAnotherLeavesItsSourcesAndComesBack)
{
    Shape *z = place(QStringLiteral("z"), 0);
    z->translate(Point2(0, 20));
    // The inner array counts as an ordinary source here, so it has an owner of its own besides
    // owning x and y.
    ArrayShape *outer = placeArray(QStringLiteral("O"), {array, z}, 2);
    ASSERT_EQ(array->ownerArray, outer);
    const std::string before = state();
    const QString copiesBefore = copies(outer);
    const QString innerBefore = membership(array);

    auto step = std::make_unique<UndoDeleteShapes>(array);
    EXPECT_EQ(order(), QStringLiteral("p q x y z O"));
    EXPECT_EQ(outer->sources(), QVector<Shape *>{z});
    EXPECT_EQ(array->ownerArray, nullptr);
    // z alone spans 10 mm, which puts the second column 15 mm further on; its height of 20 is
    // unchanged.
    EXPECT_EQ(copies(outer), QStringLiteral("15,20"));
    const std::string after = state();
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        step->undo();
        EXPECT_EQ(state(), before);
        EXPECT_EQ(array->ownerArray, outer);
        EXPECT_EQ(membership(array), innerBefore);
        EXPECT_EQ(copies(outer), copiesBefore);
        step->redo();
        EXPECT_EQ(state(), after);
        EXPECT_EQ(copies(outer), QStringLiteral("15,20"));
    }
    // The step is still performed, so resetting it frees the array; its name is removed while the
    // pointer is still valid.
    names.remove(array);
    step.reset();
    EXPECT_EQ(outer->sources(), QVector<Shape *>{z});
    EXPECT_EQ(copies(outer), QStringLiteral("15,20"));
}

// A text laid on a path brings the path into its array as a companion, copied only with the
// text; undo must not turn it into a source of its own, which the array would copy twice.
class UndoDeleteShapesCompanionTest : public ArrayStepFixture
{
protected:
    void SetUp() override
    {
        path = place(QStringLiteral("path"), 0);
        text = new LinkedText();
        text->cutSetting = &layer.setting;
        text->translate(Point2(5, 10));
        names.insert(text, QStringLiteral("text"));
        doc.addShape(text, true);
        // The pair is linked before the array is made. The array is given only the text and finds
        // the path through this link.
        linkPair(doc, text, path);
        array = placeArray(QStringLiteral("A"), {text}, 2);
    }

    Shape *path = nullptr;
    Shape *text = nullptr;
    ArrayShape *array = nullptr;
};

TEST_F(UndoDeleteShapesCompanionTest, DeletingTheArrayKeepsItsCompanionsThroughUndo)
{
    const QString membershipBefore = membership(array);
    // The tilde marks a companion. It has the array as its owner just as the text does, so the
    // owner alone would not show the difference.
    EXPECT_EQ(membershipBefore, QStringLiteral("path~ text | path>A text>A"));
    const QString copiesBefore = copies(array);
    UndoDeleteShapes step(array);
    EXPECT_EQ(membership(array), QStringLiteral(" | path>- text>-"));
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        step.undo();
        EXPECT_EQ(membership(array), membershipBefore);
        EXPECT_EQ(copies(array), copiesBefore);
        // Checks the order inside the array, with the companion behind its text; membership()
        // prints the path first and cannot show this.
        EXPECT_EQ(array->sources(), (QVector<Shape *>{text, path}));
        step.redo();
        EXPECT_EQ(membership(array), QStringLiteral(" | path>- text>-"));
    }
    // Ending undone leaves the array with the document when the step is destroyed at the end of
    // the test.
    step.undo();
}

TEST_F(UndoDeleteShapesCompanionTest, ACompanionDeletedOnItsOwnComesBackAsOne)
{
    const QString membershipBefore = membership(array);
    const QString copiesBefore = copies(array);
    UndoDeleteShapes step(path);
    // The text remains a source, so the array stays; only the path loses its owner.
    EXPECT_EQ(membership(array), QStringLiteral("text | path>- text>A"));
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        step.undo();
        EXPECT_EQ(membership(array), membershipBefore);
        EXPECT_EQ(copies(array), copiesBefore);
        step.redo();
    }
    step.undo();
}

} // namespace

// A real text on a path: deleting either of the two breaks the link, undo makes it again.
TEST_F(UndoDeleteShapesTest, ATextAndItsPathComeBackLinked)
{
    // Each run adds a path and text of its own and ends undone, so both stay with the document.
    for (bool deletePath : {true, false}) {
        SCOPED_TRACE(deletePath ? "path deleted" : "text deleted");
        auto *path = new PathShape;
        path->addLine(Point2(0, 0), Point2(50, 0));
        doc.addShape(path, true);
        auto *text = new TextShape;
        text->font.kind = ZTFont::Kind_Shx;
        text->font.shx = ShxFixtures::basicFont();
        text->height = 10;
        text->setText(QStringLiteral("II"));
        doc.addShape(text, true);
        // The link is held twice, by the text itself and by the document's pair. Both are set
        // here, and both must be broken and made again by the step.
        text->setPathLink(path);
        doc.linkShapes(text, path);

        // The cast gives both branches a common type; pointers to two different shape classes
        // would not convert to each other.
        UndoDeleteShapes step(deletePath ? static_cast<Shape *>(path) : text);
        EXPECT_EQ(text->pathLink, nullptr);
        EXPECT_FALSE(text->testUser(Shape::hasPartner));
        EXPECT_FALSE(path->testUser(Shape::linkedPartner));
        EXPECT_EQ(doc.linkedShape(text), nullptr);
        if (deletePath) {
            // The text left behind is laid out straight.
            ASSERT_NE(text->toPath(), nullptr);
            EXPECT_TRUE(text->characterTicks.isEmpty());
        }
        step.undo();
        EXPECT_EQ(text->pathLink, path);
        EXPECT_EQ(path->usedBy, text);
        EXPECT_TRUE(text->testUser(Shape::hasPartner));
        EXPECT_EQ(doc.linkedShape(text), path);
        // Lays the text out again along the restored path. The ticks are filled by this call, one
        // for each of the two letters.
        text->toPath();
        EXPECT_EQ(text->characterTicks.size(), 2);
        step.redo();
        EXPECT_EQ(text->pathLink, nullptr);
        step.undo();
    }
}

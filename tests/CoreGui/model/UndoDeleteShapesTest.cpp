// Deleting top-level shapes as an undo step: every shape comes back at its place in the draw
// order and in the selection, however the deleted shapes lie and in whichever order they come.
#include "GroupShape.h"
#include "ShapeStepFixture.h"
#include "UndoDeleteShapes.h"
#include "UndoMoveShapes.h"

#include <ostream>
#include <vector>

namespace {

class UndoDeleteShapesTest : public ShapeStepFixture
{
protected:
    void SetUp() override
    {
        for (const char *n : {"s1", "s2", "s3", "s4", "s5"})
            shapes.append(place(QLatin1String(n), 20.0f * shapes.size()));
    }
    QVector<Shape *> pick(const std::vector<int> &indices) const
    {
        QVector<Shape *> out;
        for (int i : indices)
            out.append(shapes.at(i));
        return out;
    }

    QVector<Shape *> shapes;
};

struct DeleteCase
{
    const char *name;
    std::vector<int> deleted;
    std::vector<int> selectedBefore;
    const char *orderAfter;
    const char *selectionAfter;
};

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
        window.take();
    }
}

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
    EXPECT_EQ(selected(), QStringLiteral("s2 s3 s1"));
}

TEST_F(UndoDeleteShapesTest, ARedoneDeletionNeverLeavesAShapeSelected)
{
    UndoDeleteShapes step(pick({1}), false);
    step.undo();
    selection.assign(pick({1, 2}));   // selected after the step was made
    step.redo();
    EXPECT_EQ(selected(), QStringLiteral("s3"));
    EXPECT_FALSE(shapes[1]->testUser(Shape::selected));
    step.undo();
    EXPECT_EQ(selected(), QStringLiteral("s3"));
}

TEST_F(UndoDeleteShapesTest, ThePerformedStepOwnsTheShapes)
{
    const int alive = liveShapeCount;
    {
        UndoDeleteShapes undone(pick({0}), false);
        undone.undo();
        UndoDeleteShapes performed(pick({1, 2}), false);
        EXPECT_EQ(liveShapeCount, alive);
    }
    EXPECT_EQ(liveShapeCount, alive - 2);
    EXPECT_EQ(order(), QStringLiteral("s1 s4 s5"));
    EXPECT_EQ(layer.setting.refCount, 3);
}

TEST_F(UndoDeleteShapesTest, ShapesThatAreNotTopLevelOrRepeatedAreLeftOut)
{
    GroupShape *group = groupOf({make(QStringLiteral("member"))});
    doc.addShape(group, true);
    names.insert(group, QStringLiteral("group"));
    Shape *loose = make(QStringLiteral("loose"));
    std::unique_ptr<Shape> keepLoose(loose);
    Shape *member = group->firstChild();
    {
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
    shapes[1]->ownerArray = array;
    UndoDeleteShapes step(pick({1}), false);
    EXPECT_EQ(shapes[1]->ownerArray, nullptr);
    step.undo();
    EXPECT_EQ(shapes[1]->ownerArray, array);
}

struct NameCase
{
    const char *name;
    bool single;
    bool cut;
    const char *expected;
};

void PrintTo(const NameCase &c, std::ostream *os)
{
    *os << c.name;
}

class UndoDeleteShapesNames : public UndoDeleteShapesTest,
                              public testing::WithParamInterface<NameCase> {};

TEST_P(UndoDeleteShapesNames, NameFollowsTheCommand)
{
    const NameCase &c = GetParam();
    std::unique_ptr<UndoDeleteShapes> step(c.single ? new UndoDeleteShapes(shapes[0])
                                                    : new UndoDeleteShapes(pick({0}), c.cut));
    EXPECT_EQ(step->name(), QLatin1String(c.expected));
    EXPECT_EQ(step->kind(), UndoNode::Kind_DeleteShapes);
}

INSTANTIATE_TEST_SUITE_P(Names, UndoDeleteShapesNames,
                         testing::Values(NameCase{"Cut", false, true, "Cut selection"},
                                         NameCase{"Delete", false, false, "Delete selection"},
                                         NameCase{"Single", true, false, "Delete selection"}),
                         [](const testing::TestParamInfo<NameCase> &info) {
                             return info.param.name;
                         });

TEST_F(UndoDeleteShapesTest, AMoveBeforeItIsNotAbsorbed)
{
    GlobalUndoManager.addUndo(new UndoMoveShapes(shapes[0], Point2(1, 0)));
    GlobalUndoManager.addUndo(new UndoDeleteShapes(shapes[0]));
    EXPECT_EQ(GlobalUndoManager.undoList.count, 2);
    GlobalUndoManager.undo();
    GlobalUndoManager.undo();
    EXPECT_EQ(order(), QStringLiteral("s1 s2 s3 s4 s5"));
    EXPECT_FLOAT_EQ(shapes[0]->transform.dx, 5.0f);
}

} // namespace

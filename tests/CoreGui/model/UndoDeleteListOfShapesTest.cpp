// Deleting shapes anywhere in the design, group members included: emptied groups go too, and
// undo puts every shape and group back in its place with its use counts.
#include "DesignFixture.h"
#include "LayerLists.h"
#include "UndoDeleteListOfShapes.h"
#include "UndoManager.h"

namespace {

// Deletes shapes by list from the fixture's design, where r1, r2 and a locked shape lie beside a
// group of g1 and g2. The step deletes in its constructor and takes along groups left without
// members, and undo must give back the same designState() text as before. The last two tests go
// through deleteLayerShapes() and the global history instead of holding the step themselves.
class UndoDeleteListOfShapesTest : public DesignFixture {};

TEST_F(UndoDeleteListOfShapesTest, LockedShapesAndGroupMembersAreDeletedToo)
{
    const std::string before = designState();
    UndoDeleteListOfShapes step({locked, g1, r1});
    EXPECT_FALSE(doc.indexOfShape(locked));
    EXPECT_EQ(group->childCount(), 1);
    EXPECT_FALSE(selection.contains(r1));
    EXPECT_EQ(window.take(), (QVector<int>{LE_DocumentModified, LE_LayersChanged}));
    step.undo();
    EXPECT_EQ(designState(), before);
    EXPECT_EQ(group->firstChild(), g1);
    EXPECT_EQ(step.name(), QStringLiteral("Delete shapes"));
}

TEST_F(UndoDeleteListOfShapesTest, AChainOfGroupsEmptiedByTheDeletionGoesAndComesBack)
{
    // outer holds only inner; inner holds g1 and g2.
    doc.removeShape(group, true);
    auto *outer = groupOf({group});
    names.insert(outer, QStringLiteral("outer"));
    doc.insertShapeAfter(outer, true, r2);
    const std::string before = designState();
    UndoDeleteListOfShapes step({g1, g2});
    EXPECT_FALSE(doc.indexOfShape(outer));
    ASSERT_EQ(step.removedGroups.size(), 1);
    // One record for the outermost emptied group is enough: inner goes and returns together with
    // outer.
    EXPECT_EQ(step.removedGroups.at(0).group, outer);
    step.undo();
    EXPECT_EQ(designState(), before);
    step.redo();
    EXPECT_EQ(r2->nextShape(), locked);
}

TEST_F(UndoDeleteListOfShapesTest, AnEmptiedGroupBesideOtherMembersLeavesOnlyItsParent)
{
    doc.removeShape(group, true);
    Shape *beside = make(QStringLiteral("beside"), 0);
    auto *outer = groupOf({beside, group});
    names.insert(outer, QStringLiteral("outer"));
    doc.addShape(outer, true);
    const std::string before = designState();
    UndoDeleteListOfShapes step({g1, g2});
    EXPECT_TRUE(doc.indexOfShape(outer));
    EXPECT_EQ(outer->childCount(), 1);
    // Here outer still holds beside and stays in the document, so the emptied group has to be
    // detached from it, and undo must put it back as the last member.
    EXPECT_EQ(group->parent, nullptr);
    step.undo();
    EXPECT_EQ(designState(), before);
    EXPECT_EQ(outer->lastChild(), group);
}

TEST_F(UndoDeleteListOfShapesTest, DeletingALayerIsOneNamedGroupOfTheHistory)
{
    TestLayer other(2);
    Shape *elsewhere = rectOn(&other, 0, 50);
    doc.addShape(elsewhere, true);
    const std::string before = designState();
    doc.deleteLayerShapes(&layer.record);
    // A group of one step is pushed as that step.
    EXPECT_EQ(GlobalUndoManager.undoText(), QStringLiteral("Delete shapes"));
    EXPECT_EQ(doc.firstShape(), elsewhere);
    EXPECT_EQ(layer.setting.refCount, 0);
    GlobalUndoManager.undo();
    EXPECT_EQ(designState(), before);
    EXPECT_FALSE(GlobalUndoManager.canUndo());
    GlobalUndoManager.redo();
    EXPECT_EQ(doc.lastShape(), elsewhere);
    // Clearing the history destroys the step while it is performed, which must not touch the shape
    // on the other layer.
    GlobalUndoManager.clear();
    EXPECT_EQ(doc.firstShape(), elsewhere);
}

TEST_F(UndoDeleteListOfShapesTest, AnEmptyLayerAddsNothingToTheHistory)
{
    TestLayer other(3);
    doc.deleteLayerShapes(&other.record);
    // A null layer is accepted and, like a layer without shapes, pushes no step.
    doc.deleteLayerShapes(nullptr);
    EXPECT_FALSE(GlobalUndoManager.canUndo());
}

} // namespace

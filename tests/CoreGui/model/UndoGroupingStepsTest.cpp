// Grouping and ungrouping as undo steps: shapes keep their place on the canvas, partners go
// together, arrays and masks follow, and undo restores order and selection.
#include "DesignFixture.h"
#include "UndoGroupShapes.h"
#include "UndoUngroupShapes.h"

namespace {

// Builds each step on the shapes of the design fixture; the constructor does the grouping or
// ungrouping, and the result is read from the step's public group or groups. Tests that try
// several steps undo one before building the next, because all of them work on the same shapes.
// Whole-design snapshots taken before a step show whether undo brings everything back.
class UndoGroupingSteps : public DesignFixture {};

TEST_F(UndoGroupingSteps, GroupingThreeShapesAndUndoing)
{
    const QString orderBefore = order();
    UndoGroupShapes step({r1, r2, mask});
    EXPECT_EQ(doc.lastShape(), step.group);
    // Three shapes go in and four end up inside, since the bitmap is added to r1, r2 and the mask.
    EXPECT_EQ(step.group->childCount(), 4);
    EXPECT_EQ(selection.shapes, QVector<Shape *>{step.group});
    EXPECT_EQ(step.group->firstChild(), bitmap);   // the mask brings its bitmap
    step.undo();
    // Only the sequence is compared, so the '*' marks are stripped from both sides. remove()
    // changes its string in place, hence the copy of the const one.
    EXPECT_EQ(order().remove(QLatin1Char('*')), QString(orderBefore).remove(QLatin1Char('*')));
    // Undo selects all four former members, including the bitmap that was not passed in.
    EXPECT_EQ(selected(), QStringLiteral("m r2 r1 b"));
    EXPECT_EQ(step.name(), QStringLiteral("Group shapes"));
}

// Text and path bring each other along from either side. Bitmap and mask are one-sided: the mask
// brings its bitmap, while a bitmap leaves its mask outside.
TEST_F(UndoGroupingSteps, PartnersArePulledInButAMaskIsNot)
{
    {
        UndoGroupShapes step({text});
        EXPECT_EQ(step.group->childCount(), 2);
        EXPECT_EQ(path->parent, step.group);
        step.undo();
    }
    {
        UndoGroupShapes step({path});
        EXPECT_EQ(text->parent, step.group);
        step.undo();
    }
    UndoGroupShapes step({bitmap, r1});
    EXPECT_EQ(step.group->childCount(), 2);
    EXPECT_EQ(mask->parent, nullptr);
    step.undo();
}

TEST_F(UndoGroupingSteps, LockedShapesStayOutAndOnlyLockedShapesMakeNoGroup)
{
    {
        UndoGroupShapes step({locked, r1, r2});
        EXPECT_EQ(step.group->childCount(), 2);
        EXPECT_EQ(locked->parent, nullptr);
        step.undo();
    }
    const std::string before = designState();
    const int shapesBefore = doc.shapeCount();
    // With nothing left to group, the step must still accept undo and redo and change nothing.
    UndoGroupShapes step({locked});
    EXPECT_EQ(doc.shapeCount(), shapesBefore);
    EXPECT_EQ(designState(), before);
    step.undo();
    step.redo();
    EXPECT_EQ(designState(), before);
}

TEST_F(UndoGroupingSteps, SourcesOfOneArrayMakeTheGroupItsSource)
{
    Shape *second = place(QStringLiteral("s2"), 160);
    array->addSource(second, true);
    // Membership is held on both sides, in the array's source list and in the shape's owner
    // pointer, so both are set before grouping.
    second->ownerArray = array;
    const QString before = membership(array);
    UndoGroupShapes step({source, second});
    // The group takes the place of both sources, so the list shrinks from two entries to one.
    EXPECT_EQ(array->sources(), QVector<Shape *>{step.group});
    EXPECT_EQ(step.group->ownerArray, array);
    step.undo();
    EXPECT_EQ(membership(array), before);
}

TEST_F(UndoGroupingSteps, UngroupingAMovedGroupLeavesTheMembersWhereTheyAre)
{
    group->translate(Point2(10, 0));
    const Rect2 b1 = g1->boundingBox();
    const Transform2 inside = g1->transform;
    // Taken after the move, so undo must return to the moved group and not to its earlier
    // position.
    const std::string before = designState();
    UndoUngroupShapes step({group}, false);
    EXPECT_EQ(g1->parent, nullptr);
    // The member now carries its full placement itself: no scaling or rotation, just a shift by 75
    // and 5. Its bounding box stays where it was.
    EXPECT_EQ(g1->transform, Transform2(1, 0, 0, 1, 75, 5));
    EXPECT_FLOAT_EQ(g1->boundingBox().x, b1.x);
    step.undo();
    EXPECT_EQ(g1->transform, inside);
    EXPECT_EQ(designState(), before);
    step.redo();
    EXPECT_EQ(g1->transform, Transform2(1, 0, 0, 1, 75, 5));
    EXPECT_EQ(step.name(), QStringLiteral("Ungroup shapes"));
}

TEST_F(UndoGroupingSteps, UngroupingWithSelectSelectsTheMembersThenTheGroups)
{
    UndoUngroupShapes step({group, r1, locked}, true);
    // r1 and the locked shape are passed along but not counted as groups to dissolve.
    EXPECT_EQ(step.groups.size(), 1);
    EXPECT_EQ(selected(), QStringLiteral("g1 g2"));
    step.undo();
    EXPECT_EQ(selected(), QStringLiteral("g"));
    // Undo puts the group back at its place in the drawing order.
    EXPECT_EQ(group->prevShape(), locked);
}

TEST_F(UndoGroupingSteps, AMaskGroupIsUnmaskedAndMaskedAgain)
{
    // The bitmap is cropped by the group instead of the rectangle.
    bitmap->removeMask();
    // The mask's side of the old link is cleared by hand: the user pointer, the partner flag and
    // the entry in the document's links.
    mask->usedBy = nullptr;
    mask->setUser(Shape::linkedPartner, false);
    doc.unlinkShape(mask);
    bitmap->setMask(group);
    doc.linkShapes(bitmap, group);
    const std::string before = designState();
    UndoUngroupShapes step({group}, false);
    // Dissolving the group must clear the mask pointer, the partner flag and the link entry
    // together, or the bitmap would still refer to a group that is gone.
    EXPECT_EQ(bitmap->mask, nullptr);
    EXPECT_FALSE(bitmap->testUser(Shape::hasPartner));
    EXPECT_FALSE(doc.linkMap.contains(group));
    step.undo();
    EXPECT_EQ(bitmap->mask, group);
    EXPECT_EQ(designState(), before);
}

} // namespace

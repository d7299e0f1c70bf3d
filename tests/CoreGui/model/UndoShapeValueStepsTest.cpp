// Steps that set one value of shapes: a numbered property over groups, polygon sides and
// rectangle corner radii with the merging of a handle drag.
#include "DocumentFixtures.h"
#include "PolygonShape.h"
#include "UndoChangePolygonSides.h"
#include "UndoChangeRectCornerRadius.h"
#include "UndoChangeShapeProperties.h"
#include "UndoManager.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Steps here take effect in their constructors, and the tests then undo and redo them directly or
// hand them to the global undo manager, which may merge them. The recorder gathers the events sent
// meanwhile, and take empties it so that a later check starts afresh.
class ShapeValueSteps : public testing::Test
{
protected:
    // The manager outlives the test, and its steps point to shapes that were local to it. Clearing
    // here keeps the next test from undoing into them, and happens while the recorder still
    // exists.
    ~ShapeValueSteps() override { GlobalUndoManager.clear(); }
    EventRecorder window;
};

TEST_F(ShapeValueSteps, APropertyReachesEveryMemberAtAnyDepth)
{
    Shape *a = rectOn(nullptr, 0, 0);
    Shape *b = rectOn(nullptr, 20, 0);
    Shape *c = rectOn(nullptr, 40, 0);
    a->powerScale = 0.5f;
    b->powerScale = 0.25f;
    c->powerScale = 0.75f;
    std::unique_ptr<GroupShape> outer(groupOf({a, groupOf({b, c})}));
    outer->powerScale = 1.0f;
    // The cast gives the braced list a single element type, without which the loop would not
    // compile. The four values start out different, so undo has to keep one for each shape, not
    // one for the whole group.
    auto scales = [&] {
        QVector<float> out;
        for (Shape *s : {static_cast<Shape *>(outer.get()), a, b, c})
            out << s->powerScale;
        return out;
    };
    const QVector<float> before = scales();

    // Property 1 reaches powerScale and takes its value in hundredths, so 40 is stored as 0.4. The
    // last argument asks for events, which come once for the step and not once per shape.
    UndoChangeShapeProperties step(outer.get(), 1,
                                   PropertyValue::fromFloat(ShapePropertyInfo::Kind_Decimal, 40),
                                   true);
    EXPECT_EQ(step.name(), QStringLiteral("Edit Value"));
    // The group, its rectangle, the inner group and its two members.
    EXPECT_EQ(step.shapes().size(), 5);
    for (float s : scales())
        EXPECT_FLOAT_EQ(s, 0.4f);
    EXPECT_EQ(window.take(), (QVector<int>{LE_ShapePropertiesChanged, LE_DocumentModified}));
    step.undo();
    EXPECT_EQ(scales(), before);
    step.redo();
    EXPECT_FLOAT_EQ(c->powerScale, 0.4f);
    step.undo();

    // An integer property, quietly.
    a->cutOrder = 3;
    // Drops the events of the undo and redo calls above, so the empty check at the end speaks for
    // the quiet step alone.
    window.take();
    UndoChangeShapeProperties order(a, 0, PropertyValue::fromInt(ShapePropertyInfo::Kind_Int, 7),
                                    false);
    EXPECT_EQ(a->cutOrder, 7);
    order.undo();
    EXPECT_EQ(a->cutOrder, 3);
    order.redo();
    EXPECT_TRUE(window.take().isEmpty());
}

TEST_F(ShapeValueSteps, SidesAndRadiiUndoAndRedo)
{
    PolygonShape polygon(10, 10, 6);
    UndoChangePolygonSides sides(&polygon, 8);
    EXPECT_EQ(sides.name(), QStringLiteral("Set polygon sides"));
    EXPECT_EQ(sides.kind(), UndoNode::Kind_ChangeShapeValue);
    EXPECT_EQ(polygon.sides, 8);
    EXPECT_EQ(window.take(), (QVector<int>{LE_ShapesModified, LE_ShapePropertiesChanged,
                                           LE_SelectionGeometryChanged}));
    sides.undo();
    EXPECT_EQ(polygon.sides, 6);
    sides.redo();
    EXPECT_EQ(polygon.sides, 8);

    RectShape rect(20, 10, 2);
    UndoChangeRectCornerRadius radius(&rect, 3.5f);
    EXPECT_EQ(radius.name(), QStringLiteral("Set corner radius"));
    EXPECT_FLOAT_EQ(rect.cornerRadius, 3.5f);
    radius.undo();
    EXPECT_FLOAT_EQ(rect.cornerRadius, 2.0f);
    radius.redo();
    // A radius of 0 changes the name of the step. Its undo returns to 3.5, the value just before
    // it, not to the 2 the rectangle was made with.
    UndoChangeRectCornerRadius clear(&rect, 0.0f);
    EXPECT_EQ(clear.name(), QStringLiteral("Clear corner radius"));
    clear.undo();
    EXPECT_FLOAT_EQ(rect.cornerRadius, 3.5f);
}

// The sides go from 6 through 7, 8 and 9, and one undo leads back to 6. A merged step therefore
// has to keep the old value of the first change and the new value of the last.
TEST_F(ShapeValueSteps, ADragOnOneShapeMergesIntoOneStep)
{
    PolygonShape polygon(10, 10, 6);
    PolygonShape other(10, 10, 5);
    RectShape rect(20, 10, 1);
    for (int n : {7, 8, 9})
        GlobalUndoManager.addUndo(new UndoChangePolygonSides(&polygon, n));
    GlobalUndoManager.undo();
    EXPECT_EQ(polygon.sides, 6);
    EXPECT_FALSE(GlobalUndoManager.canUndo());
    GlobalUndoManager.clear();

    // Same kind, another class or another shape: separate steps, and no shape read wrongly.
    GlobalUndoManager.addUndo(new UndoChangeRectCornerRadius(&rect, 4));
    GlobalUndoManager.addUndo(new UndoChangePolygonSides(&polygon, 10));
    GlobalUndoManager.addUndo(new UndoChangePolygonSides(&other, 3));
    // The same rectangle again, but with polygon steps in between, so it does not merge with its
    // first step: undo gives 4 here and 1 only at the end.
    GlobalUndoManager.addUndo(new UndoChangeRectCornerRadius(&rect, 2));
    GlobalUndoManager.undo();
    EXPECT_FLOAT_EQ(rect.cornerRadius, 4.0f);
    GlobalUndoManager.undo();
    EXPECT_EQ(other.sides, 5);
    GlobalUndoManager.undo();
    EXPECT_EQ(polygon.sides, 6);
    GlobalUndoManager.undo();
    EXPECT_FLOAT_EQ(rect.cornerRadius, 1.0f);
    EXPECT_FALSE(GlobalUndoManager.canUndo());
}

} // namespace

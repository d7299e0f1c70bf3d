// The selection's shape-specific handles: a single text's bend handle and a single 3-D model's
// scale and rotate handles, each drag one undo step.
#include "SelectionToolFixture.h"

#include "ModelShape.h"
#include "TextShape.h"
#include "TextShapeFixtures.h"
#include "UndoManager.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// One pixel of the fixture's canvas, in millimetres.
constexpr float CanvasPixelMm = 0.7653061f;

ModelFace modelFace(std::initializer_list<int> indices)
{
    ModelFace f;
    f.indices = indices;
    return f;
}

class SelectionShapeHandles : public SelectionToolTest
{
protected:
    TextShape *addText(Point2 at)
    {
        TextShape *t = makeText(QStringLiteral("Bend"), 20.0f, systemZTFont()).release();
        t->cutSetting = &layer.setting;
        t->translate(at);
        doc.addShape(t, false);
        t->toPath();
        return t;
    }
    // A flat 10 x 20 block centred on at.
    ModelShape *addModel(Point2 at)
    {
        auto *m = new ModelShape();
        m->vertices = {Point3(0, 0, 0), Point3(10, 0, 0), Point3(10, 20, 0), Point3(0, 20, 0)};
        m->faces = {modelFace({0, 1, 2, 3})};
        m->meshChanged();
        m->translate(at);
        doc.addShape(m, false);
        return m;
    }
};

} // namespace

TEST_F(SelectionShapeHandles, DraggingTheTextBendHandleBendsTheTextInOneStep)
{
    TextShape *text = addText(Point2(300, 200));
    ASSERT_TRUE(text->bendHandleShown);
    select({text});
    const SelectionHandle *h = handle(SelectionHandle::Kind_TextBend);
    ASSERT_TRUE(h) << "a single text has a bend handle";
    // At the text's own bend point, mapped to the world.
    const Point2 expected = text->worldTransform().map(text->bendHandle);
    EXPECT_NEAR(h->position.x, expected.x, 1e-3f);
    EXPECT_NEAR(h->position.y, expected.y, 1e-3f);
    const Point2 from = h->position;
    const Point2 to = from + Point2(0, 15);
    press(from);
    EXPECT_EQ(tool()->mode(), SelectionHandle::Kind_TextBend);
    drag(from + Point2(0, 8));
    drag(to);
    release(to);
    EXPECT_TRUE(text->bendEnabled);
    const Point2 local = text->inverseTransform().map(to);
    EXPECT_NEAR(text->bendHandle.y, local.y, CanvasPixelMm);
    EXPECT_EQ(undoCount(), 1) << "the drag's bends merge";
    GlobalUndoManager.undo();
    EXPECT_FALSE(text->bendEnabled);
}

TEST_F(SelectionShapeHandles, DoubleClickOnTheBendHandleStraightensTheText)
{
    TextShape *text = addText(Point2(300, 200));
    text->bendEnabled = true;
    text->bendHandle = Point2(text->bendHandle.x, 15.0f);
    text->stateFlags |= Shape::outlineStale;
    text->toPath();
    select({text});
    const SelectionHandle *h = handle(SelectionHandle::Kind_TextBend);
    ASSERT_TRUE(h);
    const QPoint p = at(h->position);
    pressAt(p);
    releaseAt(p);
    EXPECT_EQ(undoCount(), 0) << "a click on the handle bends nothing";
    mouse(QEvent::MouseButtonDblClick, p, Qt::LeftButton, Qt::LeftButton);
    releaseAt(p);
    EXPECT_FALSE(text->bendEnabled);
    EXPECT_EQ(undoCount(), 1);
    GlobalUndoManager.undo();
    EXPECT_TRUE(text->bendEnabled);
    EXPECT_FLOAT_EQ(text->bendHandle.y, 15.0f);
}

TEST_F(SelectionShapeHandles, ModelScaleHandleScalesAlongItsSide)
{
    ModelShape *model = addModel(Point2(300, 200));
    select({model});
    const Rect2 before = model->boundingBox();
    ASSERT_GT(before.width, 0.0f);
    // The right-hand model scale handle (side bits 1): X only.
    const SelectionHandle *h = handle(SelectionHandle::Kind_ModelScale, 1);
    ASSERT_TRUE(h) << "a single model has scale handles";
    const Point2 c = before.center();
    const Point2 from = h->position;
    // Twice as far from the centre: twice as wide, as high as before.
    const Point2 to(c.x + 2.0f * (from.x - c.x), from.y);
    press(from);
    EXPECT_EQ(tool()->mode(), SelectionHandle::Kind_ModelScale);
    drag(Point2((from.x + to.x) / 2, from.y));
    drag(to);
    release(to);
    const Rect2 after = model->boundingBox();
    EXPECT_NEAR(after.width, 2.0f * before.width, 2.0f * CanvasPixelMm);
    EXPECT_NEAR(after.height, before.height, 1e-3f);
    EXPECT_EQ(undoCount(), 1);
    GlobalUndoManager.undo();
    EXPECT_NEAR(model->boundingBox().width, before.width, 1e-3f);
}

TEST_F(SelectionShapeHandles, ModelRotateHandleTurnsByWholeDegreesOfDrag)
{
    ModelShape *model = addModel(Point2(300, 200));
    select({model});
    const Transform3 before = model->transform3d();
    const SelectionHandle *h = handle(SelectionHandle::Kind_ModelRotate, 2);
    ASSERT_TRUE(h) << "a single model has rotate handles";
    const QPoint from = at(h->position);
    pressAt(from);
    EXPECT_EQ(tool()->mode(), SelectionHandle::Kind_ModelRotate);
    dragTo(from - QPoint(0, 5));
    // Ten pixels up: 7.653 mm of drag is 0.7653 rad, 43.85 degrees, which rounds to 44.
    dragTo(from - QPoint(0, 10));
    EXPECT_EQ(tool()->status(), QStringLiteral("44.0 deg"));
    releaseAt(from - QPoint(0, 10));
    EXPECT_EQ(undoCount(), 1);
    // The model turns by what the status says, 44 degrees about X (the step takes degrees):
    // cos 44° = 0.71934 on the Y and Z diagonal.
    EXPECT_NEAR(model->transform3d().m22, 0.71934f, 1e-4f);
    EXPECT_NEAR(model->transform3d().m33, 0.71934f, 1e-4f);
    GlobalUndoManager.undo();
    EXPECT_FLOAT_EQ(model->transform3d().m22, before.m22);
    EXPECT_FLOAT_EQ(model->transform3d().m33, before.m33);
}

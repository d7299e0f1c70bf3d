// The two-point rotate tool: a clicked centre, a pressed reference and the dragged pointer
// make one rotation (and with Shift one scale) in the history.
#include "CanvasFixture.h"
#include "DocumentFixtures.h"
#include "KeyboardModifiers.h"
#include "ToolFactory.h"
#include "TwoPointRotateTool.h"

#include <cmath>

namespace {

// Turns a 10 by 10 rectangle whose lower left corner is at (100, 100), which is also the centre
// clicked in the tests. The rectangle is selected before the tool is set, because the tool takes
// its shapes when it starts.
class TwoPointRotate : public CanvasTest
{
protected:
    void SetUp() override
    {
        CanvasTest::SetUp();
        rect = rectOn(nullptr, 100, 100);
        doc.addShape(rect, true);
        selection.assign({rect});
        canvas->setTool(ToolId_TwoPointRotate);
    }
    void TearDown() override
    {
        // Tests hold Shift and leave it held. Releasing it here keeps it out of the next test,
        // even when an assertion ended the test early.
        KeyboardModifiers::release();
        CanvasTest::TearDown();
    }
    TwoPointRotateTool *tool() const
    {
        return dynamic_cast<TwoPointRotateTool *>(canvas->tool());
    }
    // The box comes out of floating-point rotation and scaling, so it is compared with a
    // tolerance.
    void expectBox(float x, float y, float w, float h)
    {
        const Rect2 b = rect->boundingBox();
        EXPECT_NEAR(b.x, x, 1e-3);
        EXPECT_NEAR(b.y, y, 1e-3);
        EXPECT_NEAR(b.width, w, 1e-3);
        EXPECT_NEAR(b.height, h, 1e-3);
    }
    int undoCount() const { return GlobalUndoManager.undoList.count; }

    RectShape *rect = nullptr;
};

TEST_F(TwoPointRotate, TheShapesFollowThePointerAndOneUndoEntryRemains)
{
    ASSERT_NE(tool(), nullptr);
    EXPECT_EQ(host.take(), QStringList{QStringLiteral(
                                   "hint Select the first point - the center of rotation 1")});
    click(Point2(100, 100));
    EXPECT_EQ(tool()->state, 1);
    EXPECT_EQ(host.take(),
              QStringList{QStringLiteral(
                      "hint Click and drag the 2nd point, where you will rotate from 0")});
    // East to north: a quarter turn anticlockwise about the centre.
    press(Point2(150, 100));
    EXPECT_TRUE(tool()->hasActiveEdit());
    // A stop on the way: the result must depend on the last pointer position only, not on the sum
    // of the moves.
    dragTo(Point2(130, 130));
    dragTo(Point2(100, 150));
    // A quarter turn takes an offset (x, y) from the centre to (-y, x), so the square from 0 to 10
    // now spans -10 to 0 in x: 90 to 100.
    expectBox(90, 100, 10, 10);
    // The shapes already stand turned, but the history gets its entry only on release.
    EXPECT_FALSE(GlobalUndoManager.canUndo());
    release(Point2(100, 150));
    EXPECT_EQ(tool()->state, 0);
    expectBox(90, 100, 10, 10);
    EXPECT_EQ(undoCount(), 1);
    GlobalUndoManager.undo();
    expectBox(100, 100, 10, 10);
    GlobalUndoManager.redo();
    expectBox(90, 100, 10, 10);
}

TEST_F(TwoPointRotate, ShiftAlsoScalesInTheSameEntry)
{
    click(Point2(100, 100));
    KeyboardModifiers::hold(Qt::ShiftModifier);
    press(Point2(150, 100));
    dragTo(Point2(100, 200));
    release(Point2(100, 200));
    // The factor is the pointer's distance over the reference's: 100 / 50 = 2. The turned box, 90
    // to 100 in x, doubles about the centre to 80 to 100.
    expectBox(80, 100, 20, 20);
    EXPECT_EQ(undoCount(), 1);
    GlobalUndoManager.undo();
    expectBox(100, 100, 10, 10);
    GlobalUndoManager.redo();
    expectBox(80, 100, 20, 20);
}

TEST_F(TwoPointRotate, DraggedBackOntoTheReferenceNothingTurnsYetOneEntryIsMade)
{
    click(Point2(100, 100));
    KeyboardModifiers::hold(Qt::ShiftModifier);
    press(Point2(150, 100));
    dragTo(Point2(100, 150));
    dragTo(Point2(150, 100));
    release(Point2(150, 100));
    expectBox(100, 100, 10, 10);
    // The angle is 0 and the factor 50 / 50 = 1, but a completed drag leaves its entry all the
    // same.
    EXPECT_EQ(undoCount(), 1);
}

TEST_F(TwoPointRotate, EscapeCancelsTheDragAndKeepsTheCentre)
{
    click(Point2(100, 100));
    press(Point2(150, 100));
    dragTo(Point2(100, 150));
    // Called directly instead of through a key. It returns true while there is a drag to cancel;
    // the second call below finds none and returns false.
    EXPECT_TRUE(tool()->finishEdit());
    expectBox(100, 100, 10, 10);
    EXPECT_EQ(tool()->state, 1);
    EXPECT_FALSE(tool()->buttonDown);
    EXPECT_FALSE(tool()->finishEdit());
    EXPECT_FALSE(GlobalUndoManager.canUndo());
}

// A reference or a pointer on the centre gives no distance to scale by: no scale step, and
// the shapes keep a regular transform.
TEST_F(TwoPointRotate, ShiftOnTheCentreMakesNoScaleStep)
{
    click(Point2(100, 100));
    KeyboardModifiers::hold(Qt::ShiftModifier);
    // The reference is on the centre, so a factor would be 50 / 0. The transform must stay finite
    // and the box unchanged.
    press(Point2(100, 100));
    dragTo(Point2(150, 100));
    release(Point2(150, 100));
    const Transform2 &t = rect->transform;
    EXPECT_TRUE(std::isfinite(t.m11) && std::isfinite(t.m22) && std::isfinite(t.dx));
    expectBox(100, 100, 10, 10);

    click(Point2(100, 100));
    press(Point2(150, 100));
    // Now the pointer ends on the centre: a factor of 0 / 50 = 0 would flatten the shape to a
    // point for good.
    dragTo(Point2(100, 100));
    release(Point2(100, 100));
    // The determinant is 1 for a rotation by whatever angle and 0 for a collapsed shape, so 0.5
    // tells them apart without knowing the angle.
    EXPECT_GT(std::fabs(rect->transform.m11 * rect->transform.m22
                        - rect->transform.m12 * rect->transform.m21),
              0.5f);
    EXPECT_NEAR(rect->boundingBox().width, 10, 1e-3);
}

TEST_F(TwoPointRotate, TheShapesAreThoseSelectedWhenTheToolStarted)
{
    // Emptied after the tool has started: the rectangle must still turn, as in the first test.
    selection.assign({});
    click(Point2(100, 100));
    press(Point2(150, 100));
    dragTo(Point2(100, 150));
    release(Point2(100, 150));
    expectBox(90, 100, 10, 10);
}

} // namespace

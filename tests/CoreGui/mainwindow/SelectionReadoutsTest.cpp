// Values typed into the selection read-outs become move, scale and rotate steps, or no step
// when they change nothing; each step undoes and redoes exactly.
#include "SelectionReadouts.h"
#include "ShapeStepFixture.h"
#include "TextShape.h"

namespace {

class SelectionReadoutsTest : public ShapeStepFixture
{
protected:
    SelectionReadoutsTest()
    {
        SelectionReadouts::Context c;
        c.undo = &GlobalUndoManager;
        c.selection = &selection;
        c.document = &current;
        readouts = std::make_unique<SelectionReadouts>(c);
    }
    Shape *box(float x, float y, float w, float h)
    {
        Shape *s = rectOn(&layer, x, y, w, h);
        doc.addShape(s, true);
        selection.add(s);
        return s;
    }
    // The step the command made undoes to the state before and redoes to the state after.
    void expectStepRoundTrip(const std::string &before)
    {
        ASSERT_TRUE(GlobalUndoManager.canUndo());
        const std::string after = state();
        EXPECT_NE(after, before);
        GlobalUndoManager.undo();
        EXPECT_EQ(state(), before);
        GlobalUndoManager.redo();
        EXPECT_EQ(state(), after);
    }
    static void expectNear(Rect2 r, float x, float y, float w, float h)
    {
        EXPECT_NEAR(r.x, x, 1e-3f);
        EXPECT_NEAR(r.y, y, 1e-3f);
        EXPECT_NEAR(r.width, w, 1e-3f);
        EXPECT_NEAR(r.height, h, 1e-3f);
    }

    ProjectDocument *current = &doc;
    std::unique_ptr<SelectionReadouts> readouts;
};

} // namespace

TEST_F(SelectionReadoutsTest, AnchorFollowsTheChooserAndTheDeviceMirrors)
{
    box(10, 20, 40, 30); // x 10..50, y 20..50
    const struct { int h, v; bool mx, my; float x, y; } rows[] = {
        {0, 0, false, false, 10, 50},  // left, top edge (y plus height)
        {1, 1, false, false, 30, 35},
        {2, 2, false, false, 50, 20},
        {0, 0, true, false, 50, 50},   // mirrored X swaps left and right
        {0, 0, false, true, 10, 20},   // mirrored Y swaps the vertical edges
        {1, 2, true, true, 30, 50},
    };
    for (const auto &r : rows) {
        readouts->setMirror(r.mx, r.my);
        const Point2 a = readouts->anchor(r.h, r.v);
        EXPECT_FLOAT_EQ(a.x, r.x) << r.h << r.v << r.mx << r.my;
        EXPECT_FLOAT_EQ(a.y, r.y) << r.h << r.v << r.mx << r.my;
    }
}

TEST_F(SelectionReadoutsTest, ValuesThatChangeNothingMakeNoStep)
{
    box(0, 0, 40, 20);
    EXPECT_FALSE(readouts->resize(true, 40, false, 1, 1));   // the current width
    EXPECT_FALSE(readouts->scale(false, 100, true, 1, 1));
    EXPECT_FALSE(readouts->rotate(0, 1, 1));
    EXPECT_FALSE(readouts->moveTo(true, 20, 1, 1));          // the centre is at x 20 already
    EXPECT_FALSE(GlobalUndoManager.canUndo());
}

TEST_F(SelectionReadoutsTest, ZeroWidthSelectionTakesNoWidth)
{
    box(5, 0, 0, 20);
    EXPECT_FALSE(readouts->resize(true, 30, false, 1, 1));
    EXPECT_FALSE(GlobalUndoManager.canUndo());
}

// A factor of 0 would collapse the selection for good; the value is refused.
TEST_F(SelectionReadoutsTest, ZeroSizeOrScaleMakesNoStep)
{
    Shape *s = box(0, 0, 40, 20);
    EXPECT_FALSE(readouts->resize(true, 0, false, 1, 1));
    EXPECT_FALSE(readouts->resize(false, 0, true, 1, 1));
    EXPECT_FALSE(readouts->scale(true, 0, false, 1, 1));
    EXPECT_FALSE(GlobalUndoManager.canUndo());
    expectNear(s->boundingBox(), 0, 0, 40, 20);
}

TEST_F(SelectionReadoutsTest, NewWidthScalesAboutTheAnchor)
{
    Shape *s = box(0, 0, 40, 20);
    const std::string before = state();
    ASSERT_TRUE(readouts->resize(true, 80, false, 0, 2)); // left, bottom stays
    expectNear(s->boundingBox(), 0, 0, 80, 20);
    expectStepRoundTrip(before);
}

TEST_F(SelectionReadoutsTest, AspectLockScalesBothAxes)
{
    Shape *s = box(0, 0, 40, 20);
    const std::string before = state();
    ASSERT_TRUE(readouts->resize(false, 10, true, 1, 1)); // height 20 -> 10: factor 0.5
    expectNear(s->boundingBox(), 10, 5, 20, 10);
    expectStepRoundTrip(before);
}

TEST_F(SelectionReadoutsTest, ScalePercentOnOneAxis)
{
    Shape *s = box(0, 0, 40, 20);
    const std::string before = state();
    ASSERT_TRUE(readouts->scale(false, 150, false, 1, 2)); // y factor 1.5 from the bottom
    expectNear(s->boundingBox(), 0, 0, 40, 30);
    expectStepRoundTrip(before);
}

TEST_F(SelectionReadoutsTest, PositionMovesTheAnchorToTheValue)
{
    Shape *s = box(0, 0, 40, 20);
    const std::string before = state();
    ASSERT_TRUE(readouts->moveTo(false, 100, 0, 0)); // the top edge to y 100
    expectNear(s->boundingBox(), 0, 80, 40, 20);
    expectStepRoundTrip(before);
}

TEST_F(SelectionReadoutsTest, RotationTurnsTheOtherWayWithOneMirroredAxis)
{
    const struct { bool mx, my; float x, y; } rows[] = {
        // A 40 x 10 box from (0, 0); a positive angle turns the selection clockwise.
        {false, false, 0, -40},  // +90 about the lower left corner: the box hangs below it
        {true, false, 30, -40},  // mirrored X: -90 about the lower right corner
        {true, true, 30, 10},    // both mirrored: +90 about the upper right corner
    };
    for (const auto &r : rows) {
        GlobalUndoManager.clear();
        selection.clear();
        Shape *s = box(0, 0, 40, 10);
        readouts->setMirror(r.mx, r.my);
        const std::string before = state();
        ASSERT_TRUE(readouts->rotate(90, 0, 2));
        const Rect2 b = s->boundingBox();
        EXPECT_NEAR(b.x, r.x, 1e-3f) << r.mx << r.my;
        EXPECT_NEAR(b.y, r.y, 1e-3f) << r.mx << r.my;
        EXPECT_NEAR(b.width, 10, 1e-3f);
        EXPECT_NEAR(b.height, 40, 1e-3f);
        expectStepRoundTrip(before);
    }
}

TEST_F(SelectionReadoutsTest, NoDocumentOrNoSelectionDoesNothing)
{
    EXPECT_FALSE(readouts->moveTo(true, 5, 1, 1));
    box(0, 0, 10, 10);
    current = nullptr;
    EXPECT_FALSE(readouts->rotate(45, 1, 1));
    EXPECT_FALSE(GlobalUndoManager.canUndo());
}

// The text options bar follows a selection made of texts only, and only while no tool edits.
TEST_F(SelectionReadoutsTest, TextBarFollowsSelectionsOfTextsOnly)
{
    EXPECT_TRUE(readouts->textsToFollow(true).isEmpty()) << "nothing selected";
    auto *first = new TextShape;
    auto *second = new TextShape;
    doc.addShape(first, true);
    doc.addShape(second, true);
    selection.add(first);
    selection.add(second);
    EXPECT_EQ(readouts->textsToFollow(true), (QVector<TextShape *>{first, second}));
    EXPECT_TRUE(readouts->textsToFollow(false).isEmpty()) << "a tool is mid-edit";
    box(0, 0, 10, 10);
    EXPECT_TRUE(readouts->textsToFollow(true).isEmpty()) << "a rectangle among the texts";
}

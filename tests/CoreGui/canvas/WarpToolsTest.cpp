/*
 * Drags the handles of the warp and deform tools over a 40 by 40 rectangle and checks the handle
 * positions, the resulting shapes and the history. The fixture sets zoom, snapping and selection
 * first, since the tool lays its handles around what is selected when it starts. Drags change the
 * document at once, but the undo step is made only when the tool is left. Tests therefore switch
 * to the selection tool before they expect a step.
 */
#include "ShapeToolsFixture.h"

#include "PathShape.h"
#include "UndoNode.h"
#include "WarpTools.h"

class WarpToolsTest : public ShapeToolTest
{
protected:
    void SetUp() override
    {
        ShapeToolTest::SetUp();
        // About 4 px per millimetre.
        canvas->zoomToRect(Point2(60, 60), Point2(200, 240));
        // Points land where the pointer goes, unless Ctrl asks for snapping.
        prefs.setObjSnapEnabled(false);
        prefs.setGridSnapEnabled(false);
        rect = addRect(100, 100, 40, 40);
        select({rect});
    }

    // Gives the tests one way to the handles of either tool. Call it only while Warp or Deform is
    // active.
    WarpHandles &handles()
    {
        if (auto *w = dynamic_cast<WarpTool *>(canvas->tool()))
            return w->handles();
        return dynamic_cast<DeformTool *>(canvas->tool())->handles();
    }
    // The handle of a hit index, where it stands now.
    Point2 handle(int hit) { return handles().current.at(handles().storageIndex(hit)); }
    // The modifiers stay held from press to release, so the tool sees them at every stage of the
    // drag, and are let go before the next action.
    void dragWith(Point2 from, Point2 to, Qt::KeyboardModifiers mods)
    {
        KeyboardModifiers::hold(mods);
        dragAlong(from, to);
        KeyboardModifiers::release();
    }
    QString newestStep() const
    {
        UndoNode *n = GlobalUndoManager.newestUndo();
        return n ? n->name() : QString();
    }

    RectShape *rect = nullptr;
};

// The tolerance of 0.3 mm is just over one pixel at the fixture's zoom.
void expectPoint(Point2 got, Point2 want)
{
    EXPECT_NEAR(got.x, want.x, 0.3f);
    EXPECT_NEAR(got.y, want.y, 0.3f);
}

TEST_F(WarpToolsTest, WarpHandlesSitOnTheCornersAndHitWithin10Pixels)
{
    useTool(ToolId_Warp);
    ASSERT_STREQ(canvas->tool()->name(), "Warp");
    // The tool counts as busy as soon as it shows its handles, before any drag.
    EXPECT_FALSE(canvas->tool()->isIdle());
    expectPoint(handle(0), Point2(100, 100));
    expectPoint(handle(1), Point2(140, 100));
    expectPoint(handle(2), Point2(100, 140));
    expectPoint(handle(3), Point2(140, 140));
    // The reach is given in pixels, so the offsets are converted to millimetres: 9 pixels from the
    // corner hits and 11 misses, whatever the zoom.
    const float mm = canvas->viewState().viewMmPerPixel;
    EXPECT_EQ(handles().hitTest(Point2(140 - 9 * mm, 140)), 3);
    EXPECT_EQ(handles().hitTest(Point2(140 - 11 * mm, 140)), -1);
    // A press away from every handle changes nothing.
    dragAlong(Point2(120, 120), Point2(125, 125));
    EXPECT_EQ(handles().current, handles().initial);
    EXPECT_EQ(rect->boundingBox(), Rect2(100, 100, 40, 40));
}

TEST_F(WarpToolsTest, AnEmptySelectionPutsEveryHandleAtTheOriginAndTiesGoLow)
{
    select({});
    useTool(ToolId_Warp);
    for (int a = 0; a < 4; ++a)
        expectPoint(handle(a), Point2(0, 0));
    // All four handles lie on the same spot, so each is within reach; the lowest index wins.
    EXPECT_EQ(handles().hitTest(Point2(0.1f, 0.1f)), 0);
}

TEST_F(WarpToolsTest, SymmetryFollowsExactlyOneModifier)
{
    struct Case
    {
        Qt::KeyboardModifiers mods;
        Point2 topRight;   // hit 1
        // Corner 0 moves by (10, 5). Shift mirrors that left to right, so corner 1 moves by (-10,
        // 5) to (130, 105). Alt mirrors it bottom to top, so corner 2 moves by (10, -5) to (110,
        // 135). Two modifiers together give no symmetry.
        Point2 bottomLeft; // hit 2
    } cases[] = {
        {Qt::NoModifier, {140, 100}, {100, 140}},
        {Qt::ShiftModifier, {130, 105}, {100, 140}},
        {Qt::AltModifier, {140, 100}, {110, 135}},
        {Qt::ShiftModifier | Qt::ControlModifier, {140, 100}, {100, 140}},
        {Qt::ShiftModifier | Qt::AltModifier, {140, 100}, {100, 140}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.mods));
        select({rect});
        useTool(ToolId_Warp);
        dragWith(Point2(100, 100), Point2(110, 105), c.mods);
        expectPoint(handle(0), Point2(110, 105));
        expectPoint(handle(1), c.topRight);
        expectPoint(handle(2), c.bottomLeft);
        // Leaving the tool makes the step that undo then takes back. The next case needs the
        // original rectangle selected again, hence the assertion that stops the loop otherwise.
        canvas->setTool(ToolId_Selection);
        GlobalUndoManager.undo();
        ASSERT_EQ(selection.shapes, QVector<Shape *>({rect}));
    }
}

TEST_F(WarpToolsTest, SeveralDragsMakeOneStepWhenTheToolIsLeft)
{
    useTool(ToolId_Warp);
    dragAlong(Point2(140, 140), Point2(150, 150));
    dragAlong(Point2(100, 100), Point2(95, 100));
    EXPECT_EQ(undoCount(), 0);
    ASSERT_EQ(selection.shapes.size(), 1);
    // During the edit a new shape already stands in for the rectangle in the document and the
    // selection, though the history is still empty.
    Shape *result = selection.shapes.first();
    EXPECT_NE(result, rect);
    const Rect2 b = result->boundingBox();
    // The box shows both drags: 95 on the left comes from the second, 150 on the right and at the
    // top from the first.
    EXPECT_NEAR(b.x, 95, 0.3f);
    EXPECT_NEAR(b.right(), 150, 0.3f);
    EXPECT_NEAR(b.top(), 150, 0.3f);
    EXPECT_FALSE(doc.indexOfShape(rect));
    canvas->setTool(ToolId_Selection);
    EXPECT_EQ(undoCount(), 1);
    EXPECT_EQ(newestStep(), QStringLiteral("Warp shapes"));
    GlobalUndoManager.undo();
    EXPECT_TRUE(doc.indexOfShape(rect));
    EXPECT_EQ(selection.shapes, QVector<Shape *>({rect}));
    EXPECT_EQ(doc.shapeCount(), 1);
    GlobalUndoManager.redo();
    EXPECT_FALSE(doc.indexOfShape(rect));
    EXPECT_EQ(doc.shapeCount(), 1);
}

TEST_F(WarpToolsTest, NoChangeMakesNoStep)
{
    useTool(ToolId_Warp);
    // Presses and releases on a handle without moving it, so the tool is left with its handles
    // where they began.
    click(Point2(140, 140));
    canvas->setTool(ToolId_Selection);
    EXPECT_EQ(undoCount(), 0);
    EXPECT_TRUE(doc.indexOfShape(rect));
}

TEST_F(WarpToolsTest, ADoubleClickPutsAHandleAndItsPartnerBack)
{
    useTool(ToolId_Warp);
    dragWith(Point2(100, 100), Point2(110, 100), Qt::ShiftModifier);
    expectPoint(handle(1), Point2(130, 100));
    // Shift is held again so that the double click also puts back handle 1, the partner that the
    // drag had moved.
    KeyboardModifiers::hold(Qt::ShiftModifier);
    EXPECT_TRUE(canvas->tool()->mouseDoubleClick(Point2(110, 100)));
    KeyboardModifiers::release();
    EXPECT_EQ(handles().current, handles().initial);
    EXPECT_FALSE(canvas->tool()->mouseDoubleClick(Point2(120, 120)));
    canvas->setTool(ToolId_Selection);
    // A drag did take place, but with every handle back at its initial position there is nothing
    // to record.
    EXPECT_EQ(undoCount(), 0);
    EXPECT_EQ(selection.shapes, QVector<Shape *>({rect}));
}

TEST_F(WarpToolsTest, StatusTextsNameTheSymmetryKeys)
{
    useTool(ToolId_Warp);
    QString text;
    EXPECT_TRUE(canvas->tool()->statusText(text));
    EXPECT_EQ(text, QStringLiteral("Drag corners to warp.  Hold Shift or Alt for symmetry"));
    useTool(ToolId_Deform);
    EXPECT_TRUE(canvas->tool()->statusText(text));
    EXPECT_EQ(text, QStringLiteral("Drag points to deform.  Hold Shift or Alt for symmetry"));
}

TEST_F(WarpToolsTest, DeformPointsSitAtThirdsAndMakeOneStep)
{
    useTool(ToolId_Deform);
    ASSERT_STREQ(canvas->tool()->name(), "Deform");
    // A grid of 4 by 4 points, counted row by row from the bottom left. Index 5 is row 1, column
    // 1, a third of 40 from both edges.
    ASSERT_EQ(handles().current.size(), 16);
    expectPoint(handle(0), Point2(100, 100));
    expectPoint(handle(5), Point2(100 + 40.0f / 3, 100 + 40.0f / 3));
    expectPoint(handle(15), Point2(140, 140));
    // Hit index 7 is row 1, column 3; Shift mirrors it onto column 0 of the same row.
    dragWith(handle(7), handle(7) + Point2(6, 0), Qt::ShiftModifier);
    // Handle 7 went 6 mm to the right, so its mirror image, handle 4, goes 6 mm to the left: 100 -
    // 6 = 94. Its height stays the same.
    expectPoint(handle(4), Point2(94, 100 + 40.0f / 3));
    canvas->setTool(ToolId_Selection);
    EXPECT_EQ(undoCount(), 1);
    EXPECT_EQ(newestStep(), QStringLiteral("Deform shapes"));
    GlobalUndoManager.undo();
    EXPECT_TRUE(doc.indexOfShape(rect));
}

TEST_F(WarpToolsTest, TheOverlayShowsTheHandles)
{
    useTool(ToolId_Warp);
    const QImage img = grabCanvas();
    // Two pixels right and up from the corner is off the rectangle's own edges, so the blue there
    // comes from the handle. The middle of the rectangle serves as the counter-check.
    EXPECT_TRUE(blueish(pixel(img, Point2(100, 100), QPoint(2, -2))));
    EXPECT_FALSE(blueish(pixel(img, Point2(120, 120))));
}

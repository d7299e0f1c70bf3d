#include "ShapeToolsFixture.h"

#include "PathShape.h"
#include "SlotResizer.h"
#include "SlotResizerTool.h"

class SlotResizerToolTest : public ShapeToolTest
{
protected:
    void SetUp() override
    {
        ShapeToolTest::SetUp();
        useTool(ToolId_SlotResizer);
        // About 4 px per millimetre: a 2 px edge and an arrow 4 mm beside it stay apart.
        canvas->zoomToRect(Point2(60, 60), Point2(200, 240));
        // A notch: sides A-B and C-D, bottom B-C (primitive 1).
        notch = addPath({{100, 200}, {100, 100}, {140, 100}, {140, 200}}, false);
        select({notch});
    }

    SlotResizerTool *slotTool() { return dynamic_cast<SlotResizerTool *>(canvas->tool()); }

    void findSlot(int kind, bool reversed, float oldSize, float newSize, int mode)
    {
        resizer.oldSize = oldSize;
        resizer.newSize = newSize;
        resizer.mode = mode;
        SlotRecord r;
        r.shape = notch;
        r.index = 1;
        r.kind = quint8(kind);
        r.reversed = reversed ? 1 : 0;
        resizer.foundSlots = {r};
        slotTool()->setResizer(&resizer);
    }

    PathShape *notch = nullptr;
    SlotResizer resizer;
};

TEST_F(SlotResizerToolTest, TakesNoInputAndKeepsTheWindowBusy)
{
    ASSERT_TRUE(slotTool());
    EXPECT_STREQ(slotTool()->name(), "SlotResizer");
    EXPECT_FALSE(slotTool()->isIdle());
    click(Point2(120, 150));
    EXPECT_EQ(undoCount(), 0);
    // Esc leaves the tool to the dialog that chose it.
    key(QEvent::KeyPress, Qt::Key_Escape);
    EXPECT_EQ(canvas->toolId(), ToolId_SlotResizer);
    for (const QPen &pen : {slotTool()->fixedEdgePen(), slotTool()->movingEdgePen()}) {
        EXPECT_EQ(pen.widthF(), 2.0);
        EXPECT_EQ(pen.capStyle(), Qt::SquareCap);
        EXPECT_EQ(pen.joinStyle(), Qt::BevelJoin);
    }
}

TEST_F(SlotResizerToolTest, SidesMoveBlueAroundAFixedRedBottom)
{
    findSlot(0, false, 20, 4, SlotResizer::Mode_SlotWidth);
    const QImage img = grabCanvas();
    EXPECT_TRUE(blueish(pixel(img, Point2(100, 170))));
    EXPECT_TRUE(blueish(pixel(img, Point2(140, 170))));
    EXPECT_TRUE(reddish(pixel(img, Point2(110, 100))));
}

TEST_F(SlotResizerToolTest, DepthSlotsMoveTheirEndBetweenFixedSides)
{
    findSlot(1, false, 20, 4, SlotResizer::Mode_SlotDepth);
    const QImage img = grabCanvas();
    EXPECT_TRUE(reddish(pixel(img, Point2(100, 170))));
    EXPECT_TRUE(reddish(pixel(img, Point2(140, 170))));
    EXPECT_TRUE(blueish(pixel(img, Point2(110, 100))));
    // Shrinking by 16 mm: one arrow of 16 mm from the bottom's middle along its normal
    // (C.y - B.y, -(C.x - B.x)) = (0, -1), downwards in the world.
    EXPECT_TRUE(blueish(pixel(img, Point2(120, 92))));
    EXPECT_FALSE(blueish(pixel(img, Point2(120, 108))));
}

// The arrows on the sides of a width slot, sampled 4 mm either side of the left side (the
// arrow is half the size difference, 8 mm): shrinking points one way, growing the other,
// tab height mode turns both round; equal sizes draw no arrow.
TEST_F(SlotResizerToolTest, ArrowsFollowTheSizeChangeAndTheMode)
{
    struct Case
    {
        float oldSize, newSize;
        int mode;
        bool flip;
        int side;   // -1 arrow to the left of x = 100, 1 to the right, 0 none
    } cases[] = {
        {20, 4, SlotResizer::Mode_SlotWidth, false, -1},
        {4, 20, SlotResizer::Mode_SlotWidth, false, 1},
        {20, 4, SlotResizer::Mode_TabHeight, false, 1},
        {4, 20, SlotResizer::Mode_TabHeight, false, -1},
        {20, 4, SlotResizer::Mode_SlotWidth, true, 1},
        {10, 10, SlotResizer::Mode_SlotWidth, false, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.oldSize << " -> " << c.newSize << " mode "
                                        << c.mode << " flip " << c.flip);
        findSlot(0, c.flip, c.oldSize, c.newSize, c.mode);
        const QImage img = grabCanvas();
        EXPECT_EQ(blueish(pixel(img, Point2(96, 150))), c.side == -1);
        EXPECT_EQ(blueish(pixel(img, Point2(104, 150))), c.side == 1);
        // The side itself is drawn in every case.
        EXPECT_TRUE(blueish(pixel(img, Point2(100, 150))));
    }
}

TEST_F(SlotResizerToolTest, WithoutAResizerOnlyThePathStructureShows)
{
    const QImage img = grabCanvas();
    // Line segments in green, a piece start as a red circle on the first vertex.
    EXPECT_TRUE(greenish(pixel(img, Point2(100, 150))));
    EXPECT_TRUE(reddish(pixel(img, Point2(100, 200), QPoint(2, 0))));
    // Off the selection nothing is marked.
    select({});
    EXPECT_FALSE(greenish(pixel(grabCanvas(), Point2(100, 150))));
}

// A whole rectangle that is a slot: side selector 1 moves the sides 0-1 and 2-3 of its
// outline, the other two stay.
TEST_F(SlotResizerToolTest, ARectangleSlotMovesOnePairOfSides)
{
    RectShape *r = addRect(160, 100, 20, 40);
    select({notch, r});
    resizer.oldSize = 20;
    resizer.newSize = 20;
    SlotRecord rec;
    rec.shape = r;
    rec.isRectangle = 1;
    resizer.foundSlots = {rec};
    slotTool()->setResizer(&resizer);
    PathShape *outline = r->toPath();
    ASSERT_GE(outline->verts.size(), 4);
    const Transform2 w = r->worldTransform();
    Point2 v[4];
    for (int i = 0; i < 4; ++i)
        v[i] = w.map(outline->verts.at(i).pos);
    auto mid = [](Point2 a, Point2 b) { return Point2((a.x + b.x) / 2, (a.y + b.y) / 2); };
    for (int index : {1, 0}) {
        SCOPED_TRACE(index);
        resizer.foundSlots.first().index = index;
        const QImage img = grabCanvas();
        const int o = index == 1 ? 0 : 1;
        EXPECT_TRUE(blueish(pixel(img, mid(v[o], v[(o + 1) % 4]))));
        EXPECT_TRUE(reddish(pixel(img, mid(v[(o + 1) % 4], v[(o + 2) % 4]))));
        EXPECT_TRUE(blueish(pixel(img, mid(v[(o + 2) % 4], v[(o + 3) % 4]))));
        EXPECT_TRUE(reddish(pixel(img, mid(v[(o + 3) % 4], v[o]))));
    }
}

#include "ShapeToolsFixture.h"

#include "PathShape.h"
#include "StartPointsTool.h"

class StartPointsToolTest : public ShapeToolTest
{
protected:
    void SetUp() override
    {
        ShapeToolTest::SetUp();
        useTool(ToolId_StartPoints);
        // About 4 px per millimetre.
        canvas->zoomToRect(Point2(60, 60), Point2(200, 240));
        square = addPath({{100, 100}, {140, 100}, {140, 140}, {100, 140}}, true);
        select({square});
        doc.modified = false;
        square->setUser(Shape::changed, false);
    }

    void clickWith(Point2 w, Qt::KeyboardModifiers mods)
    {
        KeyboardModifiers::hold(mods);
        click(w);
        KeyboardModifiers::release();
    }

    PathShape *square = nullptr;
};

TEST_F(StartPointsToolTest, AClickOnAVertexSetsTheStartAndMarksTheProjectModified)
{
    ASSERT_STREQ(canvas->tool()->name(), "StartPoints");
    // 1 mm off the vertex is 4 px: within reach.
    click(Point2(141, 139));
    EXPECT_EQ(square->startV, 2);
    EXPECT_EQ(square->direction, 0);
    EXPECT_EQ(undoCount(), 0);
    EXPECT_TRUE(doc.modified);
    EXPECT_TRUE(square->testUser(Shape::changed));
}

TEST_F(StartPointsToolTest, ModifiersChooseReverseAndAutomaticStarts)
{
    clickWith(Point2(140, 100), Qt::ShiftModifier);
    EXPECT_EQ(square->startV, 1);
    EXPECT_EQ(square->direction, 1);
    clickWith(Point2(100, 140), Qt::ControlModifier);
    EXPECT_EQ(square->startV, -1);
}

TEST_F(StartPointsToolTest, AnOpenPathStartsOnlyAtItsEnds)
{
    PathShape *open = addPath({{100, 180}, {120, 200}, {140, 180}}, false);
    select({open});
    doc.modified = false;
    open->direction = 1;
    click(Point2(120, 200));
    EXPECT_EQ(open->startV, -1);
    EXPECT_EQ(open->direction, 1);
    EXPECT_FALSE(doc.modified);
    clickWith(Point2(140, 180), Qt::ShiftModifier);
    EXPECT_EQ(open->startV, 2);
    EXPECT_EQ(open->direction, 0);
}

TEST_F(StartPointsToolTest, AClickAwayFromVerticesSelects)
{
    RectShape *other = addRect(160, 100, 20, 20);
    // 5 mm from every vertex of the square: 20 px, out of reach; nothing there to select.
    click(Point2(120, 120));
    EXPECT_EQ(square->startV, -1);
    EXPECT_EQ(undoCount(), 0);
    EXPECT_EQ(selection.shapes, QVector<Shape *>({square}));
    // On the other rectangle's edge: it becomes the selection.
    click(Point2(160, 110));
    EXPECT_EQ(selection.shapes, QVector<Shape *>({other}));
    EXPECT_EQ(undoCount(), 1);
    GlobalUndoManager.undo();
    EXPECT_EQ(selection.shapes, QVector<Shape *>({square}));
    GlobalUndoManager.redo();
    EXPECT_EQ(selection.shapes, QVector<Shape *>({other}));
}

TEST_F(StartPointsToolTest, TheArrowShowsTheStartAndItsDirection)
{
    QImage img = grabCanvas();
    // Automatic: a grey arrow at vertex 0 towards vertex 1 (east on the screen).
    QRgb c = pixel(img, Point2(100, 100), QPoint(7, 0));
    EXPECT_FALSE(blueish(c));
    EXPECT_LT(std::abs(qRed(c) - qBlue(c)), 40);
    EXPECT_LT(qRed(c), 200);
    // East of the vertex and above it on the screen.
    const QPoint eastA(5, -1), eastB(9, 1), upA(-1, -9), upB(1, -5);
    square->startV = 0;
    img = grabCanvas();
    EXPECT_GT(blueShare(img, Point2(100, 100), eastA, eastB), 0.6);
    EXPECT_LT(blueShare(img, Point2(100, 100), upA, upB), 0.2);
    // Reversed: along the arriving side, towards vertex 3, up on the screen.
    square->direction = 1;
    img = grabCanvas();
    EXPECT_GT(blueShare(img, Point2(100, 100), upA, upB), 0.6);
    EXPECT_LT(blueShare(img, Point2(100, 100), eastA, eastB), 0.2);
    // The other vertices get a dark red square.
    EXPECT_TRUE(marked(pixel(img, Point2(140, 140))));
}

// A path of separate pieces shows where each piece starts and ends instead of an arrow.
TEST_F(StartPointsToolTest, SeparatePiecesShowTheirStartsAndEnds)
{
    auto *pieces = new PathShape();
    pieces->verts.edit() = {PathVertex(Point2(100, 180)), PathVertex(Point2(120, 180)),
                            PathVertex(Point2(130, 200)), PathVertex(Point2(150, 200))};
    pieces->prims.edit() = {line(0, 1), line(2, 3)};
    pieces->cutSetting = &layer.setting;
    pieces->invalidate();
    doc.addShape(pieces, false);
    select({pieces});
    ASSERT_TRUE(pieces->hasSeparateSubpaths());
    const QImage img = grabCanvas();
    // Inside the 8 px squares, off the outline.
    const QPoint inside(2, 2);
    EXPECT_TRUE(greenish(pixel(img, Point2(100, 180), inside)));
    EXPECT_TRUE(reddish(pixel(img, Point2(120, 180), inside)));
    EXPECT_TRUE(reddish(pixel(img, Point2(130, 200), inside)));
    EXPECT_TRUE(reddish(pixel(img, Point2(150, 200), inside)));
}

#include "ShapeToolsFixture.h"

#include "AddTabsTool.h"
#include "PathShape.h"
#include "UndoNode.h"

#include <QPainter>

#include <cmath>

class AddTabsToolTest : public ShapeToolTest
{
protected:
    void SetUp() override
    {
        ShapeToolTest::SetUp();
        useTool(ToolId_AddTabs);
        // About 4 px per millimetre.
        canvas->zoomToRect(Point2(60, 60), Point2(200, 240));
        square = addPath({{100, 100}, {140, 100}, {140, 140}, {100, 140}}, true);
        select({square});
    }

    AddTabsTool *tabTool() { return dynamic_cast<AddTabsTool *>(canvas->tool()); }
    QString newestStep() const
    {
        UndoNode *n = GlobalUndoManager.newestUndo();
        return n ? n->name() : QString();
    }
    void doubleClick(Point2 w)
    {
        click(w);
        mouse(QEvent::MouseButtonDblClick, at(w), Qt::LeftButton, Qt::LeftButton);
        release(w);
    }
    void clickWith(Point2 w, Qt::KeyboardModifiers mods)
    {
        KeyboardModifiers::hold(mods);
        click(w);
        KeyboardModifiers::release();
    }
    void expectTabs(Shape *s, const QVector<Point2> &expected)
    {
        const QVector<Point2> &tabs = s->tabs[0];
        ASSERT_EQ(tabs.size(), expected.size());
        for (int i = 0; i < tabs.size(); ++i) {
            EXPECT_NEAR(tabs[i].x, expected[i].x, 0.3f) << i;
            EXPECT_NEAR(tabs[i].y, expected[i].y, 0.3f) << i;
        }
    }

    PathShape *square = nullptr;
};

TEST_F(AddTabsToolTest, AClickOnTheOutlineAddsATab)
{
    ASSERT_STREQ(canvas->tool()->name(), "AddTabs");
    // Half a millimetre off the outline is 2 px: within the 5 px reach.
    click(Point2(120, 100.5f));
    expectTabs(square, {Point2(120, 100)});
    EXPECT_EQ(undoCount(), 1);
    EXPECT_EQ(newestStep(), QStringLiteral("Add tab"));
    GlobalUndoManager.undo();
    expectTabs(square, {});
    GlobalUndoManager.redo();
    expectTabs(square, {Point2(120, 100)});
}

TEST_F(AddTabsToolTest, ADragMovesATabAsOneStep)
{
    click(Point2(120, 100));
    ASSERT_EQ(undoCount(), 1);
    press(Point2(120, 100));
    EXPECT_TRUE(tabTool()->moving());
    drag(Point2(125, 101));
    drag(Point2(130, 101));
    EXPECT_EQ(canvas->tool()->cursorEntry(), UITool::Cursor_MoveTab);
    release(Point2(130, 101));
    expectTabs(square, {Point2(130, 100)});
    EXPECT_EQ(undoCount(), 2);
    EXPECT_EQ(newestStep(), QStringLiteral("Move tab"));
    GlobalUndoManager.undo();
    expectTabs(square, {Point2(120, 100)});
    GlobalUndoManager.redo();
    expectTabs(square, {Point2(130, 100)});
}

TEST_F(AddTabsToolTest, ATabReleasedWhereItWasPickedMakesNoStep)
{
    click(Point2(120, 100));
    click(Point2(120, 100.5f));
    expectTabs(square, {Point2(120, 100)});
    EXPECT_EQ(undoCount(), 1);
    EXPECT_FALSE(tabTool()->moving());

    // Picked up and released at one pixel whose outline point lies this far from the tab: within
    // 1.1 x the 0.1 px tolerance the tab is put back unmoved, beyond it the release moves it.
    // Clicks land on whole pixels, so with the edge at y = 100 the release lies off the outline
    // and the tool falls back on the pressed outline point; with the edge moved onto the
    // pixel's own row the release itself lies on the outline and is searched from there.
    const Point2 pointer = canvas->screenToWorld(at(Point2(120, 100)));
    const float mmPerPixel = canvas->viewState().mmPerPixel();
    const struct
    {
        const char *name;
        float edgeY;
        bool onOutline;
    } edges[] = {{"release off the outline", 100.0f, false},
                 {"release on the outline", pointer.y, true}};
    const struct
    {
        const char *name;
        float pixels;
        bool moves;
    } rows[] = {{"on the tab", 0.0f, false}, {"0.105 px off", 0.105f, false}, {"0.13 px off", 0.13f, true}};
    for (const auto &e : edges) {
        SCOPED_TRACE(e.name);
        QVector<PathVertex> &v = square->verts.edit();
        v[0].pos.y = v[1].pos.y = e.edgeY;
        square->invalidate();
        const float gapPx = std::abs(pointer.y - e.edgeY) / mmPerPixel;
        if (e.onOutline) {
            ASSERT_LT(gapPx, 0.01f);
        } else {
            ASSERT_GT(gapPx, 0.2f);   // the fixture's zoom must keep this pixel off the edge
        }
        for (const auto &r : rows) {
            SCOPED_TRACE(r.name);
            const Point2 tab(pointer.x - r.pixels * mmPerPixel, e.edgeY);
            square->tabs[0] = {tab};
            const int steps = undoCount();
            click(Point2(120, 100));
            EXPECT_FALSE(tabTool()->moving());
            EXPECT_EQ(undoCount(), steps + (r.moves ? 1 : 0));
            ASSERT_EQ(square->tabs[0].size(), 1);
            EXPECT_NEAR(square->tabs[0][0].x, r.moves ? pointer.x : tab.x, 1e-4f);
            EXPECT_NEAR(square->tabs[0][0].y, e.edgeY, 1e-4f);
            if (r.moves) {
                EXPECT_EQ(newestStep(), QStringLiteral("Move tab"));
            }
        }
    }
}

TEST_F(AddTabsToolTest, ShiftClickDoubleClickAndCtrlClickRemoveTabs)
{
    click(Point2(120, 100));
    click(Point2(140, 120));
    clickWith(Point2(120, 100), Qt::ShiftModifier);
    expectTabs(square, {Point2(140, 120)});
    EXPECT_EQ(newestStep(), QStringLiteral("Remove tab"));

    // On a bare stretch the press adds a tab and the double click takes it away again.
    doubleClick(Point2(100, 120));
    expectTabs(square, {Point2(140, 120)});
    EXPECT_EQ(newestStep(), QStringLiteral("Remove tab"));

    click(Point2(120, 140));
    clickWith(Point2(130, 140), Qt::ControlModifier);
    expectTabs(square, {});
    EXPECT_EQ(newestStep(), QStringLiteral("Remove all tabs"));
    GlobalUndoManager.undo();
    expectTabs(square, {Point2(140, 120), Point2(120, 140)});
}

TEST_F(AddTabsToolTest, AShapeWithoutALineSubLayerTakesNoTabs)
{
    TestLayer scan(1, 1);
    PathShape *filled = addPath({{160, 100}, {190, 100}, {190, 130}, {160, 130}}, true, &scan);
    select({square, filled});
    move(at(Point2(175, 100)));
    EXPECT_EQ(canvas->tool()->cursorEntry(), UITool::Cursor_Invalid);
    move(at(Point2(120, 100)));
    EXPECT_EQ(canvas->tool()->cursorEntry(), UITool::Cursor_InsertTab);
    // The click selects it like any click away from a tab outline.
    click(Point2(175, 100));
    EXPECT_TRUE(filled->tabs[0].isEmpty());
    EXPECT_NE(newestStep(), QStringLiteral("Add tab"));
}

// A tab in the hand when the tool is left is not lost.
TEST_F(AddTabsToolTest, LeavingTheToolPutsAPickedTabBack)
{
    click(Point2(120, 100));
    press(Point2(120, 100));
    drag(Point2(130, 101));
    ASSERT_TRUE(square->tabs[0].isEmpty());
    canvas->setTool(ToolId_Selection);
    expectTabs(square, {Point2(120, 100)});
    EXPECT_EQ(undoCount(), 1);
}

TEST_F(AddTabsToolTest, ClicksAwayFromOutlinesSelect)
{
    RectShape *other = addRect(160, 160, 20, 20);
    // Empty canvas: the selection stays.
    click(Point2(80, 200));
    EXPECT_EQ(selection.shapes, QVector<Shape *>({square}));
    EXPECT_EQ(undoCount(), 0);
    // A band round the other rectangle selects it.
    dragAlong(Point2(150, 150), Point2(190, 190));
    EXPECT_EQ(selection.shapes, QVector<Shape *>({other}));
    EXPECT_EQ(undoCount(), 1);
}

TEST_F(AddTabsToolTest, TabMarkersAreRedWhenPlacedByHand)
{
    click(Point2(120, 100));
    const QPoint inside(0, -3);   // within the 10 px circle, off the outline
    EXPECT_TRUE(reddish(pixel(grabCanvas(), Point2(120, 100), inside)));
    // The canvas paints them for every tool.
    useTool(ToolId_Selection);
    select({});
    EXPECT_TRUE(reddish(pixel(grabCanvas(), Point2(120, 100), inside)));
    // Automatic tabs show green; a shape without a layer keeps the list it has.
    auto loose = std::make_unique<PathShape>();
    loose->verts.edit() = {PathVertex(Point2(0, 0)), PathVertex(Point2(40, 0))};
    loose->prims.edit() = {line(0, 1)};
    loose->invalidate();
    loose->tabs[0] = {Point2(20, 0)};
    loose->setUser(Shape::manualTabs, false);
    QImage img(100, 100, QImage::Format_ARGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    PaintShapeTabs(&p, QTransform::fromTranslate(30, 50), Rect2(-100, -100, 300, 300),
                   loose.get());
    p.end();
    ASSERT_EQ(loose->tabPositions(false, false).size(), 1);
    EXPECT_TRUE(greenish(img.pixel(52, 52)));
    loose->setUser(Shape::manualTabs, true);
    img.fill(Qt::white);
    p.begin(&img);
    PaintShapeTabs(&p, QTransform::fromTranslate(30, 50), Rect2(-100, -100, 300, 300),
                   loose.get());
    p.end();
    EXPECT_TRUE(reddish(img.pixel(52, 52)));
}

/*
 * Runs two canvas tools on simulated mouse and key input and judges them by rendered pixels, the
 * calls recorded by the host, the document and the undo stack. Both fixtures select their tool in
 * SetUp and then empty the host's record, so that a later host.take() returns only what the test
 * itself caused. The scissor tests hover first, to let the tool choose a shape and a piece, and
 * then click at the same point to cut. Shapes are put in the document without an undo step, so the
 * undo counts measure the tool alone.
 */
#include "SelectionToolFixture.h"

#include "EllipseShape.h"
#include "GroupShape.h"
#include "PathShape.h"
#include "ScissorTool.h"
#include "ToolFactory.h"

#include <QImage>

namespace {

// The margin of 40 over both other channels rejects white, grey and black but accepts red blended
// with a light background: (255, 200, 200) passes because 255 > 240, while (255, 255, 255) fails.
bool reddish(QRgb c)
{
    return qRed(c) > qGreen(c) + 40 && qRed(c) > qBlue(c) + 40;
}

// Green and blue must each exceed red by more than 20, so pure blue fails on its green channel.
// The two are not compared with each other.
bool teal(QRgb c)
{
    return qGreen(c) > qRed(c) + 20 && qBlue(c) > qRed(c) + 20;
}

} // namespace

class NodeHighlightTest : public SelectionToolTest
{
protected:
    void SetUp() override
    {
        SelectionToolTest::SetUp();
        canvas->setTool(ToolId_NodeHighlight);
        host.take();
    }

    // Renders the canvas anew on each call, so the result reflects the selection at that moment.
    // The offset is added after the conversion to widget coordinates and is therefore in pixels,
    // whatever the zoom.
    QRgb pixelAt(Point2 w, QPoint offset = QPoint())
    {
        return canvas->grab().toImage().pixel(at(w) + offset);
    }
};

TEST_F(NodeHighlightTest, ARectangleAndAnEllipseShowTheirOutlineVertices)
{
    RectShape *r = addRect(100, 100, 40, 40);
    auto *e = new EllipseShape(20, 20);
    e->translate(Point2(300, 200));
    e->cutSetting = &layer.setting;
    doc.addShape(e, false);
    EXPECT_STREQ(canvas->tool()->name(), "NodeHighlight");
    // Just inside the lower left corner, off the outline itself.
    EXPECT_FALSE(reddish(pixelAt(Point2(100, 100), QPoint(1, -1))));
    // The same pixel was not red a moment ago, so red from here on comes from what selecting draws
    // and not from the outline.
    select({r, e});
    EXPECT_TRUE(reddish(pixelAt(Point2(100, 100), QPoint(1, -1))));
    // The ellipse's rightmost vertex is smooth: a teal dot.
    EXPECT_TRUE(teal(pixelAt(Point2(320, 200), QPoint(-1, -1))));
}

TEST_F(NodeHighlightTest, EveryKeyIsKept)
{
    RectShape *r = addRect(100, 100, 40, 40);
    select({r});
    for (int k : {int(Qt::Key_Escape), int(Qt::Key_Delete), int(Qt::Key_Space),
                  int(Qt::Key_Left), int(Qt::Key_Up)}) {
        SCOPED_TRACE(k);
        // A true result means the tool consumed the press. The checks after the loop show that it
        // did nothing with it either: Escape kept the tool, Delete kept the rectangle and the
        // arrows did not move it.
        EXPECT_TRUE(key(QEvent::KeyPress, k));
        key(QEvent::KeyRelease, k);
    }
    EXPECT_TRUE(host.take().isEmpty());
    EXPECT_EQ(canvas->toolId(), ToolId_NodeHighlight);
    expectBox(r, Rect2(100, 100, 40, 40), 0);
    EXPECT_EQ(undoCount(), 0);
}

class ScissorTest : public SelectionToolTest
{
protected:
    void SetUp() override
    {
        SelectionToolTest::SetUp();
        canvas->setTool(ToolId_Scissor);
        host.take();
    }

    // Gives null while any other tool is current, so callers rely on the scissor tool having been
    // set.
    ScissorTool *scissor() const { return dynamic_cast<ScissorTool *>(canvas->tool()); }

    PathShape *addPath(std::initializer_list<Point2> points, TestLayer *on = nullptr)
    {
        PathShape *p = newPath(points, false);
        // The path keeps a pointer to the layer's setting, not a copy, so the layer must outlive
        // the path's use.
        p->cutSetting = &(on ? *on : layer).setting;
        doc.addShape(p, false);
        return p;
    }

    void hover(Point2 w) { move(at(w)); }

    // A bar from (100, 100) to (200, 100) crossed at x = 130 and x = 170.
    PathShape *addCrossedBar()
    {
        PathShape *bar = addPath({{100, 100}, {200, 100}});
        addPath({{130, 80}, {130, 120}});
        addPath({{170, 80}, {170, 120}});
        return bar;
    }

    bool redAt(Point2 w)
    {
        const QImage shot = canvas->grab().toImage();
        // Looks one pixel above the point, not at the point itself.
        return reddish(shot.pixel(at(w) + QPoint(0, -1)));
    }
};

TEST_F(ScissorTest, HoverShowsThePieceBetweenTheCrossingsAndAClickCutsIt)
{
    PathShape *bar = addCrossedBar();
    // The crossings divide the bar into 100 to 130, 130 to 170 and 170 to 200. The probes at 115,
    // 150 and 185 are the middles of these pieces, well away from the crossings.
    hover(Point2(150, 100));
    EXPECT_EQ(scissor()->indicatedShape(), bar);
    EXPECT_TRUE(scissor()->cutValid());
    EXPECT_TRUE(redAt(Point2(150, 100)));
    EXPECT_FALSE(redAt(Point2(115, 100)));
    EXPECT_FALSE(redAt(Point2(185, 100)));

    click(Point2(150, 100));
    ASSERT_EQ(undoCount(), 1);
    EXPECT_EQ(GlobalUndoManager.undoText(), QStringLiteral("Trim Path"));
    QVector<Shape *> near;
    EXPECT_FALSE(doc.shapesNear(Point2(150, 100), 0.5f, near, false, true));
    EXPECT_TRUE(doc.shapesNear(Point2(115, 100), 0.5f, near, false, true));
    EXPECT_TRUE(doc.shapesNear(Point2(185, 100), 0.5f, near, false, true));
    // The middle piece has to come back on undo and vanish again on redo, all from the single step
    // counted above.
    GlobalUndoManager.undo();
    EXPECT_TRUE(doc.shapesNear(Point2(150, 100), 0.5f, near, false, true));
    GlobalUndoManager.redo();
    // The list is reused between queries; emptying it keeps earlier finds out of this expected
    // miss.
    near.clear();
    EXPECT_FALSE(doc.shapesNear(Point2(150, 100), 0.5f, near, false, true));
}

TEST_F(ScissorTest, AnUncrossedShapeShowsWholeAndGoesInOneStep)
{
    PathShape *lone = addPath({{100, 200}, {200, 200}});
    hover(Point2(150, 200));
    EXPECT_EQ(scissor()->indicatedShape(), lone);
    // With no crossing there is no piece to bound, so cutValid() is false, yet the shape is still
    // indicated. The click then removes it whole instead of doing nothing.
    EXPECT_FALSE(scissor()->cutValid());
    EXPECT_TRUE(redAt(Point2(110, 200)));
    EXPECT_TRUE(redAt(Point2(190, 200)));
    click(Point2(150, 200));
    EXPECT_EQ(doc.shapes.count, 0);
    EXPECT_EQ(undoCount(), 1);
    GlobalUndoManager.undo();
    EXPECT_EQ(doc.shapes.count, 1);
}

TEST_F(ScissorTest, GroupedShapesAreNotCut)
{
    // Built with newPath() because addPath() would put the path itself in the document, and here
    // only the group may be added.
    PathShape *inner = newPath({{100, 200}, {200, 200}}, false);
    inner->cutSetting = &layer.setting;
    doc.addShape(groupOf({inner}), false);
    hover(Point2(150, 200));
    EXPECT_EQ(scissor()->indicatedShape(), nullptr);
    EXPECT_EQ(host.take(), QStringList({QStringLiteral(
                                   "hint Indicated shape is grouped - Ungroup first to trim 1")}));
    click(Point2(150, 200));
    EXPECT_EQ(undoCount(), 0);
    // Only top-level shapes are counted: the group is the one, and its member does not add to it.
    EXPECT_EQ(doc.shapes.count, 1);
}

TEST_F(ScissorTest, FarAwayClearsHiddenNeverLockedYes)
{
    PathShape *bar = addCrossedBar();
    hover(Point2(150, 100));
    ASSERT_EQ(scissor()->indicatedShape(), bar);
    // Drops whatever the first hover reported, so that the clearing message is the only entry
    // checked below.
    host.take();
    // 3 px is 2.3 mm: 3 mm off clears the indication and the message.
    hover(Point2(150, 103));
    EXPECT_EQ(scissor()->indicatedShape(), nullptr);
    EXPECT_EQ(host.take(), QStringList({QStringLiteral("clearHint")}));

    TestLayer hidden(4);
    hidden.setting.hide = true;
    PathShape *ghost = addPath({{100, 300}, {200, 300}}, &hidden);
    hover(Point2(150, 300));
    EXPECT_EQ(scissor()->indicatedShape(), nullptr);
    // The ghost points into a layer that is local to this test, so it must leave the document
    // before that layer is destroyed. Removing it does not free it, hence the delete.
    doc.removeShape(ghost, false);
    delete ghost;

    bar->setUser(Shape::locked, true);
    hover(Point2(150, 100));
    // A lock does not keep a shape from being indicated, whereas a hidden layer does.
    EXPECT_EQ(scissor()->indicatedShape(), bar);
}

TEST_F(ScissorTest, CtrlCutsWithoutRejoining)
{
    // A bar with a stem ending on it at x = 150: cutting the bar's right part leaves its left
    // part ending where the stem ends, and without Ctrl the two become one path.
    addPath({{100, 100}, {200, 100}});
    addPath({{150, 50}, {150, 100}});
    hover(Point2(175, 100));
    ASSERT_TRUE(scissor()->cutValid());
    KeyboardModifiers::hold(Qt::ControlModifier);
    click(Point2(175, 100));
    // The held modifier is shared state. Left in place, it would make the second click below cut
    // without rejoining too, and the final count would stay at 2.
    KeyboardModifiers::release();
    EXPECT_EQ(doc.shapes.count, 2);
    GlobalUndoManager.undo();
    // The same number as after the cut, but of different shapes: then the bar's left part and the
    // stem, now the whole bar and the stem.
    EXPECT_EQ(doc.shapes.count, 2);
    hover(Point2(175, 100));
    click(Point2(175, 100));
    EXPECT_EQ(doc.shapes.count, 1);
    EXPECT_EQ(GlobalUndoManager.undoText(), QStringLiteral("Trim Path"));
}

// The line tool: points placed by clicks and drags, closing, finishing with simplification,
// extending an open path from one of its ends and joining onto another, as a user draws.
#include "CanvasFixture.h"
#include "KeyboardModifiers.h"
#include "LayerLists.h"
#include "LineTool.h"
#include "Palette.h"
#include "PathShape.h"
#include "RectShape.h"
#include "ToolFactory.h"
#include "UndoChangeSelection.h"

#include <QKeyEvent>

#include <cmath>

namespace {

// Puts the line tool on the canvas before each test and looks at the outcome from two sides: the
// tool's own state through tool(), and the paths that reached the document through paths(). Points
// are world coordinates in millimetres.
class LineToolTest : public CanvasTest
{
protected:
    void SetUp() override
    {
        // The base set-up comes first because it provides the canvas used below. The layer lists
        // must stand before a test adds paths, since addOpenPath takes its cut setting from a
        // layer.
        CanvasTest::SetUp();
        buildLayerLists();
        canvas->setTool(ToolId_Line);
        // A fatal failure in SetUp makes the framework skip the test body, so the tests can use
        // tool() without checking it for null first.
        ASSERT_NE(tool(), nullptr);
    }
    void TearDown() override
    {
        // The held modifiers live outside the fixture, so a test that ends with Shift down, as the
        // constraint test does, would pass it on to the next one. The layer lists go last because
        // shapes still point at their cut settings until the base has torn down.
        KeyboardModifiers::release();
        CanvasTest::TearDown();
        freeLayerLists();
    }
    // Asks the canvas on each call, so it follows a change of tool and gives null once the current
    // tool is not a LineTool, for example after a switch to the rectangle tool.
    LineTool *tool() const { return dynamic_cast<LineTool *>(canvas->tool()); }
    void hover(Point2 world) { move(screenOf(world)); }
    void key(Qt::Key k) { QTest::keyClick(canvas.get(), k); }

    // Collects the paths in document order, which is why a test can tell an earlier path from a
    // later one by first() and last(). The pointers are borrowed and go stale when an undo or a
    // removal takes a shape away.
    QVector<PathShape *> paths() const
    {
        QVector<PathShape *> out;
        for (Shape *s = doc.firstShape(); s; s = s->nextShape()) {
            if (s->type() == Shape::Kind_Path)
                out.append(static_cast<PathShape *>(s));
        }
        return out;
    }
    // Vertex positions in order, "x,y" each.
    static QString positions(const PathShape *p)
    {
        // The default number format keeps six significant digits, so 100.0004 prints as "100" and
        // small float errors do not upset the string comparisons.
        QStringList out;
        for (const PathVertex &v : p->verts)
            out << QStringLiteral("%1,%2").arg(v.pos.x).arg(v.pos.y);
        return out.join(QLatin1Char(' '));
    }
    static QString kinds(const PathShape *p)
    {
        QString out;
        for (const PathPrim &x : p->prims)
            out += x.kind == PathPrim::Cubic ? QLatin1Char('C') : QLatin1Char('L');
        return out;
    }
    // Puts a finished two-point path into the document without leaving an undo step, so a test can
    // count the steps of the tool alone. The document holds the shape afterwards.
    PathShape *addOpenPath(Point2 a, Point2 b)
    {
        auto *p = new PathShape;
        p->addLine(a, b);
        p->cutSetting = layerCutSetting(0, false);
        doc.addShape(p, true);
        return p;
    }
    static void expectPoint(Point2 got, Point2 want)
    {
        EXPECT_NEAR(got.x, want.x, 1e-3);
        EXPECT_NEAR(got.y, want.y, 1e-3);
    }
};

TEST_F(LineToolTest, FourCornersAndTheFirstAgainMakeOneClosedPathOfFourLines)
{
    for (Point2 p : {Point2(100, 100), Point2(150, 100), Point2(150, 140), Point2(100, 140)}) {
        click(p);
        // Moving off after each click lets the rubber-band segment follow the pointer between
        // clicks, so the test also shows that these passing positions leave no vertex behind.
        hover(p + Point2(5, 5));
    }
    hover(Point2(100, 100));
    // Hovering over the first point already marks the line as closing; the click that follows
    // confirms it, ends the line and brings the state back to 0.
    EXPECT_TRUE(tool()->closed);
    click(Point2(100, 100));
    EXPECT_EQ(tool()->state, 0);

    ASSERT_EQ(paths().size(), 1);
    PathShape *path = paths().first();
    EXPECT_TRUE(path->isClosed());
    EXPECT_EQ(kinds(path), QStringLiteral("LLLL"));
    // Five clicks leave four vertices. The closing click adds no copy of (100, 100); the fourth
    // line runs from the last vertex back to the first.
    EXPECT_EQ(positions(path), QStringLiteral("100,100 150,100 150,140 100,140"));
    for (const PathVertex &v : path->verts) {
        EXPECT_EQ(v.smooth, 0);
        // A finished straight vertex holds (1, 0) in both handles. While the line is being drawn a
        // corner's handles lie on the vertex itself, so finishing has to reset them.
        expectPoint(v.cp1, Point2(1, 0));
        expectPoint(v.cp2, Point2(1, 0));
    }
    // The line goes back step by step, the first segment last.
    int undos = 0;
    // Stops as soon as the path has left the document, so the count covers the steps of this line
    // and nothing older.
    while (GlobalUndoManager.canUndo() && !paths().isEmpty()) {
        GlobalUndoManager.undo();
        ++undos;
    }
    EXPECT_TRUE(paths().isEmpty());
    EXPECT_EQ(undos, 4);
    while (GlobalUndoManager.canRedo())
        GlobalUndoManager.redo();
    ASSERT_EQ(paths().size(), 1);
    EXPECT_EQ(kinds(paths().first()), QStringLiteral("LLLL"));
    EXPECT_TRUE(paths().first()->isClosed());
}

TEST_F(LineToolTest, EscapeWithOnePointRemovesTheLineWithMoreKeepsItSimplified)
{
    click(Point2(100, 100));
    hover(Point2(150, 120));
    // A single click is enough to put a path into the document, so Escape has to take it out again
    // and not just reset the tool.
    ASSERT_EQ(paths().size(), 1);
    key(Qt::Key_Escape);
    EXPECT_TRUE(paths().isEmpty());
    EXPECT_EQ(tool()->state, 0);

    click(Point2(100, 100));
    click(Point2(150, 100));
    hover(Point2(150, 150));
    // The right button finishes too; the rubber-band segment goes.
    QTest::mousePress(canvas.get(), Qt::RightButton, {}, screenOf(Point2(150, 150)));
    ASSERT_EQ(paths().size(), 1);
    // The press at (150, 150) finishes the line without placing a point there: the two clicked
    // vertices stay and one line joins them.
    EXPECT_EQ(positions(paths().first()), QStringLiteral("100,100 150,100"));
    EXPECT_EQ(kinds(paths().first()), QStringLiteral("L"));
    EXPECT_FALSE(paths().first()->isClosed());
    // With nothing drawn Escape is the canvas's: back to the selection tool.
    key(Qt::Key_Escape);
    EXPECT_EQ(canvas->toolId(), ToolId_Selection);
}

TEST_F(LineToolTest, ADragMakesASmoothPointWithMirroredHandlesAClickACorner)
{
    press(Point2(100, 100));
    // isIdle is about the mouse button, not the line: it is false between press and release and
    // true again between clicks, although the line is still unfinished.
    EXPECT_FALSE(tool()->isIdle());
    dragTo(Point2(110, 100));
    dragTo(Point2(120, 100));
    release(Point2(120, 100));
    EXPECT_TRUE(tool()->isIdle());
    PathShape *path = tool()->path;
    ASSERT_NE(path, nullptr);
    const PathVertex &dragged = path->verts.at(0);
    EXPECT_EQ(dragged.smooth, 1);
    // The handle follows the unsnapped pointer, within a pixel of where it was let go.
    EXPECT_NEAR(dragged.cp1.x, 120, 0.5);
    EXPECT_NEAR(dragged.cp1.y, 100, 0.5);
    // The handles mirror each other about the vertex: with cp1 at (120, 100), cp2 lies at (80,
    // 100) and their midpoint is (100, 100).
    expectPoint((dragged.cp1 + dragged.cp2) * 0.5f, dragged.pos);

    click(Point2(160, 100));
    const PathVertex &corner = path->verts.at(1);
    EXPECT_EQ(corner.smooth, 0);
    expectPoint(corner.cp1, corner.pos);
    expectPoint(corner.cp2, corner.pos);
    EXPECT_EQ(tool()->placed, 2);

    // In smooth mode a click gives a smooth point.
    key(Qt::Key_S);
    EXPECT_TRUE(tool()->smoothMode);
    click(Point2(160, 140));
    EXPECT_EQ(path->verts.at(2).smooth, 1);
    // S is a toggle, so the second press switches smooth mode off again. The cases below need
    // that, as they expect a plain click to give a corner.
    key(Qt::Key_S);
    key(Qt::Key_Escape);

    // A press that moves 12 pixels or more is a drag; under 12 it stays a click. Off the axes,
    // so that the rounding of a pixel's world point cannot land on the boundary itself.
    prefs.setGridSnapEnabled(false);
    // With both snaps off the points come straight from the pixels. The two moves measure √(121 +
    // 16) = 11.70 and √(144 + 1) = 12.04 pixels, one on either side of the limit.
    prefs.setObjSnapEnabled(false);
    const struct
    {
        const char *name;
        QPoint by;
        bool drag;
    } moves[] = {
        {"11.7 px (11, 4)", {11, 4}, false},
        {"12.04 px (12, 1)", {12, 1}, true},
    };
    for (const auto &m : moves) {
        SCOPED_TRACE(m.name);
        const QPoint from = screenOf(Point2(300, 200));
        QTest::mousePress(canvas.get(), Qt::LeftButton, {}, from);
        move(from + m.by, Qt::LeftButton);
        EXPECT_EQ(tool()->dragging, m.drag);
        QTest::mouseRelease(canvas.get(), Qt::LeftButton, {}, from + m.by);
        ASSERT_NE(tool()->path, nullptr);
        // Vertex 0 is the point just made because Escape removes the one-point line at the end of
        // each pass, so the next press starts a new path.
        EXPECT_EQ(tool()->path->verts.at(0).smooth, m.drag ? 1 : 0);
        key(Qt::Key_Escape);
    }
}

TEST_F(LineToolTest, ASmoothClickGetsHandlesAlongItsNeighbours)
{
    key(Qt::Key_S);
    click(Point2(100, 100));
    click(Point2(150, 100));
    // The middle vertex needs a neighbour on both sides for its direction, so its handles can be
    // checked once the third point is placed. Here k is about 12.37, which puts cp1 at (162.37,
    // 112.37) and cp2 at (137.63, 87.63).
    click(Point2(150, 150));
    PathShape *path = tool()->path;
    ASSERT_NE(path, nullptr);
    // in = (50, 0), out = (0, 50): the direction (1, 1) / √2, 0.35 of each distance.
    const float k = 50.0f * 0.35f / std::sqrt(2.0f);
    const PathVertex &v = path->verts.at(1);
    EXPECT_EQ(v.smooth, 1);
    expectPoint(v.cp1, Point2(150 + k, 100 + k));
    expectPoint(v.cp2, Point2(150 - k, 100 - k));
}

// Both points are offsets from the anchor; the test adds (100, 100) to them before it calls
// constrain and compares.
struct ShiftCase
{
    const char *name;
    Point2 pointer;
    Point2 want;
};

TEST_F(LineToolTest, ShiftKeepsTheStrictlySmallestScore)
{
    // The offset (10, 2) is 2 off the level and 8 off the diagonal, so y drops to 0. For (10, 8)
    // it is the other way round, and y rises to 10 while x is kept. A zero offset has no direction
    // and must come back unchanged.
    const ShiftCase cases[] = {
        {"level", Point2(10, 2), Point2(10, 0)},
        {"upright", Point2(-2, -10), Point2(0, -10)},
        {"near diagonal", Point2(10, 8), Point2(10, 10)},
        {"exact diagonal", Point2(-7, 7), Point2(-7, 7)},
        {"on the anchor", Point2(0, 0), Point2(0, 0)},
    };
    for (const ShiftCase &c : cases) {
        SCOPED_TRACE(c.name);
        expectPoint(LineTool::constrain(Point2(100, 100) + c.pointer, Point2(100, 100)),
                    Point2(100, 100) + c.want);
    }
    click(Point2(100, 100));
    // Shift goes down after the first point is placed, so that point is the anchor. The pointer at
    // (150, 104) is then held level with it. TearDown lets the key go.
    KeyboardModifiers::hold(Qt::ShiftModifier);
    hover(Point2(150, 104));
    expectPoint(tool()->pointerPoint, Point2(150, 100));
}

TEST_F(LineToolTest, TheReadOutGivesOffsetLengthAndTheTurn)
{
    hover(Point2(100, 100));
    QString text;
    EXPECT_TRUE(tool()->statusText(text));
    // Before the first point there is nothing to measure from, so the text stops after the
    // position.
    EXPECT_EQ(text, QStringLiteral("x: 100.00,  y: 100.00"));
    click(Point2(100, 100));
    hover(Point2(130, 140));
    tool()->statusText(text);
    // The offset is taken from the last placed point: 130 − 100 = 30, 140 − 100 = 40, and √(900 +
    // 1600) = 50.
    EXPECT_EQ(text, QStringLiteral("x: 130.00,  y: 140.00  (dx: 30.00,  dy: 40.00,  len: 50.00)"));
    click(Point2(150, 100));
    // Straight back along the last segment, then straight on.
    hover(Point2(120, 100));
    tool()->statusText(text);
    // The comma and spaces are part of the check, because "180.0°" also ends in "0.0°" and would
    // pass without them.
    EXPECT_TRUE(text.endsWith(QStringLiteral(",  0.0") + QChar(0x00B0))) << text.toStdString();
    hover(Point2(180, 100));
    tool()->statusText(text);
    EXPECT_TRUE(text.endsWith(QStringLiteral("180.0") + QChar(0x00B0))) << text.toStdString();
    prefs.unitsValue = 2;
    tool()->statusText(text);
    // The pointer has not moved since the last reading, so the text is built anew from the same
    // millimetres: 180 / 25.4 = 7.087, 100 / 25.4 = 3.937 and 30 / 25.4 = 1.181.
    EXPECT_TRUE(text.startsWith(QStringLiteral("x: 7.087,  y: 3.937  (dx: 1.181,  dy: 0.000,  len: 1.181)")))
            << text.toStdString();
}

TEST_F(LineToolTest, StartingOnAnEndExtendsThePathInOneStepPerPoint)
{
    for (bool atFirst : {false, true}) {
        SCOPED_TRACE(atFirst ? "picked at its first vertex" : "picked at its last vertex");
        // The history is emptied before the shapes are deleted, so that no step is left referring
        // to a deleted path.
        GlobalUndoManager.clear();
        while (Shape *s = doc.firstShape()) {
            doc.removeShape(s, true);
            delete s;
        }
        PathShape *existing = addOpenPath(Point2(100, 100), Point2(150, 100));
        const Point2 end = atFirst ? Point2(100, 100) : Point2(150, 100);
        const Point2 next = end + Point2(0, 50);
        click(end);
        EXPECT_EQ(tool()->path, existing);
        hover(next);
        click(next);
        key(Qt::Key_Escape);
        ASSERT_EQ(paths().size(), 1);
        // New points go on at the end of the vertex list. Picking the path at its first vertex
        // therefore turns its order round: (100, 100) (150, 100) becomes (150, 100) (100, 100),
        // and then (100, 150) follows.
        EXPECT_EQ(positions(existing), atFirst ? QStringLiteral("150,100 100,100 100,150")
                                               : QStringLiteral("100,100 150,100 150,150"));
        EXPECT_EQ(GlobalUndoManager.undoList.count, 1);
        EXPECT_EQ(GlobalUndoManager.undoText(), QStringLiteral("Add line"));
        GlobalUndoManager.undo();
        // Undo restores the old vertex order as well as the old length, and it works on the same
        // path object, so existing stays valid throughout.
        EXPECT_EQ(positions(existing), QStringLiteral("100,100 150,100"));
        GlobalUndoManager.redo();
        EXPECT_EQ(existing->verts.size(), 3);
    }
}

TEST_F(LineToolTest, EndingOnAnotherPathsEndJoinsItAndOneUndoTakesBothBack)
{
    addOpenPath(Point2(200, 100), Point2(250, 100));
    click(Point2(100, 100));
    click(Point2(150, 100));
    hover(Point2(200, 100));
    click(Point2(200, 100));
    EXPECT_EQ(tool()->state, 0);
    ASSERT_EQ(paths().size(), 1);
    PathShape *joined = paths().first();
    // The three lines are the drawn one, the one from (150, 100) to the other path's end, and that
    // path's own.
    EXPECT_EQ(joined->prims.size(), 3);
    const Rect2 box = joined->boundingBox();
    EXPECT_NEAR(box.x, 100, 1e-3);
    EXPECT_NEAR(box.width, 150, 1e-3);

    GlobalUndoManager.undo();
    ASSERT_EQ(paths().size(), 2);
    QStringList all;
    for (PathShape *p : paths())
        all << positions(p);
    // The order of the two paths in the document after the undo is not part of the test, so the
    // strings are sorted before they are compared.
    all.sort();
    EXPECT_EQ(all, (QStringList{QStringLiteral("100,100 150,100"),
                                QStringLiteral("200,100 250,100")}));
}

TEST_F(LineToolTest, TheCKeyClosesThePath)
{
    click(Point2(100, 100));
    click(Point2(150, 100));
    click(Point2(150, 150));
    key(Qt::Key_C);
    EXPECT_EQ(tool()->state, 0);
    ASSERT_EQ(paths().size(), 1);
    EXPECT_TRUE(paths().first()->isClosed());
    // Three points give three lines: C adds the one from the third point back to the first and
    // ends the drawing.
    EXPECT_EQ(kinds(paths().first()), QStringLiteral("LLL"));
}

} // namespace

namespace {

// As a new user: a square drawn with the line tool, a rectangle dragged out, each undone.
TEST_F(LineToolTest, ANewUserDrawsASquareAndARectangleAndUndoesThem)
{
    for (Point2 p : {Point2(50, 50), Point2(90, 50), Point2(90, 90), Point2(50, 90), Point2(50, 50)})
        click(p);
    ASSERT_EQ(paths().size(), 1);
    EXPECT_TRUE(paths().first()->isClosed());
    EXPECT_EQ(kinds(paths().first()), QStringLiteral("LLLL"));

    canvas->setTool(ToolId_Rectangle);
    press(Point2(200, 100));
    dragTo(Point2(240, 120));
    release(Point2(240, 120));
    auto *rect = dynamic_cast<RectShape *>(doc.lastShape());
    ASSERT_NE(rect, nullptr);
    EXPECT_FLOAT_EQ(rect->halfWidth * 2, 40);
    EXPECT_FLOAT_EQ(rect->halfHeight * 2, 20);
    EXPECT_EQ(selection.shapes, QVector<Shape *>{rect});

    GlobalUndoManager.undo();
    // Undoing the rectangle leaves the square, so the count is 1; the remaining undos then take
    // the square apart until the document is empty.
    EXPECT_EQ(doc.shapeCount(), 1);
    while (GlobalUndoManager.canUndo())
        GlobalUndoManager.undo();
    EXPECT_EQ(doc.shapeCount(), 0);
}

} // namespace

namespace {

// The node markers of the line being drawn, and H hiding them for every line tool.
TEST_F(LineToolTest, HTogglesTheNodeMarkers)
{
    // Without antialiasing a pixel is either covered by the marker or not, so the final grab can
    // be compared with the first for equality.
    prefs.antialiasing = false;
    click(Point2(100, 100));
    click(Point2(200, 100));
    hover(Point2(200, 200));
    // A marker square beside the first point, off the line itself.
    const QPoint beside = screenOf(Point2(100, 100)) + QPoint(2, -2);
    EXPECT_TRUE(LineTool::showNodes);
    const QRgb shown = canvas->grab().toImage().pixel(beside);
    key(Qt::Key_H);
    EXPECT_FALSE(LineTool::showNodes);
    const QRgb hidden = canvas->grab().toImage().pixel(beside);
    EXPECT_NE(shown, hidden);
    // The marker darkens what lies under it.
    EXPECT_LT(qGray(shown), qGray(hidden));
    // showNodes is static and outlives this tool and this test, so it has to be switched back on
    // for the tests that follow.
    key(Qt::Key_H);
    EXPECT_TRUE(LineTool::showNodes);
    EXPECT_EQ(canvas->grab().toImage().pixel(beside), shown);
}

} // namespace

namespace {

// Undo works between clicks: undoing the whole line, then any other step, frees the path the
// tool was drawing. The next pointer move starts afresh instead of drawing into freed memory.
TEST_F(LineToolTest, ALineUndoneBetweenClicksIsLetGo)
{
    click(Point2(100, 100));
    click(Point2(150, 100));
    hover(Point2(150, 150));
    ASSERT_TRUE(tool()->isIdle());
    GlobalUndoManager.undo();
    GlobalUndoManager.undo();
    EXPECT_TRUE(paths().isEmpty());
    auto *other = new RectShape(10, 10);
    doc.addShape(other, true);
    // Adding a step discards the steps that could be redone, and with them the undone path. From
    // here on the tool's pointer to it must not be followed.
    GlobalUndoManager.addUndo(new UndoChangeSelection(static_cast<Shape *>(other)));
    EXPECT_FALSE(GlobalUndoManager.canRedo());

    hover(Point2(160, 150));
    // The move makes the tool drop the line: the state is 0 and the path null, so the next clicks
    // start a new path at (200, 200).
    EXPECT_EQ(tool()->state, 0);
    EXPECT_EQ(tool()->path, nullptr);
    click(Point2(200, 200));
    click(Point2(250, 200));
    key(Qt::Key_Escape);
    ASSERT_EQ(paths().size(), 1);
    EXPECT_EQ(positions(paths().first()), QStringLiteral("200,200 250,200"));
}

} // namespace

namespace {

// Shift holds the press level, off the other path's end: the join fails and the line goes on
// from the placed point.
TEST_F(LineToolTest, AFailedJoinKeepsDrawing)
{
    addOpenPath(Point2(200, 110), Point2(250, 110));
    click(Point2(100, 100));
    click(Point2(150, 100));
    KeyboardModifiers::hold(Qt::ShiftModifier);
    // From (150, 100) the pointer is offset by (50, 10), which Shift holds to (50, 0). The point
    // lands on (200, 100), 10 mm away from the end it was aimed at.
    hover(Point2(200, 110));
    click(Point2(200, 110));
    KeyboardModifiers::release();
    // The click counts as an ordinary third point: the line stays open for more and no join target
    // is left over to catch a later click.
    EXPECT_EQ(tool()->state, 2);
    EXPECT_EQ(tool()->joinTarget, nullptr);
    EXPECT_EQ(tool()->placed, 3);
    click(Point2(200, 150));
    key(Qt::Key_Escape);
    ASSERT_EQ(paths().size(), 2);
    EXPECT_EQ(positions(paths().last()), QStringLiteral("100,100 150,100 200,100 200,150"));
    EXPECT_EQ(positions(paths().first()), QStringLiteral("200,110 250,110"));
}

} // namespace

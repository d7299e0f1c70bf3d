// Canvas tools driven through the real window: the selection tool's read-out and keys, the
// two-point rotate tool and the text tool, each from the pointer or keyboard to the shapes, the
// undo history and the status bar.
#include "CanvasToolWindowFixture.h"

#include "CanvasDrag.h"
#include "CutCheckBox.h"
#include "DisplayUnits.h"
#include "EditWindow.h"
#include "KeyboardModifiers.h"
#include "Prefs.h"
#include "TextShape.h"
#include "UITool.h"
#include "UndoNode.h"
#include "WorkArea.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <QWheelEvent>

#include <cmath>

namespace {

class CanvasToolsRoad : public CanvasToolWindowTest
{
};

} // namespace

// The selection's bounds and count show in the status bar's position read-out, and the rotation
// and letter keys over the canvas act on the selection through the window's commands.
TEST_F(CanvasToolsRoad, SelectionReadoutAndKeysActOnTheSelection)
{
    RectShape *wide = rectAt({40.0f, 30.0f}, 40.0f, 20.0f); // (20, 20) to (60, 40)
    child<QAction>("actionSelect")->trigger();
    click({20.0f, 30.0f}); // its left edge
    ASSERT_EQ(CurrentSelection->count(), 1);
    hover({100.0f, 100.0f});
    auto *readout = child<QLabel>("cursorLabel");
    EXPECT_TRUE(readout->text().endsWith(QStringLiteral("  Min (20.0x, 20.0y) to Max (60.0x, 40.0y)  1 objects")))
            << readout->text().toStdString();

    // Rotations about the selection's centre (40, 30): the bounds of a 40 x 20 box turned by a.
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        float w, h; // 40|cos a| + 20|sin a|, 40|sin a| + 20|cos a|
    } turns[] = {
            {Qt::Key_Period, Qt::NoModifier, 20.0f, 40.0f},                     // 90
            {Qt::Key_Comma, Qt::NoModifier, 40.0f, 20.0f},                      // back
            {Qt::Key_Greater, Qt::ShiftModifier, 42.426407f, 42.426407f},      // 45
            {Qt::Key_Less, Qt::ShiftModifier, 40.0f, 20.0f},                    // back
            {Qt::Key_Period, Qt::ControlModifier, 43.813986f, 29.671789f},     // 15
            {Qt::Key_Comma, Qt::ControlModifier, 40.0f, 20.0f},                 // back
            {Qt::Key_Greater, Qt::ControlModifier | Qt::ShiftModifier, 40.507f, 21.037f}, // 1.5
    };
    for (const auto &t : turns) {
        SCOPED_TRACE(QKeySequence(int(t.key) | int(t.mods)).toString().toStdString());
        const int steps = undoCount();
        QTest::keyClick(canvas, t.key, t.mods);
        EXPECT_EQ(undoCount(), steps + 1);
        expectBounds(wide, 40.0f - t.w / 2, 30.0f - t.h / 2, 40.0f + t.w / 2, 30.0f + t.h / 2, 0.01f);
    }
    child<QAction>("actionUndo")->trigger();
    expectBounds(wide, 20.0f, 20.0f, 60.0f, 40.0f, 0.01f);

    // Letter keys: B aligns the bottoms, P moves the selection to the middle of the bed.
    RectShape *small = rectAt({100.0f, 80.0f}, 10.0f, 10.0f); // (95, 75) to (105, 85)
    click({95.0f, 80.0f}, Qt::ShiftModifier);
    ASSERT_EQ(CurrentSelection->count(), 2);
    QTest::keyClick(canvas, Qt::Key_B);
    EXPECT_NEAR(wide->boundingBox().y, small->boundingBox().y, 0.01f);
    QTest::keyClick(canvas, Qt::Key_P);
    Rect2 both = wide->boundingBox();
    both.include(small->boundingBox());
    EXPECT_NEAR(both.x + both.width / 2, WorkArea::instance().width / 2, 0.01f);
    EXPECT_NEAR(both.y + both.height / 2, WorkArea::instance().height / 2, 0.01f);
    // With Alt held none of these keys is the tool's.
    const Rect2 before = wide->boundingBox();
    const int steps = undoCount();
    QTest::keyClick(canvas, Qt::Key_Period, Qt::AltModifier);
    EXPECT_EQ(undoCount(), steps);
    expectBounds(wide, before.x, before.y, before.x + before.width, before.y + before.height, 1e-4f);
}

// The two-point rotate tool turns the shapes selected when it was chosen about the clicked
// centre so that they follow the dragged point; with Shift they also scale by the distance
// ratio, and the drag is one undo entry either way.
TEST_F(CanvasToolsRoad, TwoPointRotateFollowsTheDraggedPointInOneStep)
{
    RectShape *box = rectAt({75.0f, 50.0f}, 10.0f, 10.0f); // right of the centre (50, 50)
    SetCurrentSelection({box});
    const struct {
        Qt::KeyboardModifiers held;
        Point2 to;         // the second point is pressed on (75, 50), 25 mm right of the centre
        Point2 centre;     // where the box's centre ends
        float side;        // and its size
    } rows[] = {
            {Qt::NoModifier, {50.0f, 75.0f}, {50.0f, 75.0f}, 10.0f},   // a quarter turn up
            {Qt::ShiftModifier, {50.0f, 100.0f}, {50.0f, 100.0f}, 20.0f}, // and twice as far
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(int(row.held));
        child<QAction>("actionTwo_Point_Rotate_Scale")->trigger();
        click({50.0f, 50.0f}); // the centre
        const UndoNode *before = GlobalUndoManager.newestUndo();
        KeyboardModifiers::hold(row.held);
        dragOnCanvas(canvas, {75.0f, 50.0f}, row.to);
        KeyboardModifiers::release();
        const float tol = 3.0f * pixel;
        expectBounds(box, row.centre.x - row.side / 2, row.centre.y - row.side / 2, row.centre.x + row.side / 2,
                     row.centre.y + row.side / 2, tol);
        child<QAction>("actionUndo")->trigger();
        EXPECT_EQ(GlobalUndoManager.newestUndo(), before) << "the drag was one entry";
        expectBounds(box, 70.0f, 45.0f, 80.0f, 55.0f, 1e-3f);
    }

    // The hints lead through the steps; Escape during the drag puts the box back and the
    // release then adds nothing.
    auto *message = child<QLabel>("messageLabel");
    child<QAction>("actionTwo_Point_Rotate_Scale")->trigger();
    EXPECT_EQ(message->text(), QStringLiteral("Select the first point - the center of rotation"));
    click({50.0f, 50.0f});
    EXPECT_EQ(message->text(), QStringLiteral("Click and drag the 2nd point, where you will rotate from"));
    const int steps = undoCount();
    QTest::mousePress(canvas, Qt::LeftButton, Qt::NoModifier, at({75.0f, 50.0f}));
    EXPECT_EQ(message->text(), QStringLiteral("Drag the 2nd point to rotate, hold [Shift] to also scale"));
    const QPoint up = at({50.0f, 75.0f});
    moveToPixel(up);
    expectBounds(box, 45.0f, 70.0f, 55.0f, 80.0f, 3.0f * pixel); // following live
    QTest::keyClick(canvas, Qt::Key_Escape);
    expectBounds(box, 70.0f, 45.0f, 80.0f, 55.0f, 1e-3f);
    QTest::mouseRelease(canvas, Qt::LeftButton, Qt::NoModifier, up);
    expectBounds(box, 70.0f, 45.0f, 80.0f, 55.0f, 1e-3f);
    EXPECT_EQ(undoCount(), steps);
    EXPECT_TRUE(message->text().isEmpty()) << message->text().toStdString();
}

// The text tool: a click on empty canvas and another without typing leave nothing; typing,
// Return and Ctrl+V make one "Create Text" entry; an existing text is edited at its caret, and
// emptying it deletes it as one entry.
TEST_F(CanvasToolsRoad, TextToolMakesEditsAndDeletesTextsAsSingleEntries)
{
    child<QAction>("actionEditText")->trigger();
    const int start = undoCount();
    click({10.0f, 10.0f});
    click({100.0f, 100.0f});
    child<QAction>("actionSelect")->trigger();
    EXPECT_EQ(CurrentDocument->shapeCount(), 0);
    EXPECT_EQ(undoCount(), start);

    child<QAction>("actionEditText")->trigger();
    click({20.0f, 60.0f});
    QTest::keyClicks(canvas, QStringLiteral("Ab"));
    QTest::keyClick(canvas, Qt::Key_Return);
    QApplication::clipboard()->setText(QStringLiteral("xy"));
    QTest::keyClick(canvas, Qt::Key_V, Qt::ControlModifier);
    child<QAction>("actionSelect")->trigger();
    ASSERT_EQ(CurrentDocument->shapeCount(), 1);
    auto *text = dynamic_cast<TextShape *>(CurrentDocument->firstShape());
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text, QStringLiteral("Ab\nxy"));
    EXPECT_EQ(undoCount(), start + 1) << "typing a new text is one entry";
    EXPECT_TRUE(CurrentSelection->contains(text));
    EXPECT_NEAR(text->transform.dx, 20.0f, 2.0f * pixel) << "the text is placed where it was clicked";
    EXPECT_NEAR(text->transform.dy, 60.0f, 2.0f * pixel);
    const Rect2 b = text->boundingBox();

    // Back into it: End, Backspace twice and a letter change the existing text in place.
    child<QAction>("actionEditText")->trigger();
    click({b.x + b.width / 2, b.y + b.height / 2});
    QTest::keyClick(canvas, Qt::Key_End);
    QTest::keyClick(canvas, Qt::Key_Backspace);
    QTest::keyClick(canvas, Qt::Key_Backspace);
    QTest::keyClicks(canvas, QStringLiteral("z"));
    child<QAction>("actionSelect")->trigger();
    EXPECT_EQ(text->text, QStringLiteral("Ab\nz"));

    // Emptied and finished: deleted, and one undo brings it back.
    const int beforeEmptying = undoCount();
    child<QAction>("actionEditText")->trigger();
    click({b.x + b.width / 2, b.y + b.height / 2});
    QTest::keyClick(canvas, Qt::Key_Home);
    for (int k = 0; k < 4; ++k)
        QTest::keyClick(canvas, Qt::Key_Delete);
    QTest::keyClick(canvas, Qt::Key_Delete); // at the end: nothing left to remove
    child<QAction>("actionSelect")->trigger();
    EXPECT_EQ(CurrentDocument->shapeCount(), 0);
    // Each change of an existing text's string is an entry of its own; the delete absorbs the
    // last one, the emptying, so its undo brings the text back as it was before that key.
    EXPECT_EQ(undoCount(), beforeEmptying + 4);
    child<QAction>("actionUndo")->trigger();
    ASSERT_EQ(CurrentDocument->shapeCount(), 1);
    EXPECT_EQ(text->text, QStringLiteral("z"));
    for (int k = 0; k < 3; ++k)
        child<QAction>("actionUndo")->trigger();
    EXPECT_EQ(text->text, QStringLiteral("Ab\nz"));

    // Locked, it is not typed into, and the click on it starts no new text either.
    child<QAction>("actionSelect")->trigger();
    QTest::keyClick(canvas, Qt::Key_Escape);
    dragOnCanvas(canvas, {b.x - 5.0f, b.y - 5.0f}, {b.x + b.width + 5.0f, b.y + b.height + 5.0f});
    ASSERT_TRUE(CurrentSelection->contains(text));
    child<QAction>("actionLock_Selected_Shapes")->trigger();
    ASSERT_TRUE(text->testUser(Shape::locked));
    const int beforeLocked = undoCount();
    child<QAction>("actionEditText")->trigger();
    click({b.x + b.width / 2, b.y + b.height / 2});
    QTest::keyClicks(canvas, QStringLiteral("q"));
    child<QAction>("actionSelect")->trigger();
    EXPECT_EQ(text->text, QStringLiteral("Ab\nz"));
    EXPECT_EQ(CurrentDocument->shapeCount(), 1);
    EXPECT_EQ(undoCount(), beforeLocked);
}

// The selection's handles through the window: a corner scale handle keeps the aspect unless
// Shift is held, a rotate handle turns the selection about its centre after the pointer in steps
// chosen by the modifiers and shows the angle, and the corner radius handle (shown while Ctrl is
// down, as the hint for a selected rectangle says) rounds or insets the corners.
TEST_F(CanvasToolsRoad, SelectionHandlesScaleRotateAndRoundTheSelection)
{
    RectShape *wide = rectAt({40.0f, 30.0f}, 40.0f, 20.0f); // (20, 20) to (60, 40)
    child<QAction>("actionSelect")->trigger();
    click({20.0f, 30.0f});
    ASSERT_EQ(CurrentSelection->count(), 1);
    EXPECT_EQ(child<QLabel>("messageLabel")->text(), QStringLiteral("Hold the (Ctrl/⌘) key to show the corner radius control"));
    const float s = pixel; // one pixel in millimetres
    const float tol = 3.0f * s;

    // Scale: the top-right handle sits 10 pixels out from the corner; the bottom-left stays.
    const struct {
        Qt::KeyboardModifiers held;
        float x1, y1; // the new top-right corner after a (+20, +5) drag
    } scales[] = {{Qt::NoModifier, 80.0f, 50.0f}, {Qt::ShiftModifier, 80.0f, 45.0f}};
    for (const auto &row : scales) {
        SCOPED_TRACE(int(row.held));
        const UndoNode *before = GlobalUndoManager.newestUndo();
        const Point2 handle(60.0f + 10.0f * s, 40.0f + 10.0f * s);
        KeyboardModifiers::hold(row.held);
        dragOnCanvas(canvas, handle, handle + Point2(20.0f, 5.0f));
        KeyboardModifiers::release();
        expectBounds(wide, 20.0f, 20.0f, row.x1, row.y1, tol);
        child<QAction>("actionUndo")->trigger();
        EXPECT_EQ(GlobalUndoManager.newestUndo(), before);
        expectBounds(wide, 20.0f, 20.0f, 60.0f, 40.0f, 1e-3f);
    }

    // Rotate: two shapes, centre of their bounds (20, 20)-(105, 85) is (62.5, 52.5). The pointer
    // turns by about `drag` degrees counter-clockwise; the modifiers snap that to `turn`.
    RectShape *small = rectAt({100.0f, 80.0f}, 10.0f, 10.0f);
    click({95.0f, 80.0f}, Qt::ShiftModifier);
    ASSERT_EQ(CurrentSelection->count(), 2);
    const Point2 c(62.5f, 52.5f);
    auto *readout = child<QLabel>("cursorLabel");
    const struct {
        Qt::KeyboardModifiers held;
        float drag, turn;
        const char *shown;
    } turns[] = {
            {Qt::ShiftModifier, 92.0f, 90.0f, "-90.0 deg"},
            {Qt::ShiftModifier | Qt::ControlModifier, 50.0f, 45.0f, "-45.0 deg"},
            {Qt::ControlModifier, 31.5f, 30.0f, "-30.0 deg"},
            {Qt::ShiftModifier, -44.0f, -45.0f, "45.0 deg"},
    };
    for (const auto &row : turns) {
        SCOPED_TRACE(row.shown);
        const UndoNode *before = GlobalUndoManager.newestUndo();
        const Point2 handle(105.0f + 18.0f * s, 85.0f + 18.0f * s);
        const float r = float(row.drag * M_PI / 180.0);
        const Point2 v = handle - c;
        const Point2 to = c + Point2(v.x * std::cos(r) - v.y * std::sin(r), v.x * std::sin(r) + v.y * std::cos(r));
        KeyboardModifiers::hold(row.held);
        QTest::mousePress(canvas, Qt::LeftButton, row.held, at(handle));
        for (int k = 1; k <= 8; ++k) {
            const float rk = r * k / 8;
            const Point2 p = c + Point2(v.x * std::cos(rk) - v.y * std::sin(rk), v.x * std::sin(rk) + v.y * std::cos(rk));
            moveHeld(canvas, p);
        }
        EXPECT_TRUE(readout->text().endsWith(QString::fromUtf8(row.shown))) << readout->text().toStdString();
        QTest::mouseRelease(canvas, Qt::LeftButton, row.held, at(to));
        KeyboardModifiers::release();
        // The small box's centre (100, 80) turned by `turn` about c.
        const float t = float(row.turn * M_PI / 180.0);
        const Point2 d = Point2(100.0f, 80.0f) - c;
        const Rect2 b = small->boundingBox();
        EXPECT_NEAR(b.x + b.width / 2, c.x + d.x * std::cos(t) - d.y * std::sin(t), 1e-3f);
        EXPECT_NEAR(b.y + b.height / 2, c.y + d.x * std::sin(t) + d.y * std::cos(t), 1e-3f);
        child<QAction>("actionUndo")->trigger();
        EXPECT_EQ(GlobalUndoManager.newestUndo(), before) << "the turn was one entry";
        expectBounds(small, 95.0f, 75.0f, 105.0f, 85.0f, 1e-3f);
    }

    // Corner radius: with the wide box alone selected, Ctrl shows the handle on its top-right
    // corner; along the top edge it rounds, along the right edge it insets.
    QTest::keyClick(canvas, Qt::Key_Escape);
    click({20.0f, 30.0f});
    ASSERT_EQ(CurrentSelection->count(), 1);
    const struct {
        Point2 to;
        float radius; // half sizes 20 and 10: max(0, 20 - x) along the top, -max(0, 10 - y) on the right
    } corners[] = {{{55.0f, 40.0f}, 5.0f}, {{60.0f, 33.0f}, -7.0f}};
    for (const auto &row : corners) {
        SCOPED_TRACE(row.radius);
        const UndoNode *before = GlobalUndoManager.newestUndo();
        QTest::keyPress(canvas, Qt::Key_Control);
        dragOnCanvas(canvas, {60.0f, 40.0f}, row.to);
        QTest::keyRelease(canvas, Qt::Key_Control);
        EXPECT_NEAR(wide->cornerRadius, row.radius, tol);
        expectBounds(wide, 20.0f, 20.0f, 60.0f, 40.0f, 1e-3f);
        child<QAction>("actionUndo")->trigger();
        EXPECT_EQ(GlobalUndoManager.newestUndo(), before) << "one entry for the drag";
        EXPECT_EQ(wide->cornerRadius, 0.0f);
    }
}

// The view through the window: the wheel zooms about the pointer in thirds of a notch-step with
// the remainder kept, up to the 5000 limit where it stops; "+", "=" and "-" zoom about the
// centre; the middle button and Space's view-drag tool pan by the pointer's travel; the read-out
// shows the pointer's grid point.
TEST_F(CanvasToolsRoad, WheelKeysAndPansChangeTheViewAsThePointerSays)
{
    const QPoint pointer(200, 150);
    auto wheel = [&](int delta, QPoint at) {
        QWheelEvent event(QPointF(at), QPointF(canvas->mapToGlobal(at)), QPoint(), QPoint(0, delta), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(canvas, &event);
    };
    const struct {
        int delta;
        float factor; // 1.1764705 ^ (steps / 3), 0.85 ^ (-steps / 3) for steps below 0
    } notches[] = {
            {120, 1.1764705f},           // one notch: 3 steps
            {30, 1.0f},                  // 30 kept
            {30, 1.0556672f},            // 60: 1 step, 20 kept
            {-120, 0.8973171f},          // -100: -2 steps, -20 kept
            {-20, 0.9472682f},           // -40: -1 step
    };
    for (const auto &n : notches) {
        SCOPED_TRACE(n.delta);
        const float zoom = canvas->zoom();
        const Point2 under = canvas->screenToWorld(Point2(float(pointer.x()), float(pointer.y())));
        wheel(n.delta, pointer);
        EXPECT_NEAR(canvas->zoom() / zoom, n.factor, 1e-5f);
        const Point2 after = canvas->screenToWorld(Point2(float(pointer.x()), float(pointer.y())));
        EXPECT_NEAR(after.x, under.x, 1e-3f) << "the world point under the pointer stays";
        EXPECT_NEAR(after.y, under.y, 1e-3f);
    }
    const struct {
        Qt::Key key;
        float factor;
    } keys[] = {{Qt::Key_Plus, 1.25f}, {Qt::Key_Minus, 0.8f}, {Qt::Key_Equal, 1.25f}};
    for (const auto &k : keys) {
        SCOPED_TRACE(int(k.key));
        const float zoom = canvas->zoom();
        const Point2 centre = canvas->viewCentre();
        QTest::keyClick(canvas, k.key);
        EXPECT_NEAR(canvas->zoom() / zoom, k.factor, 1e-5f);
        EXPECT_EQ(canvas->viewCentre(), centre);
    }
    for (int k = 0; k < 200 && canvas->zoom() < 5000.0f; ++k)
        wheel(120, pointer);
    EXPECT_EQ(canvas->zoom(), 5000.0f);
    const Point2 centre = canvas->viewCentre();
    wheel(120, QPoint(20, 20));
    EXPECT_EQ(canvas->viewCentre(), centre) << "at the limit a zoom in does nothing";
    QTest::keyClick(canvas, Qt::Key_Plus);
    EXPECT_EQ(canvas->zoom(), 5000.0f);

    // Pans: 40 pixels right and 30 down move the view's centre 40 pixels left and 30 up.
    canvas->zoomToRect({-50.0f, -50.0f}, {150.0f, 150.0f});
    const float mmPerPixel = pixel;
    auto pan = [&](Qt::MouseButton button) {
        const Point2 before = canvas->viewCentre();
        QTest::mousePress(canvas, button, Qt::NoModifier, pointer);
        const QPoint to = pointer + QPoint(40, 30);
        moveToPixel(to, button);
        QTest::mouseRelease(canvas, button, Qt::NoModifier, to);
        const Point2 after = canvas->viewCentre();
        EXPECT_NEAR(after.x - before.x, -40.0f * mmPerPixel, 1e-3f);
        EXPECT_NEAR(after.y - before.y, 30.0f * mmPerPixel, 1e-3f);
    };
    {
        SCOPED_TRACE("middle button");
        child<QAction>("actionRectangle")->trigger();
        pan(Qt::MiddleButton);
        EXPECT_EQ(CurrentDocument->shapeCount(), 0) << "a pan draws nothing";
    }
    {
        SCOPED_TRACE("Space held");
        QTest::keyPress(canvas, Qt::Key_Space);
        ASSERT_NE(canvas->tool(), nullptr);
        EXPECT_EQ(QString::fromLatin1(canvas->tool()->name()), QStringLiteral("ViewDrag"));
        pan(Qt::LeftButton);
        QTest::keyRelease(canvas, Qt::Key_Space);
        EXPECT_EQ(QString::fromLatin1(canvas->tool()->name()), QStringLiteral("Rectangle"));
        EXPECT_EQ(CurrentDocument->shapeCount(), 0);
    }

    // The read-out: a 10 mm grid takes the pointer when it is within five grid-widths of pixels.
    GlobalPrefs->setGridSnapValue(10.0f);
    GlobalPrefs->setGridSnapEnabled(true);
    hover({31.0f, 42.0f});
    EXPECT_TRUE(child<QLabel>("cursorLabel")->text().startsWith(QStringLiteral("x: 30.00, y: 40.00 mm  ")))
            << child<QLabel>("cursorLabel")->text().toStdString();
}

// The selection tool's other presses: rubber bands (rightward ones take what lies wholly inside,
// leftward ones what they touch; Shift adds, Ctrl toggles, both remove), guide lines dragged out
// of the canvas's left and top edges, and double-clicks on a rounded corner's handle and on a text.
TEST_F(CanvasToolsRoad, RubberBandsGuideLinesAndDoubleClicksOfTheSelectionTool)
{
    RectShape *a = rectAt({40.0f, 30.0f}, 40.0f, 20.0f); // (20, 20) to (60, 40)
    RectShape *b = rectAt({90.0f, 75.0f}, 20.0f, 30.0f); // (80, 60) to (100, 90)
    child<QAction>("actionSelect")->trigger();
    QTest::keyClick(canvas, Qt::Key_Escape);
    const struct {
        const char *what;
        Qt::KeyboardModifiers held;
        Point2 from, to;
        QVector<Shape *> selected;
    } bands[] = {
            {"rightward, wholly inside", Qt::NoModifier, {10, 10}, {70, 50}, {a}},
            {"leftward, touching", Qt::NoModifier, {95, 95}, {50, 50}, {b}},
            {"rightward, touching only", Qt::NoModifier, {50, 50}, {95, 95}, {}},
            {"Shift adds", Qt::ShiftModifier, {10, 10}, {70, 50}, {a}},
            {"Ctrl toggles", Qt::ControlModifier, {10, 10}, {105, 95}, {b}},
            {"Ctrl and Shift remove", Qt::ControlModifier | Qt::ShiftModifier, {10, 10}, {105, 95}, {}},
    };
    for (const auto &band : bands) {
        SCOPED_TRACE(band.what);
        KeyboardModifiers::hold(band.held);
        dragOnCanvas(canvas, band.from, band.to);
        KeyboardModifiers::release();
        EXPECT_EQ(CurrentSelection->count(), band.selected.size());
        for (Shape *s : band.selected)
            EXPECT_TRUE(CurrentSelection->contains(s));
    }

    // Guide lines: from the left edge a vertical one, from the top edge a horizontal one, at
    // the release point; one released back on the edge makes none.
    const Point2 release = canvas->screenToWorld(Point2(300.0f, 250.0f));
    const struct {
        QPoint press;
        bool vertical;
    } guides[] = {{{3, 200}, true}, {{400, 3}, false}};
    for (const auto &g : guides) {
        SCOPED_TRACE(g.vertical);
        const int shapes = CurrentDocument->shapeCount();
        QTest::mousePress(canvas, Qt::LeftButton, Qt::NoModifier, g.press);
        for (int k = 1; k <= 4; ++k) {
            moveToPixel(g.press + (QPoint(300, 250) - g.press) * k / 4);
        }
        QTest::mouseRelease(canvas, Qt::LeftButton, Qt::NoModifier, QPoint(300, 250));
        ASSERT_EQ(CurrentDocument->shapeCount(), shapes + 1);
        Shape *guide = CurrentDocument->lastShape();
        const Rect2 r = guide->boundingBox();
        if (g.vertical) {
            EXPECT_NEAR(r.x, release.x, 1e-3f);
            EXPECT_EQ(r.width, 0.0f);
            EXPECT_EQ(r.y, -40000.0f);
            EXPECT_EQ(r.height, 80000.0f);
        } else {
            EXPECT_NEAR(r.y, release.y, 1e-3f);
            EXPECT_EQ(r.height, 0.0f);
            EXPECT_EQ(r.x, -40000.0f);
            EXPECT_EQ(r.width, 80000.0f);
        }
        EXPECT_EQ(guide->cutSetting, layerCutSetting(30, false)) << "guides go on the first tool layer";
        EXPECT_EQ(GlobalUndoManager.newestUndo()->name(), QStringLiteral("Add Guide Line"));
    }
    {
        const int shapes = CurrentDocument->shapeCount();
        QTest::mousePress(canvas, Qt::LeftButton, Qt::NoModifier, QPoint(3, 200));
        moveToPixel(QPoint(5, 300));
        QTest::mouseRelease(canvas, Qt::LeftButton, Qt::NoModifier, QPoint(5, 300));
        EXPECT_EQ(CurrentDocument->shapeCount(), shapes) << "released on the edge: no guide";
    }

    // A rounded corner: a double-click on its handle (shown while Ctrl is down) squares it.
    QTest::keyClick(canvas, Qt::Key_Escape);
    click({20.0f, 30.0f});
    ASSERT_EQ(CurrentSelection->count(), 1);
    // Ctrl stays down throughout, as a user holds it (the key does not repeat here).
    const int beforeRounding = undoCount();
    KeyboardModifiers::hold(Qt::ControlModifier);
    QTest::keyPress(canvas, Qt::Key_Control);
    dragOnCanvas(canvas, {60.0f, 40.0f}, {55.0f, 40.0f});
    ASSERT_NEAR(a->cornerRadius, 5.0f, 3.0f * pixel);
    const float radius = a->cornerRadius;
    QTest::mouseDClick(canvas, Qt::LeftButton, Qt::ControlModifier, at({60.0f - radius, 40.0f}));
    QTest::keyRelease(canvas, Qt::Key_Control);
    KeyboardModifiers::release();
    EXPECT_EQ(a->cornerRadius, 0.0f);
    // The clear joins the drag's step on the same rectangle: one entry, back to square.
    EXPECT_EQ(undoCount(), beforeRounding + 1);
    child<QAction>("actionUndo")->trigger();
    EXPECT_EQ(undoCount(), beforeRounding);
    EXPECT_EQ(a->cornerRadius, 0.0f);

    // A text: a double-click on it goes to editing it on the canvas.
    child<QAction>("actionEditText")->trigger();
    click({20.0f, 110.0f});
    QTest::keyClicks(canvas, QStringLiteral("Go"));
    child<QAction>("actionSelect")->trigger();
    auto *text = dynamic_cast<TextShape *>(CurrentDocument->lastShape());
    ASSERT_NE(text, nullptr);
    ASSERT_TRUE(CurrentSelection->contains(text));
    const Rect2 t = text->boundingBox();
    QTest::mouseDClick(canvas, Qt::LeftButton, Qt::NoModifier, at({t.x + t.width / 2, t.y + t.height / 2}));
    EXPECT_TRUE(QTest::qWaitFor([&] { return canvas->tool() && QLatin1String(canvas->tool()->name()) == "Text"; }, 30000));
}

// Hovering the selection's handles shows the cursor of what a drag there does (a corner's
// cursor lies along the diagonal through that corner, as the screen shows it); a drag held
// beyond the canvas's right edge scrolls the view in 5-pixel steps and the moved shape keeps up.
TEST_F(CanvasToolsRoad, HandleCursorsAndAutoScrollFollowThePointer)
{
    RectShape *wide = rectAt({40.0f, 30.0f}, 40.0f, 20.0f); // (20, 20) to (60, 40)
    child<QAction>("actionSelect")->trigger();
    click({20.0f, 30.0f});
    ASSERT_EQ(CurrentSelection->count(), 1);
    const float s10 = 10.0f * pixel; // scale handles sit 10 pixels out from the box
    const struct {
        const char *what;
        Point2 at;
        Qt::CursorShape cursor;
    } handles[] = {
            {"move, the centre", {40.0f, 30.0f}, Qt::SizeAllCursor},
            {"right side", {60.0f + s10, 30.0f}, Qt::SizeHorCursor},
            {"top side", {40.0f, 40.0f + s10}, Qt::SizeVerCursor},
            {"top-right corner", {60.0f + s10, 40.0f + s10}, Qt::SizeBDiagCursor},
            {"bottom-right corner", {60.0f + s10, 20.0f - s10}, Qt::SizeFDiagCursor},
            {"top-left corner", {20.0f - s10, 40.0f + s10}, Qt::SizeFDiagCursor},
            {"bottom-left corner", {20.0f - s10, 20.0f - s10}, Qt::SizeBDiagCursor},
            {"away from it all", {120.0f, 120.0f}, Qt::ArrowCursor},
    };
    for (const auto &h : handles) {
        SCOPED_TRACE(h.what);
        hover(h.at);
        EXPECT_EQ(canvas->cursor().shape(), h.cursor);
    }

    const Point2 press(20.0f, 30.0f);
    const Point2 startCentre = canvas->viewCentre();
    QTest::mousePress(canvas, Qt::LeftButton, Qt::NoModifier, at(press));
    const QPoint outside(canvas->width() + 20, at(press).y());
    moveToPixel(at(press) + QPoint(20, 0));
    moveToPixel(outside);
    EXPECT_TRUE(QTest::qWaitFor([&] { return canvas->viewCentre().x - startCentre.x > 30.0f * pixel; }, 10000));
    QTest::mouseRelease(canvas, Qt::LeftButton, Qt::NoModifier, outside);
    const float scrolled = (canvas->viewCentre().x - startCentre.x) / pixel;
    EXPECT_NEAR(scrolled / 5.0f, std::round(scrolled / 5.0f), 0.01f) << "20 pixels out: 5-pixel steps";
    EXPECT_NEAR(canvas->viewCentre().y, startCentre.y, 1e-4f);
    const float pointerX = canvas->screenToWorld(Point2(float(outside.x()), float(outside.y()))).x;
    EXPECT_NEAR(wide->boundingBox().x - 20.0f, pointerX - press.x, 2.0f * pixel);
    const float stillX = canvas->viewCentre().x;
    QTest::qWait(200);
    EXPECT_EQ(canvas->viewCentre().x, stillX) << "the scrolling stops with the release";
}

// More drags of the selection: Shift holds a move to the row it nearly follows and the read-out
// shows the move; Ctrl scales a corner about the centre; the side shear handle slants the box
// by half the drag over the handle's height above the centre.
TEST_F(CanvasToolsRoad, ConstrainedMoveCentredScaleAndShearOfTheSelection)
{
    RectShape *wide = rectAt({40.0f, 30.0f}, 40.0f, 20.0f); // (20, 20) to (60, 40)
    child<QAction>("actionSelect")->trigger();
    click({20.0f, 30.0f});
    ASSERT_EQ(CurrentSelection->count(), 1);
    const float tol = 3.0f * pixel;
    auto *readout = child<QLabel>("cursorLabel");

    // Move with Shift (held after the press: a Shift press is a rubber band): (20.3, 3) is
    // nearest the row, so only x changes.
    QTest::mousePress(canvas, Qt::LeftButton, Qt::NoModifier, at({20.0f, 30.0f}));
    KeyboardModifiers::hold(Qt::ShiftModifier);
    for (int k = 1; k <= 4; ++k) {
        moveHeld(canvas, Point2(20.0f + 20.3f * k / 4, 30.0f + 3.0f * k / 4));
    }
    const QString shown = readout->text();
    QTest::mouseRelease(canvas, Qt::LeftButton, Qt::ShiftModifier, at({40.3f, 33.0f}));
    KeyboardModifiers::release();
    const Rect2 moved = wide->boundingBox();
    EXPECT_NEAR(moved.x, 40.3f, tol);
    EXPECT_FLOAT_EQ(moved.y, 20.0f) << "held to the row";
    EXPECT_TRUE(shown.endsWith(QStringLiteral("%1x, 0.0y").arg(double(moved.x - 20.0f), 0, 'f', 1))) << shown.toStdString();
    child<QAction>("actionUndo")->trigger();
    expectBounds(wide, 20.0f, 20.0f, 60.0f, 40.0f, 1e-3f);

    // Ctrl on the top-right handle, (+20, +5): about the centre (40, 30) the half sizes go from
    // (20, 10) to (40, 15), and the corner keeps the aspect with the larger factor 2.
    {
        const Point2 handle(60.0f + 10.0f * pixel, 40.0f + 10.0f * pixel);
        KeyboardModifiers::hold(Qt::ControlModifier);
        dragOnCanvas(canvas, handle, handle + Point2(20.0f, 5.0f));
        KeyboardModifiers::release();
        expectBounds(wide, 0.0f, 10.0f, 80.0f, 50.0f, 2.0f * tol);
        child<QAction>("actionUndo")->trigger();
        expectBounds(wide, 20.0f, 20.0f, 60.0f, 40.0f, 1e-3f);
    }

    // Shear: the right side's handle at (60 + 10 px, 35 + 5 px), 5 + 5 px above the centre,
    // dragged 5 mm up: hy = 5 / (5 + 5 px) / 2; the sides stay, the height grows by 40 hy.
    {
        const Point2 handle(60.0f + 10.0f * pixel, 35.0f + 5.0f * pixel);
        const float hy = 5.0f / (5.0f + 5.0f * pixel) * 0.5f;
        dragOnCanvas(canvas, handle, handle + Point2(0.0f, 5.0f));
        const Rect2 b = wide->boundingBox();
        EXPECT_NEAR(b.x, 20.0f, 1e-3f);
        EXPECT_NEAR(b.width, 40.0f, 1e-3f);
        EXPECT_NEAR(b.height, 20.0f + 40.0f * hy, 0.1f * 40.0f * hy);
        EXPECT_NEAR(b.y + b.height / 2, 30.0f, 1e-3f) << "about the centre";
        child<QAction>("actionUndo")->trigger();
        expectBounds(wide, 20.0f, 20.0f, 60.0f, 40.0f, 1e-3f);
    }
}

// With the units button switched to inches, the read-out, the selection's bounds and a move in
// progress are shown in inches (x 0.03937008, three decimals; moves in hundredths).
TEST_F(CanvasToolsRoad, TheUnitsButtonTurnsTheCanvasReadoutsToInches)
{
    RectShape *wide = rectAt({40.0f, 30.0f}, 40.0f, 20.0f); // (20, 20) to (60, 40)
    auto *units = child<QPushButton>("unitsButton");
    ASSERT_NE(units, nullptr);
    units->click();
    ASSERT_TRUE(QTest::qWaitFor([] { return GlobalPrefs->units() > 1; }, 30000));
    GlobalPrefs->setGridSnapValue(10.0f);
    GlobalPrefs->setGridSnapEnabled(true);
    child<QAction>("actionSelect")->trigger();
    click({20.0f, 30.0f});
    ASSERT_EQ(CurrentSelection->count(), 1);
    auto *readout = child<QLabel>("cursorLabel");
    hover({31.0f, 42.0f});
    // (30, 40) mm = (1.1811, 1.5748) in; the box (0.7874, 0.7874) to (2.3622, 1.5748) in.
    EXPECT_EQ(readout->text(), QStringLiteral("x: 1.181, y: 1.575 in    Min (0.787x, 0.787y) to Max (2.362x, 1.575y)  1 objects"));

    // A 25.4 mm move along x, held to the row with Shift: "1.00x, 0.00y".
    GlobalPrefs->setGridSnapEnabled(false);
    QTest::mousePress(canvas, Qt::LeftButton, Qt::NoModifier, at({20.0f, 30.0f}));
    KeyboardModifiers::hold(Qt::ShiftModifier);
    for (int k = 1; k <= 4; ++k)
        moveHeld(canvas, Point2(20.0f + 25.4f * k / 4, 30.0f + 1.0f * k / 4));
    const QString shown = readout->text();
    QTest::mouseRelease(canvas, Qt::LeftButton, Qt::NoModifier, at({45.4f, 31.0f}));
    KeyboardModifiers::release();
    const float dx = wide->boundingBox().x - 20.0f;
    EXPECT_NEAR(dx, 25.4f, 3.0f * pixel);
    EXPECT_TRUE(shown.endsWith(QStringLiteral("%1x, 0.00y").arg(double(dx / 25.4f), 0, 'f', 2))) << shown.toStdString();
}

// What the canvas shows of a layer: a shape's outline in the layer's colour, and, once the layer
// list's Output box is cleared, that colour faded towards the background grey 248: each channel
// (c + 2 x 248) / 3.
TEST_F(CanvasToolsRoad, TheCanvasFadesTheOutlinesOfLayersThatDoNotOutput)
{
    GlobalPrefs->antialiasing = false; // whole pixels, so a line's pixel has the pen's colour
    child<QAction>("actionRectangle")->trigger();
    dragOnCanvas(canvas, {20.0f, 20.0f}, {60.0f, 40.0f});
    ASSERT_EQ(CurrentDocument->shapeCount(), 1);
    Shape *wide = CurrentDocument->firstShape();
    child<QAction>("actionSelect")->trigger();
    QTest::keyClick(canvas, Qt::Key_Escape);
    QCoreApplication::processEvents();
    ASSERT_EQ(CurrentSelection->count(), 0);
    const QColor grey(248, 248, 248);
    // The pixel nearest the line through `world` (within two pixels across it) that stands out
    // most from the background.
    auto lineColour = [&](const QImage &image, Point2 world, bool horizontal) {
        const QPoint c = at(world);
        QColor best = grey;
        int bestDistance = -1;
        for (int k = -2; k <= 2; ++k) {
            const QPoint p = horizontal ? c + QPoint(0, k) : c + QPoint(k, 0);
            const QColor colour = image.pixelColor(p);
            const int d = std::abs(colour.red() - 248) + std::abs(colour.green() - 248) + std::abs(colour.blue() - 248);
            if (d > bestDistance) {
                bestDistance = d;
                best = colour;
            }
        }
        return best;
    };
    const QImage on = canvas->grab().toImage();
    const QColor shown = lineColour(on, {40.0f, 20.0f}, true);
    ASSERT_NE(shown, grey);

    ASSERT_TRUE(wide->cutSetting->doOutput);
    auto *tree = child<QTreeWidget>("tvCutSettings");
    ASSERT_GE(tree->topLevelItemCount(), 1);
    CutCheckBox *output = CutCheckBox::inCell(tree->itemWidget(tree->topLevelItem(0), 4));
    ASSERT_NE(output, nullptr);
    output->click();
    ASSERT_FALSE(wide->cutSetting->doOutput);
    const QImage off = canvas->grab().toImage();
    EXPECT_EQ(lineColour(off, {40.0f, 20.0f}, true),
              QColor((shown.red() + 2 * 248) / 3, (shown.green() + 2 * 248) / 3, (shown.blue() + 2 * 248) / 3));
}

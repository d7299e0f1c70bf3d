/*
 * Drives the canvas with synthetic mouse, wheel, key and input-method events and checks the view
 * transform, the active tool, the selection, the undo list and the calls made to the host. A
 * RecordingToolUnder must exist before setTool, because the tool is created inside that call; from
 * then on RecordingTool::log shows what the canvas passed on. The host keeps its own list of
 * calls, which take() returns and empties, so tests call it once after their setup to drop earlier
 * entries. The numbers rest on an 800 × 600 widget over a 600 × 400 mm bed at zoom 0.98, or
 * 1.30667 pixels per millimetre.
 */
#include "CanvasFixture.h"
#include "DocumentFixtures.h"
#include "RecordingTool.h"
#include "ToolFactory.h"
#include "UndoMoveShapes.h"
#include "BitmapShape.h"

#include <QInputMethodEvent>

#include <QKeyEvent>
#include <QPaintEvent>
#include <QPainter>

#include <cmath>

namespace {

// Allows for float rounding in coordinates of a few hundred; it is far below one pixel or one
// millimetre.
constexpr float Tol = 1e-3f;

void expectNear(Point2 actual, Point2 expected, float tol = Tol)
{
    EXPECT_NEAR(actual.x, expected.x, tol);
    EXPECT_NEAR(actual.y, expected.y, tol);
}

// Sends a key event straight to the widget and says whether the canvas accepted it.
bool sendKey(QWidget *w, QEvent::Type type, int key, Qt::KeyboardModifiers mods = Qt::NoModifier,
             bool autoRepeat = false)
{
    // Qt creates events in the accepted state, so a false result means that the receiver actively
    // ignored the key. Building the event by hand also allows the auto-repeat flag to be set.
    QKeyEvent e(type, key, mods, QString(), autoRepeat);
    QCoreApplication::sendEvent(w, &e);
    return e.isAccepted();
}

// Leaves no modifier held for the next test.
void releaseModifiers(QWidget *w)
{
    // The release carries no modifiers, which resets the modifier state the application keeps from
    // the last key event. F20 is used nowhere else here, so it sets off nothing a test looks at.
    QTest::keyRelease(w, Qt::Key_F20, Qt::NoModifier);
}

} // namespace

// --- The view transform --------------------------------------------------------------------

TEST_F(CanvasTest, TransformFitsTheBedAndPublishesTheScale)
{
    // s = min(800 / 600, 600 / 400) × 0.98 = 1.3066667 px/mm; the bed centre is mid-widget.
    EXPECT_NEAR(canvas->viewState().viewPixelsPerMm, 1.3066667f, 1e-5f);
    // The two published scales are reciprocals: 1 / 1.3066667 = 0.7653061.
    EXPECT_NEAR(canvas->viewState().viewMmPerPixel, 0.7653061f, 1e-6f);
    expectNear(canvas->worldToScreen(Point2(300, 200)), Point2(400, 300));
    // The world origin is 300 mm left of and 200 mm below the bed centre: x = 400 - 300 × 1.30667
    // = 8 and y = 300 + 200 × 1.30667 = 561.33. World y grows upwards while screen y grows
    // downwards.
    expectNear(canvas->worldToScreen(Point2(0, 0)), Point2(8, 561.3333f));
    expectNear(canvas->screenToWorld(QPoint(8, 300)), Point2(0, 200));
}

TEST_F(CanvasTest, MirrorFlagsFlipTheScreenAxes)
{
    // Mirroring reflects the origin about the widget centre (400, 300): x goes from 400 - 392 to
    // 400 + 392 = 792, y from 300 + 261.33 to 300 - 261.33 = 38.67. The scale must stay positive
    // and unchanged.
    struct Row { bool mx; bool my; Point2 origin; };
    const Row rows[] = {
        {false, false, {8, 561.3333f}},
        {true, false, {792, 561.3333f}},
        {false, true, {8, 38.6667f}},
        {true, true, {792, 38.6667f}},
    };
    for (const Row &r : rows) {
        prefs.mirrorX = r.mx;
        prefs.mirrorY = r.my;
        // The transform is kept between calls, so a changed mirror preference needs this call
        // before coordinates are converted.
        canvas->updateTransform();
        SCOPED_TRACE(QStringLiteral("mirror %1 %2").arg(r.mx).arg(r.my).toStdString());
        expectNear(canvas->worldToScreen(Point2(0, 0)), r.origin);
        EXPECT_NEAR(canvas->viewState().viewMmPerPixel, 0.7653061f, 1e-6f);
    }
}

TEST_F(CanvasTest, CanvasWithoutDeviceStaysFinite)
{
    // The bed has to be emptied before makeCanvas, since the new canvas derives its scale from it.
    WorkArea::instance().bedWidth = 0;
    WorkArea::instance().bedHeight = 0;
    makeCanvas();
    // A missing bed counts as 1 × 1 mm: s = min(800, 600) × 0.98 = 588.
    EXPECT_TRUE(std::isfinite(canvas->viewState().viewMmPerPixel));
    EXPECT_NEAR(canvas->viewState().viewPixelsPerMm, 588.0f, 1e-2f);
    const Point2 w = canvas->screenToWorld(QPoint(10, 20));
    EXPECT_TRUE(std::isfinite(w.x) && std::isfinite(w.y));
    RecordingToolUnder under(3);
    canvas->setTool(3);
    move(QPoint(10, 20));
    // Stops the test here if nothing was logged, because last() must not be called on an empty
    // list.
    ASSERT_FALSE(RecordingTool::log.isEmpty());
    EXPECT_TRUE(RecordingTool::log.last().startsWith(QLatin1String("move")));
    EXPECT_FALSE(RecordingTool::log.last().contains(QLatin1String("nan")));
    EXPECT_FALSE(host.position.contains(QLatin1String("nan"), Qt::CaseInsensitive));
    // Both corners coincide, so the fit would divide by zero if the extent were used as it is.
    canvas->zoomToRect(Point2(0, 0), Point2(0, 0));
    EXPECT_TRUE(std::isfinite(canvas->viewState().viewMmPerPixel));
}

TEST_F(CanvasTest, ZoomByAndItsLimits)
{
    canvas->zoomBy(1.25f);
    EXPECT_NEAR(canvas->zoom(), 0.98f * 1.25f, 1e-6f);
    canvas->zoomBy(0.8f);
    EXPECT_NEAR(canvas->zoom(), 0.98f, 1e-6f);
    expectNear(canvas->viewCentre(), Point2(300, 200));
    canvas->zoomBy(1e9f);
    // Zoom is clamped to the range 0.001 to 5000. The limits are compared exactly because the
    // clamped value is the limit itself, not a product.
    EXPECT_EQ(canvas->zoom(), 5000.0f);
    canvas->zoomBy(1e-12f);
    EXPECT_EQ(canvas->zoom(), 0.001f);
}

// Zooming about a pointer has to move the view centre as well: at twice the zoom, the centre ends
// halfway between its old place and the world point under the pointer.
TEST_F(CanvasTest, ZoomAtKeepsThePointerWorldPoint)
{
    const QPoint pointer(200, 150);
    const Point2 before = canvas->screenToWorld(pointer);
    canvas->zoomAt(Point2(200, 150), 2.0f);
    EXPECT_NEAR(canvas->zoom(), 1.96f, 1e-6f);
    expectNear(canvas->screenToWorld(pointer), before);
}

TEST_F(CanvasTest, ZoomAtTheUpperLimit)
{
    canvas->zoomBy(1e9f);
    const Point2 centre = canvas->viewCentre();
    // At the limit a further zoom in is dropped altogether, centre included; otherwise turning the
    // wheel on would make the view creep towards the pointer. Zooming out from the limit still
    // works.
    canvas->zoomAt(Point2(100, 100), 1.5f);
    EXPECT_EQ(canvas->zoom(), 5000.0f);
    EXPECT_EQ(canvas->viewCentre(), centre);
    canvas->zoomAt(Point2(400, 300), 0.5f);
    EXPECT_EQ(canvas->zoom(), 2500.0f);

    // 4000 × 1.5 clamps to 5000, but the centre still takes the step of 1.5.
    canvas->zoomBy(1.6f);
    ASSERT_NEAR(canvas->zoom(), 4000.0f, 1e-2f);
    const Point2 c0 = canvas->viewCentre();
    const Point2 w = canvas->screenToWorld(Point2(500, 300));
    canvas->zoomAt(Point2(500, 300), 1.5f);
    EXPECT_EQ(canvas->zoom(), 5000.0f);
    // The pointer is 100 pixels, or 0.01875 mm, right of the centre at 4000 × 4 / 3 pixels per
    // millimetre. Dividing by the requested 1.5 leaves 0.0125 mm, where the real ratio of 1.25
    // would leave 0.015 mm; the tolerance of 0.0001 tells the two apart.
    EXPECT_NEAR(canvas->viewCentre().x, w.x - (w.x - c0.x) / 1.5f, 1e-4f);
}

TEST_F(CanvasTest, ZoomToRect)
{
    // The corners may come in any order: here y falls from 150 to 100, and the extent is still 100
    // × 50 mm.
    canvas->zoomToRect(Point2(100, 150), Point2(200, 100));
    expectNear(canvas->viewCentre(), Point2(150, 125));
    // min(600 / 100, 400 / 50) × 0.96
    EXPECT_NEAR(canvas->zoom(), 5.76f, 1e-5f);
    canvas->zoomToRect(Point2(10, 10), Point2(10, 10));
    // A zero extent counts as 1 mm: min(600, 400) × 0.96.
    EXPECT_NEAR(canvas->zoom(), 384.0f, 1e-3f);
    // A tiny extent is not treated as zero; the huge quotient it gives runs into the upper limit
    // instead.
    canvas->zoomToRect(Point2(0, 0), Point2(1e-9f, 1e-9f));
    EXPECT_EQ(canvas->zoom(), 5000.0f);
}

// --- The wheel -------------------------------------------------------------------------------

TEST_F(CanvasTest, OneWheelNotchZoomsAboutThePointer)
{
    const QPoint pointer(250, 420);
    const Point2 before = canvas->screenToWorld(pointer);
    wheel(QPointF(pointer), 120);
    // One notch of 120 zooms by 1.1764705, which is 1 / 0.85, so a notch back by 0.85 returns to
    // the starting zoom within rounding.
    EXPECT_NEAR(canvas->zoom(), 0.98f * 1.1764705f, 1e-5f);
    expectNear(canvas->screenToWorld(pointer), before);
    wheel(QPointF(pointer), -120);
    EXPECT_NEAR(canvas->zoom(), 0.98f * 1.1764705f * 0.85f, 1e-5f);
}

TEST_F(CanvasTest, SmallWheelDeltasAccumulate)
{
    // Zoom moves in steps of 40 wheel units, three to a notch, each by the cube root of 1.1764705.
    // The first 30 are too few; the next 30 make 60, which spends 40 and keeps 20.
    wheel(QPointF(400, 300), 30);
    EXPECT_EQ(canvas->zoom(), 0.98f);
    wheel(QPointF(400, 300), 30);
    const float third = std::pow(1.1764705f, 1.0f / 3.0f);
    EXPECT_NEAR(canvas->zoom(), 0.98f * third, 1e-5f);
    // 20 were carried: 20 more make one more step.
    wheel(QPointF(400, 300), 20);
    EXPECT_NEAR(canvas->zoom(), 0.98f * third * third, 1e-5f);
}

TEST_F(CanvasTest, InvertMouseZoomReverses)
{
    prefs.invertMouseZoom = true;
    wheel(QPointF(400, 300), 120);
    EXPECT_NEAR(canvas->zoom(), 0.98f * 0.85f, 1e-5f);
}

// The canvas and its tools follow the preferences the window gave the canvas, not the
// published ones.
TEST_F(CanvasTest, TheCanvasFollowsItsOwnPreferences)
{
    // The published preferences differ from the canvas's own in both values checked below, so
    // reading the wrong set shows up as a wrong zoom or radius.
    Prefs published;
    published.invertMouseZoom = true;
    published.nodeCursorSize = 3;
    GlobalPrefs = &published;
    wheel(QPointF(400, 300), 120);
    EXPECT_NEAR(canvas->zoom(), 0.98f * 1.1764705f, 1e-5f) << "the published zoom direction was taken";
    canvas->setTool(3);
    // Radius 6 belongs to cursor size 0; the published size 3 would give 14.
    EXPECT_EQ(canvas->viewState().nodePickRadius, 6.0f)
        << "the published node cursor size was taken";

    // Without preferences of its own the canvas reads the defaults.
    canvas->setPrefs(nullptr);
    // GlobalPrefs still asks for the inverted direction here, so zooming in proves that the
    // fallback is the defaults and not the published set.
    wheel(QPointF(400, 300), 120);
    EXPECT_NEAR(canvas->zoom(), 0.98f * 1.1764705f * 1.1764705f, 1e-5f);
    canvas->setPrefs(&prefs);
    // The published set is a local of this test, so the global pointer must leave it before the
    // test returns.
    GlobalPrefs = &prefs;
}

TEST_F(CanvasTest, HorizontalWheelDoesNothing)
{
    // The angle delta has only an x part, as from a sideways wheel or a tilt. The zoom is compared
    // exactly, since not even a rounding step may touch it.
    QWheelEvent e(QPointF(400, 300), canvas->mapToGlobal(QPoint(400, 300)), QPoint(),
                  QPoint(120, 0), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(canvas.get(), &e);
    EXPECT_EQ(canvas->zoom(), 0.98f);
}

// --- Panning ---------------------------------------------------------------------------------

TEST_F(CanvasTest, MiddleDragPansWithTheHand)
{
    for (bool mirror : {false, true}) {
        SCOPED_TRACE(mirror ? "MirrorX" : "plain");
        prefs.mirrorX = mirror;
        canvas->updateTransform();
        // A cursor unlike the hand is set first, so that its return after the release can be seen.
        canvas->setCursor(Qt::CrossCursor);
        const Point2 grabbed = canvas->screenToWorld(QPoint(400, 300));
        QTest::mousePress(canvas.get(), Qt::MiddleButton, Qt::NoModifier, QPoint(400, 300));
        EXPECT_TRUE(canvas->isPanning());
        EXPECT_EQ(canvas->cursor().shape(), Qt::ClosedHandCursor);
        move(QPoint(450, 320), Qt::MiddleButton);
        // The world point under the hand moves with it, mirrored or not.
        expectNear(canvas->screenToWorld(QPoint(450, 320)), grabbed);
        QTest::mouseRelease(canvas.get(), Qt::MiddleButton, Qt::NoModifier, QPoint(450, 320));
        EXPECT_FALSE(canvas->isPanning());
        EXPECT_EQ(canvas->cursor().shape(), Qt::CrossCursor);
    }
}

TEST_F(CanvasTest, ViewDragToolPansWithTheLeftButton)
{
    RecordingToolUnder under(1);
    canvas->setTool(ToolId_ViewDrag);
    EXPECT_TRUE(canvas->leftClickViewDrag());
    const Point2 grabbed = canvas->screenToWorld(QPoint(100, 100));
    QTest::mousePress(canvas.get(), Qt::LeftButton, Qt::NoModifier, QPoint(100, 100));
    move(QPoint(130, 90), Qt::LeftButton);
    expectNear(canvas->screenToWorld(QPoint(130, 90)), grabbed);
    QTest::mouseRelease(canvas.get(), Qt::LeftButton, Qt::NoModifier, QPoint(130, 90));
    EXPECT_FALSE(canvas->isPanning());
    // The hand stays after the release because the view-drag tool is still chosen; with the middle
    // button the earlier cursor comes back.
    EXPECT_EQ(canvas->cursor().shape(), Qt::ClosedHandCursor);
}

TEST_F(CanvasTest, PanByPixelsScrolls)
{
    canvas->panByPixels(Point2(10, -20));
    // The picture moves 10 pixels right and 20 up, so the centre moves the other way: to 300 -
    // 7.65 in x and, because world y grows upwards, to 200 - 15.31 in y.
    expectNear(canvas->viewCentre(), Point2(300 - 10 * 0.7653061f, 200 - 20 * 0.7653061f));
}

// --- Pointer input reaches the tool unsnapped ----------------------------------------------

TEST_F(CanvasTest, ToolGetsUnsnappedWorldPointsInOrder)
{
    RecordingToolUnder under(3);
    canvas->setTool(3);
    // Drops whatever the tool logged while it was being set up, since the whole list is compared
    // below.
    RecordingTool::log.clear();
    // The release point differs from the last move, which shows that the release reports its own
    // position and not the one before.
    const QPoint a(101, 203), b(150, 260), c(170, 261);
    QTest::mousePress(canvas.get(), Qt::LeftButton, Qt::NoModifier, a);
    move(b, Qt::LeftButton);
    QTest::mouseRelease(canvas.get(), Qt::LeftButton, Qt::NoModifier, c);
    const QStringList expected = {
        RecordingTool::point(QStringLiteral("down"), canvas->screenToWorld(a)),
        RecordingTool::point(QStringLiteral("move"), canvas->screenToWorld(b)),
        RecordingTool::point(QStringLiteral("up"), canvas->screenToWorld(c)),
    };
    EXPECT_EQ(RecordingTool::log, expected);
    // With a 1 mm grid a snapped point would be whole millimetres.
    const Point2 wa = canvas->screenToWorld(a);
    // Pixel 101 lies 299 pixels left of the centre, at x = 300 - 228.83 = 71.17 mm, so it would
    // differ visibly from a snapped value.
    EXPECT_NE(wa.x, std::round(wa.x));
}

TEST_F(CanvasTest, NoDocumentMeansNoPointerInput)
{
    RecordingToolUnder under(3);
    canvas->setTool(3);
    RecordingTool::log.clear();
    // The tool stays active; only the document goes, so an empty log means that the canvas itself
    // held back press, move and release.
    CurrentDocument = nullptr;
    QTest::mousePress(canvas.get(), Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    move(QPoint(20, 20), Qt::LeftButton);
    QTest::mouseRelease(canvas.get(), Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
    EXPECT_TRUE(RecordingTool::log.isEmpty());
}

TEST_F(CanvasTest, OtherButtons)
{
    RecordingToolUnder under(2);
    canvas->setTool(ToolId_Line);
    RecordingTool::log.clear();
    QTest::mousePress(canvas.get(), Qt::RightButton, Qt::NoModifier, QPoint(10, 10));
    // A right press ends the tool's edit and is not passed on as a press.
    EXPECT_EQ(RecordingTool::log, QStringList{QStringLiteral("finishEdit")});
    QTest::mouseDClick(canvas.get(), Qt::MiddleButton, Qt::NoModifier, QPoint(10, 10));
    // QTest::mouseDClick sends ordinary presses and releases around the double click, so the tests
    // look for one entry instead of comparing the whole list.
    EXPECT_TRUE(host.take().contains(QStringLiteral("frameSelection")));
    RecordingTool::log.clear();
    QTest::mouseDClick(canvas.get(), Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    EXPECT_TRUE(RecordingTool::log.contains(
            RecordingTool::point(QStringLiteral("double"), canvas->screenToWorld(QPoint(10, 10)))));
}

// --- Keys ------------------------------------------------------------------------------------

TEST_F(CanvasTest, SpacePansAndReturns)
{
    RecordingToolUnder under(1);
    canvas->setTool(1);
    host.take();
    QTest::keyPress(canvas.get(), Qt::Key_Space);
    EXPECT_EQ(canvas->toolId(), int(ToolId_ViewDrag));
    // A held Space repeats as release and press pairs. Both are accepted but change nothing;
    // otherwise the tool would switch back and forth while the key is down, and the list below
    // would hold more than one setTool.
    EXPECT_TRUE(sendKey(canvas.get(), QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, true));
    EXPECT_TRUE(sendKey(canvas.get(), QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, true));
    EXPECT_EQ(host.take(), QStringList{QStringLiteral("setTool 10")});
    QTest::keyRelease(canvas.get(), Qt::Key_Space);
    EXPECT_EQ(host.take(), QStringList{QStringLiteral("setTool 1")});
    EXPECT_EQ(canvas->toolId(), 1);
}

TEST_F(CanvasTest, SpaceStartsNoPanDuringAnActiveEdit)
{
    RecordingToolUnder under(1);
    canvas->setTool(1);
    RecordingTool::activeEdit = true;
    host.take();
    // The key is still accepted, so it goes no further, but the tool must not be replaced under a
    // running edit. The release must not switch tools either, as no pan was begun.
    EXPECT_TRUE(sendKey(canvas.get(), QEvent::KeyPress, Qt::Key_Space));
    EXPECT_TRUE(sendKey(canvas.get(), QEvent::KeyRelease, Qt::Key_Space));
    EXPECT_TRUE(host.take().isEmpty());
    EXPECT_EQ(canvas->toolId(), 1);
}

TEST_F(CanvasTest, SpaceInAChosenViewDragToolKeepsIt)
{
    // Here view drag was chosen by the user and not borrowed by Space, so there is no earlier tool
    // for the release to return to.
    canvas->setTool(ToolId_ViewDrag);
    host.take();
    QTest::keyPress(canvas.get(), Qt::Key_Space);
    QTest::keyRelease(canvas.get(), Qt::Key_Space);
    EXPECT_TRUE(host.take().isEmpty());
    EXPECT_EQ(canvas->toolId(), int(ToolId_ViewDrag));
}

TEST_F(CanvasTest, EscapeInTheSelectionToolDeselectsAsOneStep)
{
    TestLayer layer(0);
    RectShape *r = rectOn(&layer, 10, 10);
    doc.addShape(r, false);
    selection.assign({r});
    RecordingToolUnder under(1);
    canvas->setTool(1);
    host.take();
    EXPECT_TRUE(sendKey(canvas.get(), QEvent::KeyPress, Qt::Key_Escape));
    EXPECT_EQ(selection.count(), 0);
    // The deselection is a single undo entry, and no tool change is sent to the host because the
    // selection tool is already active.
    EXPECT_EQ(GlobalUndoManager.undoList.count, 1);
    EXPECT_EQ(GlobalUndoManager.undoText(), QStringLiteral("Clear selection"));
    EXPECT_EQ(canvas->toolId(), 1);
    EXPECT_TRUE(host.take().isEmpty());
}

TEST_F(CanvasTest, EscapeFinishesAnEditOrReturnsToSelection)
{
    RecordingToolUnder under(4);
    canvas->setTool(4);
    // While the tool has an edit pending, Escape is spent on that edit and the tool stays; only
    // the next Escape, with nothing pending, goes back to the selection tool.
    RecordingTool::pendingEdit = true;
    host.take();
    sendKey(canvas.get(), QEvent::KeyPress, Qt::Key_Escape);
    EXPECT_TRUE(host.take().isEmpty());
    RecordingTool::pendingEdit = false;
    sendKey(canvas.get(), QEvent::KeyPress, Qt::Key_Escape);
    // The selection tool clears the window's hint line when it starts without a selection.
    EXPECT_EQ(host.take(), (QStringList{QStringLiteral("setTool 1"), QStringLiteral("clearHint"),
                                        QStringLiteral("updateSelectionActions")}));
}

TEST_F(CanvasTest, ArrowsNudgeAsSeenOnTheScreen)
{
    // Offsets are in world millimetres. A mirrored axis turns the sign round, so that the shape
    // still moves on the screen the way the arrow points. Ctrl and Shift select their own
    // increments, and both together give the fine step of 0.2 mm.
    struct Row { const char *name; bool mirrorX; bool mirrorY; int key; Qt::KeyboardModifiers mods; Point2 offset; };
    const Row rows[] = {
        {"right", false, false, Qt::Key_Right, Qt::NoModifier, {1, 0}},
        {"right mirrored", true, false, Qt::Key_Right, Qt::NoModifier, {-1, 0}},
        {"up", false, false, Qt::Key_Up, Qt::NoModifier, {0, 1}},
        {"up mirrored", false, true, Qt::Key_Up, Qt::NoModifier, {0, -1}},
        {"left ctrl", false, false, Qt::Key_Left, Qt::ControlModifier, {-2, 0}},
        {"down shift", false, false, Qt::Key_Down, Qt::ShiftModifier, {0, -30}},
        {"down ctrl shift", false, false, Qt::Key_Down, Qt::ControlModifier | Qt::ShiftModifier, {0, -0.2f}},
    };
    prefs.normalMoveIncrement = 1;
    prefs.controlMoveIncrement = 2;
    prefs.shiftMoveIncrement = 30;
    TestLayer layer(0);
    RectShape *r = rectOn(&layer, 100, 100);
    doc.addShape(r, false);
    selection.assign({r});
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        prefs.mirrorX = row.mirrorX;
        prefs.mirrorY = row.mirrorY;
        // Starts each row with an empty undo list, so the count of 1 and the newest step belong to
        // this key press.
        GlobalUndoManager.clear();
        const Point2 before = r->boundingBox().center();
        QTest::keyPress(canvas.get(), Qt::Key(row.key), row.mods);
        // Without this, the Ctrl or Shift of one row could carry over to the next.
        releaseModifiers(canvas.get());
        expectNear(r->boundingBox().center() - before, row.offset);
        ASSERT_EQ(GlobalUndoManager.undoList.count, 1);
        // The cast is unchecked: it relies on an arrow key pushing an UndoMoveShapes, and on the
        // assertion above that the list has an entry.
        auto *step = static_cast<UndoMoveShapes *>(GlobalUndoManager.newestUndo());
        expectNear(step->offset, row.offset);
        // The read-out follows the selection's centre.
        EXPECT_TRUE(host.position.startsWith(QStringLiteral("x: %1,").arg(double(r->boundingBox().center().x), 0, 'f', 2)));
    }
}

TEST_F(CanvasTest, HeldArrowIsOneUndoEntry)
{
    prefs.mirrorX = true;
    prefs.normalMoveIncrement = 1;
    TestLayer layer(0);
    RectShape *r = rectOn(&layer, 100, 100);
    doc.addShape(r, false);
    selection.assign({r});
    const Point2 before = r->boundingBox().center();
    // One press and four repeats make five moves of 1 mm, to the left in world terms because of
    // MirrorX. They merge into one entry of -5 mm, so a single undo brings the shape back to its
    // start.
    sendKey(canvas.get(), QEvent::KeyPress, Qt::Key_Right);
    for (int i = 0; i < 4; ++i)
        sendKey(canvas.get(), QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier, true);
    sendKey(canvas.get(), QEvent::KeyRelease, Qt::Key_Right);
    EXPECT_EQ(GlobalUndoManager.undoList.count, 1);
    expectNear(r->boundingBox().center() - before, Point2(-5, 0));
    GlobalUndoManager.undo();
    expectNear(r->boundingBox().center(), before);
}

TEST_F(CanvasTest, ArrowWithoutSelectionAddsNoStep)
{
    // The arrow is accepted even with nothing to move, but an empty move must not leave an undo
    // entry.
    EXPECT_TRUE(sendKey(canvas.get(), QEvent::KeyPress, Qt::Key_Left));
    EXPECT_EQ(GlobalUndoManager.undoList.count, 0);
}

TEST_F(CanvasTest, KeypadJogs)
{
    // With NumLock off the keypad sends End, Home and the arrows instead of digits. Only the
    // keypad modifier separates those arrows from the ones that nudge the selection, so both sets
    // of codes must lead to the same jog. World y points up, which makes 8 the positive y
    // direction.
    struct Row { int key; float dx; float dy; };
    const Row rows[] = {
        {Qt::Key_1, -1, -1}, {Qt::Key_2, 0, -1}, {Qt::Key_3, 1, -1}, {Qt::Key_4, -1, 0},
        {Qt::Key_6, 1, 0}, {Qt::Key_7, -1, 1}, {Qt::Key_8, 0, 1}, {Qt::Key_9, 1, 1},
        // NumLock off
        {Qt::Key_End, -1, -1}, {Qt::Key_Down, 0, -1}, {Qt::Key_PageDown, 1, -1},
        {Qt::Key_Left, -1, 0}, {Qt::Key_Right, 1, 0}, {Qt::Key_Home, -1, 1},
        {Qt::Key_Up, 0, 1}, {Qt::Key_PageUp, 1, 1},
    };
    canvas->setTool(1);
    host.take();
    for (const Row &r : rows) {
        SCOPED_TRACE(r.key);
        EXPECT_TRUE(sendKey(canvas.get(), QEvent::KeyPress, r.key, Qt::KeypadModifier));
        EXPECT_EQ(host.take(), QStringList{QStringLiteral("jogStep %1 %2 1").arg(r.dx).arg(r.dy)});
    }
    // Keypad 5 and a main-keyboard digit do not jog.
    sendKey(canvas.get(), QEvent::KeyPress, Qt::Key_5, Qt::KeypadModifier);
    sendKey(canvas.get(), QEvent::KeyPress, Qt::Key_4);
    EXPECT_TRUE(host.take().isEmpty());
    // Auto-repeat makes further steps.
    sendKey(canvas.get(), QEvent::KeyPress, Qt::Key_4, Qt::KeypadModifier, true);
    EXPECT_EQ(host.take(), QStringList{QStringLiteral("jogStep -1 0 1")});
}

TEST_F(CanvasTest, KeypadReachesTheTextTool)
{
    RecordingToolUnder under(ToolId_Text);
    canvas->setTool(ToolId_Text);
    host.take();
    RecordingTool::log.clear();
    // The recording tool claims this key, so the digit goes into the text and the machine does not
    // jog. The log shows the key code in hexadecimal: Key_4 is 0x34, giving "key 34".
    RecordingTool::consumedKey = Qt::Key_4;
    EXPECT_TRUE(sendKey(canvas.get(), QEvent::KeyPress, Qt::Key_4, Qt::KeypadModifier));
    EXPECT_TRUE(host.take().isEmpty());
    EXPECT_EQ(RecordingTool::log, QStringList{QStringLiteral("key %1").arg(Qt::Key_4, 0, 16)});
}

TEST_F(CanvasTest, ContinuousJog)
{
    host.continuous = true;
    canvas->setTool(1);
    host.take();
    sendKey(canvas.get(), QEvent::KeyPress, Qt::Key_6, Qt::KeypadModifier);
    // In continuous mode the machine runs from press to release, so the repeats between them are
    // accepted but must not send another start or an early stop. Each axis gets exactly one
    // pressed and one released call.
    EXPECT_TRUE(sendKey(canvas.get(), QEvent::KeyPress, Qt::Key_6, Qt::KeypadModifier, true));
    EXPECT_TRUE(sendKey(canvas.get(), QEvent::KeyRelease, Qt::Key_6, Qt::KeypadModifier, true));
    sendKey(canvas.get(), QEvent::KeyRelease, Qt::Key_6, Qt::KeypadModifier);
    sendKey(canvas.get(), QEvent::KeyPress, Qt::Key_2, Qt::KeypadModifier);
    sendKey(canvas.get(), QEvent::KeyRelease, Qt::Key_2, Qt::KeypadModifier);
    // A diagonal is no continuous jog and no step.
    EXPECT_FALSE(sendKey(canvas.get(), QEvent::KeyPress, Qt::Key_7, Qt::KeypadModifier));
    EXPECT_EQ(host.take(), (QStringList{QStringLiteral("jogPressed X 1"),
                                        QStringLiteral("jogReleased X 1"),
                                        QStringLiteral("jogPressed Y -1"),
                                        QStringLiteral("jogReleased Y -1")}));
}

TEST_F(CanvasTest, ZoomKeysDeleteAndUnusedKeys)
{
    canvas->setTool(1);
    host.take();
    EXPECT_TRUE(sendKey(canvas.get(), QEvent::KeyPress, Qt::Key_Plus));
    EXPECT_NEAR(canvas->zoom(), 0.98f * 1.25f, 1e-6f);
    // The equals key zooms in like plus, and minus undoes it: 1.25 × 1.25 × 0.8 = 1.25.
    EXPECT_TRUE(sendKey(canvas.get(), QEvent::KeyPress, Qt::Key_Equal));
    EXPECT_TRUE(sendKey(canvas.get(), QEvent::KeyPress, Qt::Key_Minus));
    EXPECT_NEAR(canvas->zoom(), 0.98f * 1.25f, 1e-5f);
    EXPECT_FALSE(sendKey(canvas.get(), QEvent::KeyRelease, Qt::Key_Plus));
    EXPECT_TRUE(sendKey(canvas.get(), QEvent::KeyPress, Qt::Key_Delete));
    EXPECT_TRUE(sendKey(canvas.get(), QEvent::KeyPress, Qt::Key_Backspace));
    // While text is being entered, Delete is still accepted but no longer removes the selection.
    // That is why three key presses lead to only two host calls.
    canvas->setTextEntryActive(true);
    EXPECT_TRUE(sendKey(canvas.get(), QEvent::KeyPress, Qt::Key_Delete));
    canvas->setTextEntryActive(false);
    EXPECT_EQ(host.take(), (QStringList{QStringLiteral("deleteSelection 0"),
                                        QStringLiteral("deleteSelection 0")}));
    // Keys the canvas has no use for stay unaccepted, so that Qt can offer them elsewhere.
    EXPECT_FALSE(sendKey(canvas.get(), QEvent::KeyPress, Qt::Key_F5));
    EXPECT_FALSE(sendKey(canvas.get(), QEvent::KeyPress, Qt::Key_A, Qt::ControlModifier));
    EXPECT_FALSE(sendKey(canvas.get(), QEvent::KeyPress, Qt::Key_Shift, Qt::ShiftModifier));
    EXPECT_FALSE(sendKey(canvas.get(), QEvent::KeyRelease, Qt::Key_F5));
    EXPECT_TRUE(host.take().isEmpty());
}

TEST_F(CanvasTest, LockedViewTakesOnlyZoomKeys)
{
    canvas->setTool(ToolId_ViewDrag);
    canvas->setViewLocked(true);
    host.take();
    // A locked view swallows keys by accepting them without acting, even F5, which an unlocked
    // canvas leaves unaccepted. Only the zoom keys still have an effect.
    EXPECT_TRUE(sendKey(canvas.get(), QEvent::KeyPress, Qt::Key_Delete));
    EXPECT_TRUE(sendKey(canvas.get(), QEvent::KeyPress, Qt::Key_4, Qt::KeypadModifier));
    EXPECT_TRUE(sendKey(canvas.get(), QEvent::KeyPress, Qt::Key_F5));
    EXPECT_TRUE(host.take().isEmpty());
    EXPECT_TRUE(sendKey(canvas.get(), QEvent::KeyPress, Qt::Key_Plus));
    EXPECT_NEAR(canvas->zoom(), 0.98f * 1.25f, 1e-6f);
}

TEST_F(CanvasTest, ToolConsumesKeysFirst)
{
    RecordingToolUnder under(3);
    canvas->setTool(3);
    // Delete would normally reach the host as deleteSelection; an empty host list shows that the
    // tool was asked first and that its claim ended the handling.
    RecordingTool::consumedKey = Qt::Key_Delete;
    host.take();
    EXPECT_TRUE(sendKey(canvas.get(), QEvent::KeyPress, Qt::Key_Delete));
    EXPECT_TRUE(host.take().isEmpty());
}

// --- The read-out ----------------------------------------------------------------------------

TEST_F(CanvasTest, ReadoutInMillimetresAndInches)
{
    RecordingToolUnder under(3);
    canvas->setTool(3);
    RecordingTool::status = QStringLiteral("tool says");
    canvas->updateCursorReadout(Point2(12.35f, 40.0f));
    EXPECT_EQ(host.position, QStringLiteral("x: 12.35, y: 40.00 mm  tool says"));
    // Inches are shown with three decimals, millimetres with two: 12.7 / 25.4 = 0.500 and 40 /
    // 25.4 = 1.575. The tool's status text follows after two spaces.
    prefs.unitsValue = 2;
    canvas->updateCursorReadout(Point2(12.7f, 40.0f));
    EXPECT_EQ(host.position, QStringLiteral("x: 0.500, y: 1.575 in  tool says"));
}

TEST_F(CanvasTest, ReadoutPullsToTheGridUnlessCtrl)
{
    // 20 px/mm: the pull reaches 1 mm × 0.05 mm/px × 5 = 0.25 mm.
    canvas->zoomBy(15.0f / 0.98f);
    ASSERT_NEAR(canvas->viewState().viewMmPerPixel, 0.05f, 1e-6f);
    // Two pixels right of the centre are 0.1 mm, within the reach of 0.25 mm, so the read-out
    // shows the grid point. Eight pixels are 0.4 mm and stay as they are.
    move(QPoint(402, 300));    // (300.1, 200)
    EXPECT_EQ(host.position, QStringLiteral("x: 300.00, y: 200.00 mm  "));
    move(QPoint(408, 292));    // (300.4, 200.4): 0.57 mm from the grid point
    EXPECT_EQ(host.position, QStringLiteral("x: 300.40, y: 200.40 mm  "));
    QTest::keyPress(canvas.get(), Qt::Key_Control, Qt::ControlModifier);
    move(QPoint(402, 300));
    EXPECT_EQ(host.position, QStringLiteral("x: 300.10, y: 200.00 mm  "));
    // Ctrl has to be up again before grid snapping is switched off, or the held key alone would
    // explain the unsnapped value.
    QTest::keyRelease(canvas.get(), Qt::Key_Control, Qt::NoModifier);
    prefs.gridSnapEnabledValue = false;
    move(QPoint(402, 300));
    EXPECT_EQ(host.position, QStringLiteral("x: 300.10, y: 200.00 mm  "));
}

// --- Tools -----------------------------------------------------------------------------------

TEST(ToolTable, NamesAndMissingIds)
{
    const char *names[] = {"Selection", "Line", "Rectangle", "Ellipse", "Polygon", "Text",
                           "PositionLaser", "Fillet", "BarCode", "ViewDrag", "NodeEdit",
                           "NodeHighlight", "StartPoints", "Two Point Rotate", "Warp", "Deform",
                           "ShapeMaker", "Scissor", "AddTabs", "Measure", "SlotResizer",
                           "PathTree"};
    for (int id = 1; id <= 22; ++id) {
        // CreateTool hands over ownership, so the smart pointer deletes each tool at the end of
        // its pass. Ids start at 1, the names array at 0.
        std::unique_ptr<UITool> tool(CreateTool(id, nullptr));
        ASSERT_TRUE(tool) << id;
        EXPECT_STREQ(tool->name(), names[id - 1]);
    }
    EXPECT_EQ(CreateTool(0, nullptr), nullptr);
    EXPECT_EQ(CreateTool(23, nullptr), nullptr);
    // Ids outside 1 to 22 cannot be registered, and an id takes one maker at a time, so the second
    // call for 5 fails. Removing it again matters because the table is shared: a maker left behind
    // would replace the polygon tool elsewhere.
    EXPECT_FALSE(RegisterToolMaker(23, &RecordingTool::make));
    ASSERT_TRUE(RegisterToolMaker(5, &RecordingTool::make));
    EXPECT_FALSE(RegisterToolMaker(5, &RecordingTool::make));
    EXPECT_TRUE(UnregisterToolMaker(5));
    EXPECT_FALSE(UnregisterToolMaker(5));
}

TEST_F(CanvasTest, SetToolCreatesAFreshToolEveryTime)
{
    RecordingToolUnder under(3);
    canvas->setTool(3);
    canvas->setTool(3);
    // Choosing the same id again builds a new tool and destroys the old one, so no state of an
    // unfinished edit survives.
    EXPECT_EQ(RecordingTool::constructed, 2);
    EXPECT_EQ(RecordingTool::log.count(QStringLiteral("destroyed")), 1);
    EXPECT_EQ(canvas->tool()->viewRect, canvas->geometry());
    canvas->setTool(23);
    // An id without a tool is still remembered as the current id, while the tool pointer is null.
    // Callers of tool() must allow for that.
    EXPECT_EQ(canvas->tool(), nullptr);
    EXPECT_EQ(canvas->toolId(), 23);
    // Without a tool keys fall through to the canvas's own.
    EXPECT_TRUE(sendKey(canvas.get(), QEvent::KeyPress, Qt::Key_Plus));
}

TEST_F(CanvasTest, ViewDragKeepsTheFirstSavedCursor)
{
    canvas->setCursor(Qt::CrossCursor);
    canvas->setTool(ToolId_ViewDrag);
    EXPECT_EQ(canvas->cursor().shape(), Qt::ClosedHandCursor);
    // Choosing view drag twice must not save the hand as the cursor to return to; the cross from
    // before the first call has to survive.
    canvas->setTool(ToolId_ViewDrag);
    canvas->setTool(3);
    EXPECT_FALSE(canvas->leftClickViewDrag());
    EXPECT_EQ(canvas->cursor().shape(), Qt::CrossCursor);
}

TEST_F(CanvasTest, NodeCursorSizeSetsPickRadiusAndCursorScale)
{
    // Cursor sizes are 32 pixels times the scale, cut to whole pixels: 32 × 0.66 = 21.12 gives 21.
    // The hot spot is half of that, rounded down, so it stays in the middle.
    struct Row { int setting; float radius; float scale; QSize size; QPoint hot; };
    const Row rows[] = {
        {0, 6, 0.66f, {21, 21}, {10, 10}},
        {1, 8, 0.75f, {24, 24}, {12, 12}},
        {2, 10, 1.0f, {32, 32}, {16, 16}},
        {3, 14, 1.25f, {40, 40}, {20, 20}},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.setting);
        prefs.nodeCursorSize = r.setting;
        // The preference is read when a tool is set, so a new size takes effect only through this
        // call.
        canvas->setTool(3);
        EXPECT_EQ(canvas->viewState().nodePickRadius, r.radius);
        EXPECT_EQ(canvas->viewState().cursorScale, r.scale);
        const QCursor c =
            UITool::cursor(UITool::Cursor_Point, canvas->viewState().cursorScale, prefs);
        EXPECT_EQ(c.pixmap().size(), r.size);
        EXPECT_EQ(c.hotSpot(), r.hot);
    }
    // A setting above the table acts like its largest entry, 3.
    prefs.nodeCursorSize = 7;
    canvas->setTool(3);
    EXPECT_EQ(canvas->viewState().nodePickRadius, 14.0f);
    EXPECT_EQ(canvas->viewState().cursorScale, 1.25f);
    const float scale = canvas->viewState().cursorScale;
    // The arrow and the I-beam are the system's own shapes and take no notice of the scale.
    EXPECT_EQ(UITool::cursor(UITool::Cursor_Arrow, scale, prefs).shape(), Qt::ArrowCursor);
    EXPECT_EQ(UITool::cursor(UITool::Cursor_IBeam, scale, prefs).shape(), Qt::IBeamCursor);
}

TEST_F(CanvasTest, DarkBackgroundInvertsTheCursors)
{
    prefs.nodeCursorSize = 2;
    canvas->setTool(3);
    const float scale = canvas->viewState().cursorScale;
    const QImage normal = UITool::cursor(UITool::Cursor_Point, scale, prefs).pixmap().toImage();
    prefs.darkBackground = true;
    const QImage dark = UITool::cursor(UITool::Cursor_Point, scale, prefs).pixmap().toImage();
    // The loop uses one set of coordinates for both images, so they must be equally large.
    ASSERT_EQ(normal.size(), dark.size());
    bool compared = false;
    for (int y = 0; y < normal.height(); ++y) {
        for (int x = 0; x < normal.width(); ++x) {
            const QColor a = normal.pixelColor(x, y), b = dark.pixelColor(x, y);
            // Only opaque pixels are compared; there, inverting means that each pair of red values
            // adds up to 255.
            if (a.alpha() != 255)
                continue;
            EXPECT_EQ(a.red() + b.red(), 255);
            EXPECT_EQ(b.alpha(), 255);
            compared = true;
        }
    }
    // Without an opaque pixel the loop would check nothing and pass, so at least one comparison is
    // required.
    EXPECT_TRUE(compared);
}

TEST_F(CanvasTest, DragRectColourFollowsTheScreenDirection)
{
    // Green stands for a drag to the left on the screen, red for one to the right. The start is
    // world x = 200; with MirrorX, world 300 lies to its left on the screen, so that row expects
    // green.
    struct Row { const char *name; bool mirrorX; float toX; bool green; };
    const Row rows[] = {
        {"right to left", false, 100, true},
        {"left to right", false, 300, false},
        {"mirrored, world rightwards", true, 300, true},
        {"mirrored, world leftwards", true, 100, false},
    };
    canvas->setTool(3);
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        prefs.mirrorX = r.mirrorX;
        canvas->updateTransform();
        QImage img(800, 600, QImage::Format_ARGB32);
        img.fill(Qt::white);
        {
            // The inner block ends the painter before the image is read.
            QPainter p(&img);
            canvas->tool()->paintDragRect(&p, Point2(200, 100), Point2(r.toX, 150));
        }
        // The most coloured pixel across the middle of the edge at y = 100.
        const Point2 mid = canvas->worldToScreen(Point2((200 + r.toX) / 2, 100));
        QColor c = Qt::white;
        for (int dy = -2; dy <= 2; ++dy) {
            const QColor q = img.pixelColor(int(mid.x), int(mid.y) + dy);
            // On the white page the lowest channel sum marks the strongest ink. Searching two rows
            // either side allows for the edge landing on a neighbouring row.
            if (q.red() + q.green() + q.blue() < c.red() + c.green() + c.blue())
                c = q;
        }
        if (r.green) {
            EXPECT_GT(c.green(), c.red());
        } else {
            EXPECT_GT(c.red(), c.green());
        }
    }
}

TEST_F(CanvasTest, SelectionAndViewNotificationsReachTheTool)
{
    RecordingToolUnder under(3);
    canvas->setTool(3);
    RecordingTool::log.clear();
    canvas->zoomBy(2);
    canvas->notifySelectionChanged();
    canvas->replayToolDrag();
    canvas->finishToolEdit();
    // Each canvas call reaches the tool as exactly one notification, in the order of the calls.
    EXPECT_EQ(RecordingTool::log, (QStringList{QStringLiteral("viewChanged"),
                                               QStringLiteral("selectionChanged"),
                                               QStringLiteral("refresh"),
                                               QStringLiteral("finishEdit")}));
    // Tool 3 is not the text tool, so the canvas reports the text as not taken.
    EXPECT_FALSE(canvas->forwardInputMethodEvent(QStringLiteral("a")));
}

TEST_F(CanvasTest, InputTextGoesToTheTextToolOnly)
{
    RecordingToolUnder under(ToolId_Text);
    canvas->setTool(ToolId_Text);
    RecordingTool::log.clear();
    EXPECT_TRUE(canvas->forwardInputMethodEvent(QStringLiteral("ab")));
    // Text arrives by two routes, the direct call and Qt's input-method event, and both must end
    // in the same tool call.
    QInputMethodEvent im;
    im.setCommitString(QStringLiteral("c"));
    QCoreApplication::sendEvent(canvas.get(), &im);
    EXPECT_EQ(RecordingTool::log, (QStringList{QStringLiteral("text ab"), QStringLiteral("text c")}));
}

namespace {

// The exposed rectangles of the paints a widget receives.
class PaintRecorder : public QObject
{
public:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            rects << static_cast<QPaintEvent *>(event)->rect();
        // Returning false lets the paint go on to the widget; the filter only watches.
        return false;
    }
    QVector<QRect> rects;
};

} // namespace

TEST_F(CanvasTest, SelectionAnimationRunsOnlyForASelection)
{
    TestLayer layer(0);
    RectShape *r = rectOn(&layer, 10, 10);
    r->translate(Point2(300, 200));
    doc.addShape(r, false);
    canvas->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(canvas.get()));
    EXPECT_FALSE(canvas->animating()) << "nothing selected, nothing moves";
    selection.assign({r});
    canvas->notifySelectionChanged();
    EXPECT_TRUE(canvas->animating());
    // Lets the full repaints caused by showing and selecting go by before the recorder is
    // installed; otherwise their large rectangles would fail the width check.
    QCoreApplication::processEvents();
    PaintRecorder paints;
    canvas->installEventFilter(&paints);
    // Waits for the first tick by polling, for up to 500 × 20 ms = 10 seconds, so a slow computer
    // does not fail the test.
    for (int i = 0; i < 500 && canvas->selectionAnimation() == 0.0f; ++i)
        QTest::qWait(20);
    EXPECT_GT(canvas->selectionAnimation(), 0.0f);
    // A tick repaints the selection's outline, not the bed: the 10 mm square is 13 px wide.
    QTRY_VERIFY_WITH_TIMEOUT(!paints.rects.isEmpty(), 30000);
    for (const QRect &painted : qAsConst(paints.rects))
        EXPECT_LE(painted.width(), 13 + 2 * 4 + 2) << painted.width();
    // While the host is busy the outline must stand still, so the value is compared exactly after
    // a wait long enough for ticks to have come.
    host.busy = true;
    const float held = canvas->selectionAnimation();
    QTest::qWait(250);
    EXPECT_EQ(canvas->selectionAnimation(), held);
    host.busy = false;

    // In the background the outline still moves (the window's own test reads its rate).
    host.active = false;
    QEvent deactivate(QEvent::WindowDeactivate);
    QCoreApplication::sendEvent(canvas.get(), &deactivate);
    EXPECT_TRUE(canvas->animating());
    const float inFront = canvas->selectionAnimation();
    // Asks only for a different value and not a larger one, so the test makes no demand on how the
    // animation value runs.
    EXPECT_TRUE(QTest::qWaitFor([&] { return canvas->selectionAnimation() != inFront; }, 30000));

    host.active = true;
    selection.assign({});
    canvas->notifySelectionChanged();
    EXPECT_FALSE(canvas->animating());
    // The recorder is a local, so it is taken off the canvas before it goes out of scope.
    canvas->removeEventFilter(&paints);
}

TEST_F(CanvasTest, BackgroundCaptureTogglesItsSaveAction)
{
    canvas->setBackgroundCapture(new BitmapShape());
    EXPECT_NE(canvas->backgroundCapture(), nullptr);
    canvas->clearBackgroundCapture();
    EXPECT_EQ(canvas->backgroundCapture(), nullptr);
    // The host hears of both changes: saving is switched on when a capture arrives and off when it
    // is cleared.
    EXPECT_EQ(host.take(), (QStringList{QStringLiteral("captureSave 1"),
                                        QStringLiteral("captureSave 0")}));
}

TEST_F(CanvasTest, RepaintRequestIsClearedAfterAMove)
{
    RecordingToolUnder under(3);
    canvas->setTool(3);
    // The tool asks for a repaint during the move. The canvas has to clear the request once
    // handled, or later events would find it still set.
    RecordingTool::requestRepaint = true;
    move(QPoint(50, 50));
    EXPECT_FALSE(canvas->tool()->repaintRequested);
}

// More canvas steps through the real window: where a move's snap carries the grabbed feature,
// the alignment guides of a move, a scale and a new text, the status bar's handle boxes, locked
// selections and the drag threshold, the polygon sides and top shear handles, and the canvas's
// own events (frame selection, zoom and the handles, the selection animation, input-method text,
// a resize), the read-out, cursors (also the hover's snap cursors), painting the user sees, and a
// device with a mirrored X axis.
#include "CanvasToolWindowFixture.h"

#include "CanvasDrag.h"
#include "ConnectionKind.h"
#include "ConnectionKinds.h"
#include "CutComboBox.h"
#include "DeviceProfile.h"
#include "DeviceSession.h"
#include "EditTextDialog.h"
#include "EditWindow.h"
#include "FakeJobProtocol.h"
#include "KeyboardModifiers.h"
#include "LaserPanel.h"
#include "ModelShape.h"
#include "PolygonShape.h"
#include "Prefs.h"
#include "ProgramPointers.h"
#include "ProtocolDescriptor.h"
#include "QDeviceComboBox.h"
#include "QTextOptions.h"
#include "TextShape.h"
#include "UITool.h"
#include "UndoNode.h"
#include "WorkArea.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QInputMethodEvent>
#include <QLabel>
#include <QPaintEvent>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

const ProtocolDescriptor mirrorMachineType(QStringLiteral("Mirror Canvas Machine"), QString(), 0, 1,
                                           []() -> Protocol * { return new FakeJobProtocol; });

class CanvasWindowSteps : public CanvasToolWindowTest
{
protected:
    void TearDown() override
    {
        // The preferences would delete a device left in their list; the window lets go of it first.
        if (mirrored && GlobalPrefs) {
            GlobalPrefs->deviceList.removeAll(mirrored.get());
            if (CurrentDevice == mirrored.get())
                window->laserPanel()->device().releaseDevice();
        }
        CanvasToolWindowTest::TearDown();
    }
    // A drag with the modifiers held only after the press (a Ctrl or Shift press bands).
    void dragHeldAfterPress(Point2 from, Point2 to, Qt::KeyboardModifiers held)
    {
        QTest::mousePress(canvas, Qt::LeftButton, Qt::NoModifier, at(from));
        KeyboardModifiers::hold(held);
        for (int k = 1; k <= 4; ++k)
            moveHeld(canvas, from + (to - from) * (float(k) / 4.0f));
        QTest::mouseRelease(canvas, Qt::LeftButton, held, at(to));
        KeyboardModifiers::release();
    }
    bool sameBounds(Shape *s, const Rect2 &r)
    {
        const Rect2 b = s->boundingBox();
        return std::fabs(b.x - r.x) < 1e-4f && std::fabs(b.y - r.y) < 1e-4f && std::fabs(b.width - r.width) < 1e-4f
                && std::fabs(b.height - r.height) < 1e-4f;
    }

    std::unique_ptr<DeviceProfile> mirrored; // outlives the window
};

} // namespace

// A move grabbed next to a corner carries that corner, not the pointer, onto what the pointer
// snaps to: another shape's corner, the crossing of two edges (over the nearer edge point), a
// grid point, or a corner 2 pixels from a grid point (the grid's penalty lets the corner win).
// Ctrl held during the drag turns the object snap off, and the move is the pointer's own.
TEST_F(CanvasWindowSteps, AMoveCarriesTheGrabbedCornerOntoTheSnapTarget)
{
    RectShape *a = rectAt({30.0f, 30.0f}, 20.0f, 20.0f); // (20, 20) to (40, 40)
    rectAt({90.0f, 70.0f}, 20.0f, 20.0f);               // (80, 60) to (100, 80)
    const float px = pixel;
    // Two long edges crossing at (138, 60), every corner and midpoint of theirs 17 px or more away
    // (a rectangle offers its nearest edge point only when none of those is in reach).
    rectAt({140.0f, 60.0f + 24.0f * px}, 4.0f, 80.0f * px); // x 138 from 60 - 16 px up
    rectAt({138.0f + 30.0f * px, 70.0f}, 120.0f * px, 20.0f); // y 60 from 138 - 30 px right
    rectAt({100.0f + 2.0f * px + 5.0f, 125.0f}, 10.0f, 10.0f); // lower left (100 + 2 px, 120)
    GlobalPrefs->setObjSnapEnabled(true);
    GlobalPrefs->setGridSnapValue(10.0f);
    child<QAction>("actionSelect")->trigger();
    click({20.0f, 30.0f});
    ASSERT_EQ(CurrentSelection->count(), 1);
    ASSERT_TRUE(CurrentSelection->contains(a));

    // Pressed 1 px inside the top-right corner (40, 40): the corner is the press snap.
    const Point2 press(40.0f - px, 40.0f - px);
    const struct {
        const char *what;
        bool grid;
        Qt::KeyboardModifiers held;
        Point2 drop;
        Point2 corner; // where the top-right corner ends
        float tolerance;
    } rows[] = {
            {"onto a corner", false, Qt::NoModifier, {80.0f + 2.0f * px, 60.0f - px}, {80.0f, 60.0f}, 1e-3f},
            {"onto a crossing", false, Qt::NoModifier, {138.0f + 2.0f * px, 60.0f + px}, {138.0f, 60.0f}, 1e-3f},
            {"onto a grid point", true, Qt::NoModifier, {70.0f + 2.0f * px, 50.0f + px}, {70.0f, 50.0f}, 1e-3f},
            {"a corner beats the grid", true, Qt::NoModifier, {100.0f, 120.0f}, {100.0f + 2.0f * px, 120.0f}, 1e-3f},
            // Ctrl: the pointer's travel, from the press point, not from the corner.
            {"Ctrl: no snap", false, Qt::ControlModifier, {80.0f + 3.0f * px, 60.0f - 2.0f * px},
             {80.0f + 4.0f * px, 60.0f - px}, 1.2f * px},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.what);
        GlobalPrefs->setGridSnapEnabled(row.grid);
        const int steps = undoCount();
        dragHeldAfterPress(press, row.drop, row.held);
        const Rect2 b = a->boundingBox();
        EXPECT_NEAR(b.x + b.width, row.corner.x, row.tolerance);
        EXPECT_NEAR(b.y + b.height, row.corner.y, row.tolerance);
        EXPECT_NEAR(b.width, 20.0f, 1e-3f);
        ASSERT_EQ(undoCount(), steps + 1) << "one move";
        child<QAction>("actionUndo")->trigger();
        expectBounds(a, 20.0f, 20.0f, 40.0f, 40.0f, 1e-3f);
    }
}

// With Alt held the alignment guides of the other shapes take the point: a move puts the
// selection's nearest edge on the guide, a scale puts the dragged edge (not the handle 10 pixels
// outside it) there, and only the matched axis is changed; the guide shows while the drag lasts.
TEST_F(CanvasWindowSteps, AltGuidesAlignTheMovedAndTheScaledEdge)
{
    RectShape *a = rectAt({25.0f, 30.0f}, 10.0f, 20.0f); // (20, 20) to (30, 40)
    rectAt({100.0f, 70.0f}, 40.0f, 20.0f);              // (80, 60) to (120, 80): x 80, 100, 120
    GlobalPrefs->setObjSnapEnabled(true);
    child<QAction>("actionSelect")->trigger();
    click({20.0f, 30.0f});
    ASSERT_TRUE(CurrentSelection->contains(a));
    const float px = pixel;

    {
        SCOPED_TRACE("move: the left edge (the press snap, its midpoint) 3 px right of x 80");
        const Point2 drop(80.0f + 3.0f * px, 33.0f);
        // While held, the guide shows as a line in (64, 0, 255, 96) along x 80, far beyond the
        // shapes; after the release it is gone.
        auto guideShown = [&] {
            canvas->repaint();
            const QImage image = canvas->grab().toImage();
            const QPoint p = at({80.0f, 130.0f});
            for (int k = -1; k <= 1; ++k) {
                const QColor c = image.pixelColor(p + QPoint(k, 0));
                if (c.blue() - c.green() > 60 && c.red() - c.green() > 10)
                    return true;
            }
            return false;
        };
        KeyboardModifiers::hold(Qt::AltModifier);
        QTest::mousePress(canvas, Qt::LeftButton, Qt::AltModifier, at({20.0f, 30.0f}));
        for (int k = 1; k <= 4; ++k)
            moveHeld(canvas, Point2(20.0f, 30.0f) + (drop - Point2(20.0f, 30.0f)) * (float(k) / 4.0f));
        EXPECT_TRUE(guideShown());
        QTest::mouseRelease(canvas, Qt::LeftButton, Qt::AltModifier, at(drop));
        KeyboardModifiers::release();
        EXPECT_FALSE(guideShown());
        const Rect2 b = a->boundingBox();
        EXPECT_NEAR(b.x, 80.0f, 1e-3f) << "on the guide";
        EXPECT_NEAR(b.y, 23.0f, px) << "y follows the pointer";
        child<QAction>("actionUndo")->trigger();
        expectBounds(a, 20.0f, 20.0f, 30.0f, 40.0f, 1e-3f);
    }
    {
        SCOPED_TRACE("without Alt: the pointer's move");
        const Point2 drop(80.0f + 3.0f * px, 33.0f);
        dragOnCanvas(canvas, {20.0f, 30.0f}, drop);
        EXPECT_NEAR(a->boundingBox().x, 80.0f + 3.0f * px, px);
        EXPECT_GT(a->boundingBox().x - 80.0f, 1.5f * px);
        child<QAction>("actionUndo")->trigger();
    }
    {
        SCOPED_TRACE("scale: the right side's handle dragged to 12 px right of x 80");
        const Point2 handle(30.0f + 10.0f * px, 30.0f);
        KeyboardModifiers::hold(Qt::AltModifier);
        dragOnCanvas(canvas, handle, {80.0f + 12.0f * px, 31.0f});
        KeyboardModifiers::release();
        expectBounds(a, 20.0f, 20.0f, 80.0f, 40.0f, 1e-3f);
        child<QAction>("actionUndo")->trigger();
        expectBounds(a, 20.0f, 20.0f, 30.0f, 40.0f, 1e-3f);
    }
}

// A new text started with Alt held lands on the guides through the other shapes' bounds: their
// centres, left or right, bottom or top, each axis on its own, both at a corner; without Alt it
// lands where it was clicked.
TEST_F(CanvasWindowSteps, ANewTextStartsOnTheAlignmentGuides)
{
    rectAt({100.0f, 70.0f}, 40.0f, 20.0f); // (80, 60) to (120, 80)
    GlobalPrefs->setObjSnapEnabled(true);
    const float px = pixel;
    const struct {
        const char *what;
        Qt::KeyboardModifiers held;
        Point2 clickAt;
        Point2 placed;
        bool alignedX, alignedY;
    } rows[] = {
            {"centre x", Qt::AltModifier, {100.0f + 2.0f * px, 20.0f}, {100.0f, 20.0f}, true, false},
            {"left", Qt::AltModifier, {80.0f - 2.0f * px, 20.0f}, {80.0f, 20.0f}, true, false},
            {"right", Qt::AltModifier, {120.0f + 2.0f * px, 20.0f}, {120.0f, 20.0f}, true, false},
            {"centre y", Qt::AltModifier, {20.0f, 70.0f + 2.0f * px}, {20.0f, 70.0f}, false, true},
            {"bottom", Qt::AltModifier, {20.0f, 60.0f - 2.0f * px}, {20.0f, 60.0f}, false, true},
            {"top", Qt::AltModifier, {20.0f, 80.0f + 2.0f * px}, {20.0f, 80.0f}, false, true},
            {"a corner", Qt::AltModifier, {120.0f + 3.0f * px, 80.0f + 2.0f * px}, {120.0f, 80.0f}, true, true},
            {"no Alt", Qt::NoModifier, {100.0f + 2.0f * px, 20.0f}, {100.0f + 2.0f * px, 20.0f}, false, false},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.what);
        child<QAction>("actionEditText")->trigger();
        click(row.clickAt, row.held);
        QTest::keyClicks(canvas, QStringLiteral("K"));
        child<QAction>("actionSelect")->trigger();
        ASSERT_EQ(CurrentDocument->shapeCount(), 2);
        auto *text = dynamic_cast<TextShape *>(CurrentDocument->lastShape());
        ASSERT_NE(text, nullptr);
        EXPECT_NEAR(text->transform.dx, row.placed.x, row.alignedX ? 1e-3f : px);
        EXPECT_NEAR(text->transform.dy, row.placed.y, row.alignedY ? 1e-3f : px);
        if (!row.alignedX)
            EXPECT_GT(std::fabs(text->transform.dx - 100.0f), 1.5f * px);
        child<QAction>("actionUndo")->trigger();
        ASSERT_EQ(CurrentDocument->shapeCount(), 1);
    }
}

// The status bar's Move, Size, Rotate and Shear boxes switch the selection's handles: a handle is
// painted and a drag on its place acts while its box is checked; when not, no square is painted
// and the drag is a rubber band (the shape stays).
// A locked selection has no handles and its shape does not move; a press that moves less than
// the drag threshold changes nothing; an emptied selection leaves the read-out without bounds.
TEST_F(CanvasWindowSteps, HandleBoxesLockedShapesAndTheDragThreshold)
{
    RectShape *wide = rectAt({40.0f, 30.0f}, 40.0f, 20.0f); // (20, 20) to (60, 40)
    child<QAction>("actionSelect")->trigger();
    click({20.0f, 30.0f});
    ASSERT_EQ(CurrentSelection->count(), 1);
    const float px = pixel;
    const Rect2 start = wide->boundingBox();
    const struct {
        const char *box;
        Point2 from, to;
        Point2 mark; // the centre of a handle square it shows
    } rows[] = {
            {"showMoveBox", {20.0f, 30.0f}, {30.0f, 35.0f}, {40.0f, 30.0f}},  // on the edge
            {"showSizeBox", {60.0f + 10.0f * px, 40.0f + 10.0f * px}, {70.0f, 45.0f}, {60.0f + 10.0f * px, 40.0f + 10.0f * px}},
            {"showRotateBox", {60.0f + 18.0f * px, 40.0f + 18.0f * px}, {40.0f, 60.0f}, {NAN, NAN}},
            {"showShearBox", {60.0f + 10.0f * px, 35.0f + 5.0f * px}, {60.0f + 10.0f * px, 45.0f}, {60.0f + 10.0f * px, 35.0f + 5.0f * px}},
    };
    // A handle square is a half-transparent dark grey over the background: well below 248.
    auto squareShown = [&](Point2 mark) {
        canvas->repaint();
        const QColor c = canvas->grab().toImage().pixelColor(at(mark));
        return c.red() < 200 && c.green() < 200 && c.blue() < 210;
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.box);
        auto *box = child<QAbstractButton>(row.box);
        ASSERT_NE(box, nullptr);
        ASSERT_TRUE(box->isChecked());
        if (!std::isnan(row.mark.x)) {
            EXPECT_TRUE(squareShown(row.mark)) << "checked: its handle is painted";
            box->click();
            EXPECT_FALSE(squareShown(row.mark)) << "unchecked: not painted";
            box->click();
        }
        dragOnCanvas(canvas, row.from, row.to);
        EXPECT_FALSE(sameBounds(wide, start)) << "checked: the handle acts";
        child<QAction>("actionUndo")->trigger();
        ASSERT_TRUE(sameBounds(wide, start));

        box->click();
        ASSERT_FALSE(box->isChecked());
        const int steps = undoCount();
        dragOnCanvas(canvas, row.from, row.to);
        EXPECT_TRUE(sameBounds(wide, start)) << "unchecked: no handle there";
        box->click();
        ASSERT_TRUE(box->isChecked());
        // The band may have changed the selection: take the shape again.
        if (undoCount() != steps || !CurrentSelection->contains(wide))
            click({20.0f, 30.0f});
        ASSERT_TRUE(CurrentSelection->contains(wide));
    }

    // Under the drag threshold (2 px) the press is a click; from it on, a move.
    const struct {
        float pixels;
        bool moves;
    } threshold[] = {{1.0f, false}, {4.0f, true}};
    for (const auto &t : threshold) {
        SCOPED_TRACE(t.pixels);
        const int steps = undoCount();
        QTest::mousePress(canvas, Qt::LeftButton, Qt::NoModifier, at({20.0f, 30.0f}));
        const QPoint to = at({20.0f, 30.0f}) + QPoint(int(t.pixels), 0);
        moveToPixel(to);
        QTest::mouseRelease(canvas, Qt::LeftButton, Qt::NoModifier, to);
        EXPECT_EQ(undoCount(), steps + (t.moves ? 1 : 0));
        EXPECT_EQ(sameBounds(wide, start), !t.moves);
        if (t.moves)
            child<QAction>("actionUndo")->trigger();
    }

    // Locked: no handle squares; a drag from the edge or from the old corner handle is a band
    // (rightward, holding nothing wholly, so the selection empties) and the shape stays. The
    // shape's own lock alone would keep it in place: the emptied selection shows the band.
    child<QAction>("actionLock_Selected_Shapes")->trigger();
    ASSERT_TRUE(wide->testUser(Shape::locked));
    const Point2 corner(60.0f + 10.0f * px, 40.0f + 10.0f * px);
    for (const Point2 from : {Point2(20.0f, 30.0f), corner}) {
        click({20.0f, 30.0f});
        ASSERT_TRUE(CurrentSelection->contains(wide));
        EXPECT_FALSE(squareShown(corner)) << "no scale handle";
        dragOnCanvas(canvas, from, from + Point2(15.0f, 10.0f));
        EXPECT_TRUE(sameBounds(wide, start));
        EXPECT_EQ(CurrentSelection->count(), 0) << "the press banded";
    }

    // An empty selection: the read-out is the position alone.
    click({20.0f, 30.0f});
    QTest::keyClick(canvas, Qt::Key_Escape);
    ASSERT_EQ(CurrentSelection->count(), 0);
    hover({100.0f, 100.0f});
    const QString shown = child<QLabel>("cursorLabel")->text();
    EXPECT_FALSE(shown.contains(QStringLiteral("Min ("))) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith(QStringLiteral(" mm  "))) << shown.toStdString();
}

// A single polygon shows its sides handle only while Ctrl is down (the hint says so): dragged onto the
// polygon's own +y axis it makes 3 sides, onto +x 20, half-way (45 degrees) 11 (0.5 x 17 + 3).
// The top shear handle slants the box along x by half the drag over its distance from the centre.
TEST_F(CanvasWindowSteps, PolygonSidesAndTheTopShearHandle)
{
    auto *poly = new PolygonShape(15.0f, 15.0f, 6);
    poly->translate(Point2(40.0f, 60.0f));
    poly->cutSetting = layerCutSetting(0, false);
    CurrentDocument->addShape(poly, true);
    child<QAction>("actionSelect")->trigger();
    // A click on the polygon's outline: its first vertex lies on the circle of radius 15.
    const Rect2 pb = poly->boundingBox();
    dragOnCanvas(canvas, {pb.x - 10.0f, pb.y - 10.0f}, {pb.x + pb.width + 10.0f, pb.y + pb.height + 10.0f});
    ASSERT_EQ(CurrentSelection->count(), 1);
    ASSERT_TRUE(CurrentSelection->contains(poly));
    EXPECT_EQ(child<QLabel>("messageLabel")->text(), QStringLiteral("Hold the (Ctrl/⌘) key to show the polygon sides control"));

    // The handle of 6 sides: angle 3 x 0.09239978 from +y, on the radius 15.
    const float angle = 3.0f * 0.09239978f;
    const Point2 handle(40.0f + 15.0f * std::sin(angle), 60.0f + 15.0f * std::cos(angle));
    // Shown (a (128, 0, 255, 128) circle) only while Ctrl is down.
    auto sidesHandleShown = [&] {
        canvas->repaint();
        const QColor c = canvas->grab().toImage().pixelColor(at(handle));
        return c.blue() - c.green() > 80 && c.red() - c.green() > 30;
    };
    EXPECT_FALSE(sidesHandleShown());
    QTest::keyPress(canvas, Qt::Key_Control);
    EXPECT_TRUE(sidesHandleShown());
    QTest::keyRelease(canvas, Qt::Key_Control);
    EXPECT_FALSE(sidesHandleShown());

    const struct {
        Point2 to;
        int sides;
    } rows[] = {{{40.0f, 75.0f}, 3}, {{55.0f, 60.0f}, 20}, {{50.0f, 70.0f}, 11}, {{60.0f, 40.0f}, 20}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.sides);
        const UndoNode *before = GlobalUndoManager.newestUndo();
        QTest::keyPress(canvas, Qt::Key_Control);
        dragOnCanvas(canvas, handle, row.to);
        QTest::keyRelease(canvas, Qt::Key_Control);
        EXPECT_EQ(poly->sides, row.sides);
        child<QAction>("actionUndo")->trigger();
        EXPECT_EQ(GlobalUndoManager.newestUndo(), before) << "one entry for the drag";
        EXPECT_EQ(poly->sides, 6);
    }

    // Top shear: a box (20, 20)-(60, 40), the handle at (50 + 5 px, 40 + 10 px), 10 + 5 px right of
    // the centre x 40; 4 mm to the right gives hx = 4 / (10 + 5 px) / 2 and the width 40 + 20 hx.
    RectShape *wide = rectAt({40.0f, 30.0f}, 40.0f, 20.0f);
    click({20.0f, 30.0f});
    ASSERT_TRUE(CurrentSelection->contains(wide));
    const float px = pixel;
    const Point2 shear(50.0f + 5.0f * px, 40.0f + 10.0f * px);
    const float hx = 4.0f / (10.0f + 5.0f * px) * 0.5f;
    dragOnCanvas(canvas, shear, shear + Point2(4.0f, 0.0f));
    const Rect2 b = wide->boundingBox();
    EXPECT_NEAR(b.y, 20.0f, 1e-3f);
    EXPECT_NEAR(b.height, 20.0f, 1e-3f);
    EXPECT_NEAR(b.width, 40.0f + 20.0f * hx, 0.1f * 20.0f * hx);
    EXPECT_NEAR(b.x + b.width / 2, 40.0f, 1e-3f) << "about the centre";
    child<QAction>("actionUndo")->trigger();
    expectBounds(wide, 20.0f, 20.0f, 60.0f, 40.0f, 1e-3f);
}

// The canvas's own events through the window: Frame Selection zooms to the selection's bounds
// (centre their middle, zoom min(bed / size) x 0.96); a zoom tells the selection tool, whose
// handles then sit 10 pixels out at the new scale, and so after a wheel zoom; the selection animation runs only with a
// selection, in the background too; an input-method commit is typed into a text; a resize reaches the tool.
TEST_F(CanvasWindowSteps, CanvasEventsReachTheViewAndTheTool)
{
    RectShape *wide = rectAt({40.0f, 30.0f}, 40.0f, 20.0f); // (20, 20) to (60, 40)
    child<QAction>("actionSelect")->trigger();
    click({20.0f, 30.0f});
    ASSERT_EQ(CurrentSelection->count(), 1);

    child<QAction>("actionFrame_Selection")->trigger();
    const Point2 bed = WorkArea::instance().viewSize();
    EXPECT_EQ(canvas->viewCentre(), Point2(40.0f, 30.0f));
    EXPECT_NEAR(canvas->zoom(), std::min(bed.x / 40.0f, bed.y / 20.0f) * 0.96f, 1e-4f);

    // Several times closer: the corner handle is 10 of the new pixels out (at the old scale it
    // would lie far more than the 8-pixel pick radius away).
    const float px = std::fabs(canvas->screenToWorld(Point2(1.0f, 0.0f)).x - canvas->screenToWorld(Point2(0.0f, 0.0f)).x);
    const Point2 handle(60.0f + 10.0f * px, 40.0f + 10.0f * px);
    KeyboardModifiers::hold(Qt::ShiftModifier);
    ASSERT_LT(px, 0.5f * pixel);
    dragOnCanvas(canvas, handle, handle + Point2(-4.0f, 0.0f));
    KeyboardModifiers::release();
    expectBounds(wide, 20.0f, 20.0f, 56.0f, 40.0f, 3.0f * px);
    child<QAction>("actionUndo")->trigger();

    // Eight wheel notches out (0.85^8 = 0.272): the handle follows to 10 of the new pixels.
    for (int k = 0; k < 8; ++k) {
        const QPoint middle = canvas->rect().center();
        QWheelEvent event(QPointF(middle), QPointF(canvas->mapToGlobal(middle)), QPoint(), QPoint(0, -120),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(canvas, &event);
    }
    {
        const float wide10 = 10.0f * std::fabs(canvas->screenToWorld(Point2(1.0f, 0.0f)).x
                                               - canvas->screenToWorld(Point2(0.0f, 0.0f)).x);
        ASSERT_GT(wide10, 30.0f * px);
        const Point2 corner(60.0f + wide10, 40.0f + wide10);
        KeyboardModifiers::hold(Qt::ShiftModifier);
        dragOnCanvas(canvas, corner, corner + Point2(10.0f, 0.0f));
        KeyboardModifiers::release();
        expectBounds(wide, 20.0f, 20.0f, 70.0f, 40.0f, 0.3f * wide10);
        child<QAction>("actionUndo")->trigger();
    }
    canvas->zoomToRect({-50.0f, -50.0f}, {150.0f, 150.0f});

    // The animation counter moves with a selection and stands without one. With another window
    // in front it moves on, and a tick repaints only when it makes the counter even: at most
    // one paint of the outline every two ticks, so every 200 ms.
    {
        const float before = canvas->selectionAnimation();
        EXPECT_TRUE(QTest::qWaitFor([&] { return canvas->selectionAnimation() != before; }, 30000));

        QWidget other;
        other.resize(200, 100);
        other.show();
        other.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
        ASSERT_FALSE(window->isActiveWindow());
        QCoreApplication::processEvents();
        struct OutlinePaints : QObject
        {
            bool eventFilter(QObject *watched, QEvent *event) override
            {
                // The outline's own repaints; a paint of the whole canvas has another cause.
                if (event->type() == QEvent::Paint
                    && static_cast<QPaintEvent *>(event)->rect() != static_cast<QWidget *>(watched)->rect())
                    ++count;
                return false;
            }
            int count = 0;
        } paints;
        canvas->installEventFilter(&paints);
        const int from = int(canvas->selectionAnimation());
        const auto ticks = [&] { return (int(canvas->selectionAnimation()) - from + 101) % 101; };
        EXPECT_TRUE(QTest::qWaitFor([&] { return ticks() >= 8; }, 10000)) << "the outline moves in the background";
        QCoreApplication::processEvents();
        const int ticked = ticks();
        canvas->removeEventFilter(&paints);
        EXPECT_GE(paints.count, 1);
        EXPECT_LE(paints.count, ticked / 2 + 1) << ticked << " ticks";
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        QTest::keyClick(canvas, Qt::Key_Escape);
        ASSERT_EQ(CurrentSelection->count(), 0);
        QTest::qWait(150);
        const float still = canvas->selectionAnimation();
        QTest::qWait(350);
        EXPECT_EQ(canvas->selectionAnimation(), still);
    }

    // A resize hands the canvas's new geometry to the tool.
    const QRect before = canvas->geometry();
    window->resize(1400, 950);
    EXPECT_TRUE(QTest::qWaitFor([&] { return canvas->geometry() != before; }, 30000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return canvas->tool() && canvas->tool()->viewRect == canvas->geometry(); }, 30000));
    window->resize(1200, 800);
    EXPECT_TRUE(QTest::qWaitFor([&] { return canvas->tool() && canvas->tool()->viewRect == canvas->geometry(); }, 30000));

    // Input-method text while a text is typed.
    canvas->zoomToRect({-50.0f, -50.0f}, {150.0f, 150.0f});
    child<QAction>("actionEditText")->trigger();
    click({20.0f, 100.0f});
    QInputMethodEvent ime(QString(), {});
    ime.setCommitString(QString::fromUtf8("Hé"));
    QCoreApplication::sendEvent(canvas, &ime);
    child<QAction>("actionSelect")->trigger();
    auto *text = dynamic_cast<TextShape *>(CurrentDocument->lastShape());
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text, QString::fromUtf8("Hé"));
}

// A guide line dragged out of the left ruler follows the object snap: released near a corner it
// stands on the corner's x; with Ctrl held (the snap inverted) on the pointer's own x; Alt
// widens the snap's reach threefold.
TEST_F(CanvasWindowSteps, AGuideLineFollowsTheObjectSnap)
{
    rectAt({40.0f, 30.0f}, 40.0f, 20.0f); // corners at x 20 and 60
    GlobalPrefs->setObjSnapEnabled(true);
    child<QAction>("actionSelect")->trigger();
    const float px = pixel;
    const struct {
        const char *what;
        Qt::KeyboardModifiers held;
        Point2 release;
        float x;
        float tolerance;
    } rows[] = {
            {"snapped to the corner", Qt::NoModifier, {60.0f + 3.0f * px, 40.0f + 2.0f * px}, 60.0f, 1e-3f},
            {"Ctrl: the pointer's x", Qt::ControlModifier, {60.0f + 3.0f * px, 40.0f + 2.0f * px}, 60.0f + 3.0f * px, 0.6f * px},
            // "ObjSnap" is 10 px; Alt triples it.
            {"20 px: beyond the reach", Qt::NoModifier, {60.0f + 20.0f * px, 40.0f + 2.0f * px}, 60.0f + 20.0f * px, 0.6f * px},
            {"20 px with Alt: in reach", Qt::AltModifier, {60.0f + 20.0f * px, 40.0f + 2.0f * px}, 60.0f, 1e-3f},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.what);
        const int shapes = CurrentDocument->shapeCount();
        const QPoint press(3, at(row.release).y());
        QTest::mousePress(canvas, Qt::LeftButton, Qt::NoModifier, press);
        KeyboardModifiers::hold(row.held);
        const QPoint to = at(row.release);
        for (int k = 1; k <= 4; ++k)
            moveToPixel(press + (to - press) * k / 4);
        QTest::mouseRelease(canvas, Qt::LeftButton, row.held, to);
        KeyboardModifiers::release();
        ASSERT_EQ(CurrentDocument->shapeCount(), shapes + 1);
        const Rect2 guide = CurrentDocument->lastShape()->boundingBox();
        EXPECT_EQ(guide.width, 0.0f);
        EXPECT_NEAR(guide.x, row.x, row.tolerance);
        if (row.tolerance > 1e-3f)
            EXPECT_GT(std::fabs(guide.x - 60.0f), 2.0f * px);
        child<QAction>("actionUndo")->trigger();
        ASSERT_EQ(CurrentDocument->shapeCount(), shapes);
    }
}

// A single text's bend handle sits on its baseline at 0.45 of its width; dragged 10 mm up it
// bends the text through that point (one entry); a double-click on it straightens the text; with
// "AlwaysTextDlg" a double-click on the text opens the text dialog.
TEST_F(CanvasWindowSteps, TheTextBendHandleBendsAndADoubleClickStraightens)
{
    GlobalPrefs->fontRecents.clear();
    child<QAction>("actionEditText")->trigger();
    click({0.0f, 60.0f});
    QTest::keyClicks(canvas, QStringLiteral("Bend me"));
    child<QAction>("actionSelect")->trigger();
    auto *text = dynamic_cast<TextShape *>(CurrentDocument->lastShape());
    ASSERT_NE(text, nullptr);
    ASSERT_TRUE(CurrentSelection->contains(text));
    ASSERT_EQ(CurrentSelection->count(), 1);
    ASSERT_EQ(GlobalPrefs->fontRecents.size(), 1) << "the new text's font is a recent one";
    EXPECT_EQ(GlobalPrefs->fontRecents.first().name, text->font.name);
    ASSERT_FALSE(text->bendEnabled);
    const float w = text->boundingBox().width;
    ASSERT_GT(w, 20.0f * pixel);
    const Point2 origin(text->transform.dx, text->transform.dy);
    const Point2 handle = origin + Point2(0.45f * w, 0.0f);
    const UndoNode *before = GlobalUndoManager.newestUndo();
    dragOnCanvas(canvas, handle, handle + Point2(0.0f, 10.0f));
    ASSERT_TRUE(text->bendEnabled);
    EXPECT_NEAR(text->bendHandle.x, 0.45f * w, pixel);
    EXPECT_NEAR(text->bendHandle.y, 10.0f, pixel);
    const Point2 bent = text->bendHandle;
    child<QAction>("actionUndo")->trigger();
    EXPECT_EQ(GlobalUndoManager.newestUndo(), before) << "the drag was one entry";
    EXPECT_FALSE(text->bendEnabled);
    child<QAction>("actionRedo")->trigger();
    ASSERT_TRUE(text->bendEnabled);

    const int steps = undoCount();
    QTest::mouseDClick(canvas, Qt::LeftButton, Qt::NoModifier, at(origin + bent));
    EXPECT_FALSE(text->bendEnabled);
    // Straight again, the layout puts the handle back on the baseline.
    EXPECT_NEAR(text->bendHandle.x, 0.45f * w, 1e-3f);
    EXPECT_EQ(text->bendHandle.y, 0.0f);
    // The clear joins the bend's step on the same text: still one entry, and its undo is straight.
    EXPECT_EQ(undoCount(), steps);
    child<QAction>("actionUndo")->trigger();
    EXPECT_FALSE(text->bendEnabled);
    EXPECT_EQ(GlobalUndoManager.newestUndo(), before);
    EXPECT_TRUE(CurrentSelection->contains(text)) << "the release after the double-click selects nothing else";

    // With "AlwaysTextDlg" a double-click on the text opens the text dialog instead of typing.
    GlobalPrefs->alwaysTextDlg = true;
    const Rect2 tb = text->boundingBox();
    QTest::mouseDClick(canvas, Qt::LeftButton, Qt::NoModifier, at({tb.x + tb.width * 0.2f, tb.y + tb.height / 2}));
    EditTextDialog *dialog = nullptr;
    EXPECT_TRUE(QTest::qWaitFor([&] { return (dialog = window->findChild<EditTextDialog *>()) != nullptr; }, 30000));
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->shape, text) << "the dialog edits this text";
    EXPECT_NE(QLatin1String(canvas->tool()->name()), QLatin1String("Text")) << "not typed on the canvas";
    dialog->reject();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// What the user sees while dragging and typing: a rubber band pulled to the right is red, to the
// left green; the caret of a text being typed stands at its end, after Home at its start.
TEST_F(CanvasWindowSteps, TheBandColourAndTheCaretShowOnTheCanvas)
{
    GlobalPrefs->antialiasing = false;
    child<QAction>("actionSelect")->trigger();
    // The colour of the band's top edge half-way along, the most coloured of three pixels.
    auto bandEdge = [&](Point2 a, Point2 b) {
        QTest::mousePress(canvas, Qt::LeftButton, Qt::NoModifier, at(a));
        for (int k = 1; k <= 4; ++k)
            moveHeld(canvas, a + (b - a) * (float(k) / 4.0f));
        canvas->repaint();
        const QImage image = canvas->grab().toImage();
        QTest::mouseRelease(canvas, Qt::LeftButton, Qt::NoModifier, at(b));
        const QPoint top = at({(a.x + b.x) / 2, std::max(a.y, b.y)});
        QColor best(248, 248, 248);
        for (int k = -1; k <= 1; ++k) {
            const QColor c = image.pixelColor(top + QPoint(0, k));
            if (std::abs(c.red() - c.green()) > std::abs(best.red() - best.green()))
                best = c;
        }
        return best;
    };
    const QColor right = bandEdge({10.0f, 10.0f}, {60.0f, 50.0f});
    EXPECT_GT(right.red() - right.green(), 60) << "rightward: red";
    const QColor left = bandEdge({60.0f, 50.0f}, {10.0f, 10.0f});
    EXPECT_GT(left.green() - left.red(), 30) << "leftward: green";

    // The caret: magenta (255, 0, 255) pixels near the text's right end, then near its left end.
    child<QAction>("actionEditText")->trigger();
    click({20.0f, 80.0f});
    QTest::keyClicks(canvas, QStringLiteral("WWWW"));
    auto *text = dynamic_cast<TextShape *>(CurrentDocument->lastShape());
    ASSERT_NE(text, nullptr);
    const Rect2 b = text->boundingBox();
    ASSERT_GT(b.width, 30.0f * pixel);
    auto caretNear = [&](float x) {
        canvas->repaint();
        const QImage image = canvas->grab().toImage();
        const QPoint lo = at({x, b.y}), hi = at({x, b.y + b.height});
        int found = 0;
        for (int y = std::min(lo.y(), hi.y()) - 2; y <= std::max(lo.y(), hi.y()) + 2; ++y)
            for (int dx = -4; dx <= 4; ++dx) {
                const QColor c = image.pixelColor(lo.x() + dx, y);
                if (c.red() > 180 && c.blue() > 180 && c.green() < 90)
                    ++found;
            }
        return found;
    };
    EXPECT_GT(caretNear(b.x + b.width), 0) << "at the end";
    EXPECT_EQ(caretNear(b.x), 0);
    QTest::keyClick(canvas, Qt::Key_Home);
    EXPECT_GT(caretNear(b.x), 0) << "after Home, at the start";
    EXPECT_EQ(caretNear(b.x + b.width), 0);
    child<QAction>("actionSelect")->trigger();
}

// Each tool made by the window scales the shared cursors by the "NodeCursorSize" setting of the
// moment (0.66, 0.75, 1.0, 1.25 of the picture and its hot spot), shown colour-inverted on a
// dark background; it gets the canvas's geometry as its view.
TEST_F(CanvasWindowSteps, ToolCursorsFollowTheCursorSizeAndTheBackground)
{
    const QImage picture = QPixmap(QStringLiteral(":/res/icons/Cursor-TwoPointRot.png")).toImage();
    ASSERT_FALSE(picture.isNull());
    const struct {
        int size;
        float scale;
        bool dark;
    } rows[] = {{0, 0.66f, false}, {1, 0.75f, false}, {2, 1.0f, false}, {3, 1.25f, false}, {2, 1.0f, true}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.size);
        GlobalPrefs->nodeCursorSize = row.size;
        GlobalPrefs->darkBackground = row.dark;
        child<QAction>("actionTwo_Point_Rotate_Scale")->trigger();
        ASSERT_NE(canvas->tool(), nullptr);
        EXPECT_EQ(canvas->tool()->viewRect, canvas->geometry());
        hover({100.0f, 100.0f});
        const QCursor shown = canvas->cursor();
        ASSERT_EQ(shown.shape(), Qt::BitmapCursor);
        const QImage image = shown.pixmap().toImage();
        EXPECT_EQ(image.width(), int(float(picture.width()) * row.scale));
        EXPECT_EQ(image.height(), int(float(picture.height()) * row.scale));
        EXPECT_EQ(shown.hotSpot(), QPoint(int(2.0f * row.scale), int(2.0f * row.scale)));
        if (row.size == 2) {
            // At scale 1 the picture itself; an opaque pixel with its RGB inverted when dark.
            for (int y = 0; y < picture.height(); ++y)
                for (int x = 0; x < picture.width(); ++x) {
                    const QColor source = picture.pixelColor(x, y);
                    if (source.alpha() < 255 || source.red() == 255 - source.red())
                        continue;
                    const QColor got = image.pixelColor(x, y);
                    EXPECT_EQ(got.red(), row.dark ? 255 - source.red() : source.red()) << x << "," << y;
                    y = picture.height();
                    break;
                }
        }
        child<QAction>("actionSelect")->trigger();
    }
    GlobalPrefs->darkBackground = false;
}

// The canvas's buttons and keys beyond the view: a right press ends the line being drawn (the
// next clicks start another path), a middle double-click frames the selection, Escape ends a
// tool's pending edit or, with none, returns to the selection tool; Space pans only when the tool
// has no drag under way, and its auto-repeats neither start a second pan nor lose the tool to go
// back to; choosing the current tool again starts it afresh.
TEST_F(CanvasWindowSteps, ButtonsAndKeysReachTheToolsAndTheWindow)
{
    auto toolName = [&] { return canvas->tool() ? QString::fromLatin1(canvas->tool()->name()) : QString(); };
    {
        SCOPED_TRACE("right press ends the line");
        child<QAction>("actionDraw_Lines")->trigger();
        click({10.0f, 10.0f});
        click({50.0f, 10.0f});
        click({50.0f, 50.0f});
        QTest::mousePress(canvas, Qt::RightButton, Qt::NoModifier, at({80.0f, 80.0f}));
        QTest::mouseRelease(canvas, Qt::RightButton, Qt::NoModifier, at({80.0f, 80.0f}));
        EXPECT_EQ(toolName(), QStringLiteral("Line"));
        click({100.0f, 100.0f});
        click({120.0f, 100.0f});
        child<QAction>("actionSelect")->trigger();
        EXPECT_EQ(CurrentDocument->shapeCount(), 2) << "two paths, not one of five points";
    }
    {
        SCOPED_TRACE("middle double-click frames the selection");
        RectShape *box = rectAt({40.0f, 30.0f}, 40.0f, 20.0f);
        click({20.0f, 30.0f}); // its left edge, with the selection tool
        ASSERT_EQ(CurrentSelection->count(), 1);
        ASSERT_TRUE(CurrentSelection->contains(box));
        QTest::mouseDClick(canvas, Qt::MiddleButton, Qt::NoModifier, at({0.0f, 0.0f}));
        EXPECT_EQ(canvas->viewCentre(), Point2(40.0f, 30.0f));
        canvas->zoomToRect({-50.0f, -50.0f}, {150.0f, 150.0f});
        QTest::keyClick(canvas, Qt::Key_Escape);
        ASSERT_EQ(CurrentSelection->count(), 0);
    }
    {
        SCOPED_TRACE("Escape");
        child<QAction>("actionDraw_Lines")->trigger();
        click({10.0f, 120.0f});
        QTest::keyClick(canvas, Qt::Key_Escape);
        EXPECT_EQ(toolName(), QStringLiteral("Line")) << "a pending line ends, the tool stays";
        QTest::keyClick(canvas, Qt::Key_Escape);
        EXPECT_EQ(toolName(), QStringLiteral("Selection")) << "nothing pending: back to selecting";
        EXPECT_EQ(window->currentTool(), 1);
    }
    {
        SCOPED_TRACE("Space");
        RectShape *box = rectAt({100.0f, 30.0f}, 20.0f, 20.0f);
        child<QAction>("actionSelect")->trigger();
        QTest::mousePress(canvas, Qt::LeftButton, Qt::NoModifier, at({90.0f, 30.0f}));
        QTest::keyPress(canvas, Qt::Key_Space);
        EXPECT_EQ(toolName(), QStringLiteral("Selection")) << "a press under way: no pan";
        QTest::keyRelease(canvas, Qt::Key_Space);
        QTest::mouseRelease(canvas, Qt::LeftButton, Qt::NoModifier, at({90.0f, 30.0f}));
        ASSERT_TRUE(CurrentSelection->contains(box));

        child<QAction>("actionRectangle")->trigger();
        QTest::keyPress(canvas, Qt::Key_Space);
        ASSERT_EQ(toolName(), QStringLiteral("ViewDrag"));
        for (int k = 0; k < 3; ++k) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "), true);
            QCoreApplication::sendEvent(canvas, &press);
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "), true);
            QCoreApplication::sendEvent(canvas, &release);
        }
        EXPECT_EQ(toolName(), QStringLiteral("ViewDrag")) << "auto-repeats change nothing";
        QTest::keyRelease(canvas, Qt::Key_Space);
        EXPECT_EQ(toolName(), QStringLiteral("Rectangle")) << "back to the tool before the pan";
        EXPECT_EQ(window->currentTool(), 3);
    }
    {
        SCOPED_TRACE("the same tool again");
        auto *message = child<QLabel>("messageLabel");
        child<QAction>("actionTwo_Point_Rotate_Scale")->trigger();
        click({50.0f, 50.0f});
        ASSERT_EQ(message->text(), QStringLiteral("Click and drag the 2nd point, where you will rotate from"));
        child<QAction>("actionTwo_Point_Rotate_Scale")->trigger();
        EXPECT_EQ(message->text(), QStringLiteral("Select the first point - the center of rotation"));
        child<QAction>("actionSelect")->trigger();
    }
}

// A single 3-D model shows its own handles: the side one 28 pixels out scales the model along
// that axis by the pointer's distance from the centre over the press's; the one 54 pixels beyond
// the right side tilts it about x by a whole degree per degree of drag (10 mm a radian), in steps
// chosen by the modifiers, the read-out showing the angle brought into (-180, 180].
TEST_F(CanvasWindowSteps, ModelHandlesScaleAndTiltTheModel)
{
    auto *model = new ModelShape;
    for (float x : {-10.0f, 10.0f})
        for (float y : {-5.0f, 5.0f})
            for (float z : {-2.0f, 2.0f})
                model->vertices.append(Point3(x, y, z));
    model->meshChanged();
    model->translate(Point2(40.0f, 30.0f));
    model->cutSetting = layerCutSetting(0, false);
    CurrentDocument->addShape(model, true);
    child<QAction>("actionSelect")->trigger();
    child<QAction>("actionSelect_All")->trigger();
    ASSERT_EQ(CurrentSelection->count(), 1);
    expectBounds(model, 30.0f, 25.0f, 50.0f, 35.0f, 1e-3f); // 20 x 10 about (40, 30)
    // Framed, then out with "-" until the drags below stay on the canvas: half a pixel of the
    // pointer's rounding is then well under half a degree of tilt, whatever the window's layout
    // makes the scale.
    child<QAction>("actionFrame_Selection")->trigger();
    for (int k = 0; k < 20 && !(canvas->rect().contains(at({66.0f, 38.0f})) && canvas->rect().contains(at({24.0f, 22.0f})));
         ++k)
        QTest::keyClick(canvas, Qt::Key_Minus);
    const float px = std::fabs(canvas->screenToWorld(Point2(1.0f, 0.0f)).x - canvas->screenToWorld(Point2(0.0f, 0.0f)).x);
    ASSERT_LT(px, 0.12f);

    {
        SCOPED_TRACE("model scale, right side");
        const Point2 handle(50.0f + 28.0f * px, 30.0f);
        const UndoNode *before = GlobalUndoManager.newestUndo();
        // Twice as far from the centre x 40: the x factor 2, y stays.
        dragOnCanvas(canvas, handle, Point2(40.0f + 2.0f * (10.0f + 28.0f * px), 30.0f));
        expectBounds(model, 20.0f, 25.0f, 60.0f, 35.0f, 2.0f * px);
        child<QAction>("actionUndo")->trigger();
        EXPECT_EQ(GlobalUndoManager.newestUndo(), before) << "one entry";
        expectBounds(model, 30.0f, 25.0f, 50.0f, 35.0f, 1e-3f);
    }

    auto *readout = child<QLabel>("cursorLabel");
    const struct {
        Qt::KeyboardModifiers held;
        float degrees; // 10 pi / 6 mm up: pi / 6 rad, 30 whole degrees, times the step
        const char *shown;
    } tilts[] = {
            {Qt::NoModifier, 30.0f, "30.0 deg"},
            {Qt::ShiftModifier, 450.0f, "90.0 deg"},
            {Qt::ControlModifier, 150.0f, "150.0 deg"},
            {Qt::ControlModifier | Qt::ShiftModifier, 1350.0f, "-90.0 deg"},
    };
    const float up = 10.0f * float(M_PI) / 6.0f;
    for (const auto &row : tilts) {
        SCOPED_TRACE(row.shown);
        const Point2 handle(50.0f + 54.0f * px, 30.0f);
        const UndoNode *before = GlobalUndoManager.newestUndo();
        QTest::mousePress(canvas, Qt::LeftButton, Qt::NoModifier, at(handle));
        KeyboardModifiers::hold(row.held);
        // From the pressed pixel, so that the drag is the planned one to the pixel's rounding.
        const Point2 pressed = canvas->screenToWorld(at(handle));
        for (int k = 1; k <= 4; ++k)
            moveHeld(canvas, pressed + Point2(0.0f, up * float(k) / 4.0f));
        const QString shown = readout->text();
        QTest::mouseRelease(canvas, Qt::LeftButton, row.held, at(pressed + Point2(0.0f, up)));
        KeyboardModifiers::release();
        EXPECT_TRUE(shown.endsWith(QString::fromLatin1(row.shown))) << shown.toStdString();
        // Tilted about x, the 10 x 4 cross-section shows 10 |cos a| + 4 |sin a| along y.
        const double a = double(row.degrees) * M_PI / 180.0;
        const Rect2 b = model->boundingBox();
        EXPECT_NEAR(b.width, 20.0f, 1e-3f);
        EXPECT_NEAR(b.height, float(10.0 * std::fabs(std::cos(a)) + 4.0 * std::fabs(std::sin(a))), 1e-2f);
        child<QAction>("actionUndo")->trigger();
        EXPECT_EQ(GlobalUndoManager.newestUndo(), before) << "one entry";
        expectBounds(model, 30.0f, 25.0f, 50.0f, 35.0f, 1e-3f);
    }
}

// With the filled view on, a click inside a closed shape of a fill layer selects it (the inside
// counts, not only the outline); in the wireframe view the same click selects nothing.
TEST_F(CanvasWindowSteps, TheFilledViewSelectsAFilledShapeByItsInside)
{
    child<QAction>("actionRectangle")->trigger();
    dragOnCanvas(canvas, {20.0f, 20.0f}, {60.0f, 40.0f});
    ASSERT_EQ(CurrentDocument->shapeCount(), 1);
    Shape *box = CurrentDocument->firstShape();
    child<QAction>("actionSelect")->trigger();
    QTest::keyClick(canvas, Qt::Key_Escape);
    ASSERT_EQ(CurrentSelection->count(), 0);
    ASSERT_GE(tree()->topLevelItemCount(), 1);
    auto *mode = qobject_cast<CutComboBox *>(tree()->itemWidget(tree()->topLevelItem(0), 2));
    ASSERT_NE(mode, nullptr);
    mode->setCurrentIndex(1); // Fill
    ASSERT_TRUE(box->cutSetting->hasFill());
    ASSERT_FALSE(GlobalPrefs->filledView);
    const struct {
        bool filled;
        int selected;
    } rows[] = {{false, 0}, {true, 1}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.filled);
        if (GlobalPrefs->filledView != row.filled)
            child<QAction>("actionToggle_Wireframe_Filled")->trigger();
        ASSERT_EQ(GlobalPrefs->filledView, row.filled);
        click({40.0f, 30.0f}); // 10 mm inside every edge
        EXPECT_EQ(CurrentSelection->count(), row.selected);
        QTest::keyClick(canvas, Qt::Key_Escape);
    }
}

// The position read-out takes the nearest grid point only when it lies within five times the
// grid spacing in pixels (converted to mm at the view's scale) and Ctrl is not held.
TEST_F(CanvasWindowSteps, TheReadoutTakesTheGridPointOnlyNearThePointer)
{
    GlobalPrefs->setGridSnapValue(10.0f);
    GlobalPrefs->setGridSnapEnabled(true);
    child<QAction>("actionSelect")->trigger();
    auto *readout = child<QLabel>("cursorLabel");
    auto raw = [&](Point2 world) {
        const Point2 w = canvas->screenToWorld(at(world));
        return QString::asprintf("x: %1.2f, y: %1.2f mm  ", double(w.x), double(w.y));
    };
    // Eight "+" presses: 1.25^8 = 5.96 times closer, so 5 x 10 mm of pixels is about 2.9 mm.
    ASSERT_EQ(canvas->viewCentre(), Point2(50.0f, 50.0f));
    for (int k = 0; k < 8; ++k)
        QTest::keyClick(canvas, Qt::Key_Plus);
    const float reach = 5.0f * 10.0f * std::fabs(canvas->screenToWorld(Point2(1.0f, 0.0f)).x
                                                  - canvas->screenToWorld(Point2(0.0f, 0.0f)).x);
    ASSERT_GT(reach, 2.4f);
    ASSERT_LT(reach, 5.0f);
    const struct {
        const char *what;
        Qt::KeyboardModifiers held;
        Point2 at;
        bool grid;
    } rows[] = {
            {"2.2 mm from (50, 50)", Qt::NoModifier, {51.0f, 52.0f}, true},
            {"5.7 mm from (50, 50)", Qt::NoModifier, {54.0f, 54.0f}, false},
            // Either side of the reach itself (45 and 55 of its 50 pixels).
            {"0.9 of the reach", Qt::NoModifier, {50.0f + 0.9f * reach, 50.0f}, true},
            {"1.1 of the reach", Qt::NoModifier, {50.0f + 1.1f * reach, 50.0f}, false},
            {"Ctrl: raw", Qt::ControlModifier, {51.0f, 52.0f}, false},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.what);
        KeyboardModifiers::hold(row.held);
        hover(row.at);
        KeyboardModifiers::release();
        const QString shown = readout->text();
        EXPECT_EQ(shown, row.grid ? QStringLiteral("x: 50.00, y: 50.00 mm  ") : raw(row.at)) << shown.toStdString();
    }
}

// A device whose X axis is mirrored, chosen in the device box: the canvas shows world x growing
// to the left, and what the user does keeps to the screen. The right arrow moves the shape right
// on the screen (world x down by the step); a rubber band pulled right on the screen takes only
// what lies wholly inside and is red, one pulled left takes what it touches and is green; a
// middle-button pan carries the content with the hand.
TEST_F(CanvasWindowSteps, AMirroredDeviceKeepsKeysBandsAndPansToTheScreen)
{
    registerConnectionKinds();
    mirrored = std::make_unique<DeviceProfile>();
    DeviceProfile *profile = mirrored.get();
    profile->Name = QStringLiteral("Mirror Canvas Machine");
    profile->DisplayName = QStringLiteral("Mirrored laser");
    profile->connectionKind = connectionKindByName(QStringLiteral("TCP"))->id;
    profile->Info = QStringLiteral("127.0.0.1");
    profile->HomeOnStartup = false;
    profile->Width = 200;
    profile->Height = 200;
    profile->MirrorX = true;
    GlobalPrefs->deviceList.append(profile);
    auto *devices = child<QDeviceComboBox>("cbDeviceList");
    devices->reload(GlobalPrefs, nullptr);
    const int index = devices->findData(GlobalPrefs->deviceList.indexOf(profile));
    ASSERT_GE(index, 0);
    devices->setCurrentIndex(index);
    ASSERT_EQ(CurrentDevice, profile);
    ASSERT_TRUE(GlobalPrefs->mirrorX);
    canvas->zoomToRect({-50.0f, -50.0f}, {150.0f, 150.0f});
    ASSERT_GT(at({0.0f, 0.0f}).x(), at({10.0f, 0.0f}).x()) << "world x grows to the left";

    RectShape *box = rectAt({40.0f, 30.0f}, 20.0f, 20.0f); // (30, 20) to (50, 40)
    child<QAction>("actionSelect")->trigger();
    click({30.0f, 30.0f});
    ASSERT_TRUE(CurrentSelection->contains(box));
    GlobalPrefs->normalMoveIncrement = 3.0f;
    canvas->setFocus();
    QTest::keyClick(canvas, Qt::Key_Right);
    EXPECT_NEAR(box->boundingBox().x, 27.0f, 1e-3f) << "right on the screen";
    QTest::keyClick(canvas, Qt::Key_Up);
    EXPECT_NEAR(box->boundingBox().y, 23.0f, 1e-3f) << "y is not mirrored";
    child<QAction>("actionUndo")->trigger();
    child<QAction>("actionUndo")->trigger();
    ASSERT_NEAR(box->boundingBox().x, 30.0f, 1e-3f);

    // Bands over the box's right half (world x 40 to 60): it touches the box, does not hold it.
    const struct {
        const char *what;
        Point2 from, to; // world points
        int selected;
        bool red;
    } bands[] = {
            {"right on the screen (world x down)", {60.0f, 10.0f}, {40.0f, 50.0f}, 0, true},
            {"left on the screen (world x up)", {40.0f, 10.0f}, {60.0f, 50.0f}, 1, false},
    };
    for (const auto &band : bands) {
        SCOPED_TRACE(band.what);
        QTest::keyClick(canvas, Qt::Key_Escape);
        ASSERT_EQ(CurrentSelection->count(), 0);
        QTest::mousePress(canvas, Qt::LeftButton, Qt::NoModifier, at(band.from));
        for (int k = 1; k <= 4; ++k)
            moveHeld(canvas, band.from + (band.to - band.from) * (float(k) / 4.0f));
        canvas->repaint();
        const QColor edge = canvas->grab().toImage().pixelColor(at({50.0f, 50.0f}));
        QTest::mouseRelease(canvas, Qt::LeftButton, Qt::NoModifier, at(band.to));
        EXPECT_EQ(CurrentSelection->count(), band.selected);
        if (band.red)
            EXPECT_GT(edge.red() - edge.green(), 60) << "red";
        else
            EXPECT_GT(edge.green() - edge.red(), 30) << "green";
    }

    // A pan 40 pixels right and 30 down: the world point under the pointer moves with it.
    const QPoint from(300, 200), to(340, 230);
    const Point2 under = canvas->screenToWorld(from);
    QTest::mousePress(canvas, Qt::MiddleButton, Qt::NoModifier, from);
    moveToPixel(to, Qt::MiddleButton);
    QTest::mouseRelease(canvas, Qt::MiddleButton, Qt::NoModifier, to);
    const Point2 now = canvas->screenToWorld(to);
    EXPECT_NEAR(now.x, under.x, 1e-3f);
    EXPECT_NEAR(now.y, under.y, 1e-3f);
}

// The caret keys of a text typed on the canvas: Left and Right step towards the start and the
// end of the string, and on a right-to-left text (set with the bar's Right-to-Left box) the other
// way round; where the caret is shows in where the next letter goes.
TEST_F(CanvasWindowSteps, CaretKeysFollowTheTextDirection)
{
    GlobalPrefs->enableRTL = true;
    child<QAction>("actionEditText")->trigger();
    click({20.0f, 60.0f});
    QTest::keyClicks(canvas, QStringLiteral("WWWW"));
    child<QAction>("actionSelect")->trigger();
    auto *text = dynamic_cast<TextShape *>(CurrentDocument->lastShape());
    ASSERT_NE(text, nullptr);
    ASSERT_TRUE(CurrentSelection->contains(text));
    ASSERT_FALSE(text->rightToLeft);
    const Rect2 b = text->boundingBox();
    auto *rtl = namedChild<QAbstractButton>(window->findChild<QTextOptions *>(), "cbRTL");
    ASSERT_NE(rtl, nullptr);
    const struct {
        bool rightToLeft;
        Qt::Key key;
        const char *typed; // Home, the key, then "x"
    } rows[] = {
            {false, Qt::Key_Right, "WxWWW"},
            {false, Qt::Key_Left, "xWWWW"},
            {true, Qt::Key_Left, "WxWWW"},
            {true, Qt::Key_Right, "xWWWW"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(std::string(row.typed) + (row.rightToLeft ? " rtl" : ""));
        if (text->rightToLeft != row.rightToLeft) {
            // The box acts on the selected text: a band over it picks it.
            dragOnCanvas(canvas, {b.x - 5.0f, b.y - 5.0f}, {b.x + b.width + 5.0f, b.y + b.height + 5.0f});
            ASSERT_EQ(CurrentSelection->count(), 1);
            ASSERT_TRUE(CurrentSelection->contains(text));
            rtl->click();
        }
        ASSERT_EQ(text->rightToLeft, row.rightToLeft);
        child<QAction>("actionEditText")->trigger();
        click({b.x + b.width / 2, b.y + b.height / 2});
        QTest::keyClick(canvas, Qt::Key_Home);
        QTest::keyClick(canvas, row.key);
        QTest::keyClicks(canvas, QStringLiteral("x"));
        child<QAction>("actionSelect")->trigger();
        EXPECT_EQ(text->text, QString::fromLatin1(row.typed));
        child<QAction>("actionUndo")->trigger();
        ASSERT_EQ(text->text, QStringLiteral("WWWW"));
    }
}

// A click picks the shape whose outline passes within "ClickSelTolerance" (3) pixels; with Alt
// held the reach is "ObjSnap" x 3 (30) pixels.
TEST_F(CanvasWindowSteps, AClickPicksWithinTheToleranceAndAltWidensIt)
{
    RectShape *box = rectAt({40.0f, 30.0f}, 40.0f, 20.0f); // left edge x 20
    child<QAction>("actionSelect")->trigger();
    const struct {
        Qt::KeyboardModifiers held;
        float pixels; // left of the edge
        bool picked;
    } rows[] = {
            {Qt::NoModifier, 2.0f, true},
            {Qt::NoModifier, 6.0f, false},
            {Qt::AltModifier, 20.0f, true},
            {Qt::AltModifier, 36.0f, false},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.pixels);
        QTest::keyClick(canvas, Qt::Key_Escape);
        ASSERT_EQ(CurrentSelection->count(), 0);
        click({20.0f - row.pixels * pixel, 30.0f}, row.held);
        EXPECT_EQ(CurrentSelection->contains(box), row.picked);
        EXPECT_EQ(box->boundingBox().x, 20.0f) << "a click moves nothing";
    }
}

// With nothing selected, hovering shows what the pointer would snap to: a corner the point
// cursor, an edge's midpoint the line-centre cursor, a plain point of an edge the line cursor,
// the shape's centre the intersection cursor; out of reach, or with the object snap off, the
// arrow.
TEST_F(CanvasWindowSteps, AHoverShowsTheSnapUnderThePointer)
{
    rectAt({40.0f, 30.0f}, 40.0f, 20.0f); // (20, 20) to (60, 40)
    GlobalPrefs->nodeCursorSize = 2;       // the cursors at the pictures' own size
    GlobalPrefs->darkBackground = false;
    child<QAction>("actionSelect")->trigger();
    QTest::keyClick(canvas, Qt::Key_Escape);
    ASSERT_EQ(CurrentSelection->count(), 0);
    const float px = pixel;
    const struct {
        const char *what;
        bool snap;
        Point2 at;
        const char *picture; // none: the arrow
    } rows[] = {
            {"a corner", true, {60.0f + 2.0f * px, 40.0f + 1.0f * px}, ":/res/icons/PointCursor.png"},
            {"a midpoint", true, {40.0f + 1.0f * px, 40.0f + 2.0f * px}, ":/res/icons/LineCenter.png"},
            {"a point of an edge", true, {30.0f, 40.0f + 2.0f * px}, ":/res/icons/LineCursor.png"},
            {"the centre", true, {40.0f + 2.0f * px, 30.0f}, ":/res/icons/IntersectionCursor.png"},
            {"out of reach", true, {120.0f, 120.0f}, nullptr},
            {"object snap off", false, {60.0f + 2.0f * px, 40.0f + 1.0f * px}, nullptr},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.what);
        GlobalPrefs->setObjSnapEnabled(row.snap);
        hover(row.at);
        const QCursor shown = canvas->cursor();
        if (!row.picture) {
            EXPECT_EQ(shown.shape(), Qt::ArrowCursor);
            continue;
        }
        ASSERT_EQ(shown.shape(), Qt::BitmapCursor);
        const QImage expected = QPixmap(QString::fromLatin1(row.picture)).toImage().convertToFormat(QImage::Format_ARGB32);
        ASSERT_FALSE(expected.isNull());
        EXPECT_TRUE(shown.pixmap().toImage().convertToFormat(QImage::Format_ARGB32) == expected);
        EXPECT_EQ(shown.hotSpot(), QPoint(16, 16));
    }
}

// The pan tool shows the closed hand; leaving it gives back the cursor it found (here the point
// cursor of a hovered corner), even when the pan tool was chosen twice in a row.
TEST_F(CanvasWindowSteps, LeavingThePanToolGivesBackTheCursorItFound)
{
    rectAt({40.0f, 30.0f}, 40.0f, 20.0f);
    GlobalPrefs->nodeCursorSize = 2;
    GlobalPrefs->setObjSnapEnabled(true);
    child<QAction>("actionSelect")->trigger();
    QTest::keyClick(canvas, Qt::Key_Escape);
    hover({60.0f + 2.0f * pixel, 40.0f + 1.0f * pixel});
    const QImage point = QPixmap(QStringLiteral(":/res/icons/PointCursor.png")).toImage().convertToFormat(QImage::Format_ARGB32);
    auto showsPoint = [&] {
        return canvas->cursor().shape() == Qt::BitmapCursor
                && canvas->cursor().pixmap().toImage().convertToFormat(QImage::Format_ARGB32) == point;
    };
    ASSERT_TRUE(showsPoint());
    for (int k = 0; k < 2; ++k) {
        child<QAction>("actionPan_Drag_View")->trigger();
        ASSERT_EQ(window->currentTool(), 10);
        EXPECT_EQ(canvas->cursor().shape(), Qt::ClosedHandCursor);
    }
    child<QAction>("actionSelect")->trigger();
    ASSERT_EQ(window->currentTool(), 1);
    EXPECT_TRUE(showsPoint()) << "the cursor from before the pan tool, before any move";
}

// What a drag shows besides the band and the guides: a move held to its rows with Shift draws
// the eight (64, 0, 255, 64) rays from the press; a guide line being pulled out of the ruler is
// an orange (243, 105, 38) line through the pointer; a text's bend handle being dragged shows
// the (0, 0, 255, 96) bend circle, which passes through the bend point and its mirror image in
// the text's y axis; a locked selection shows plus marks on its corners.
TEST_F(CanvasWindowSteps, DragsShowTheirRaysGuideLineBendCircleAndLockMarks)
{
    GlobalPrefs->antialiasing = false;
    RectShape *wide = rectAt({40.0f, 30.0f}, 40.0f, 20.0f); // (20, 20) to (60, 40)
    child<QAction>("actionSelect")->trigger();
    click({20.0f, 30.0f});
    ASSERT_TRUE(CurrentSelection->contains(wide));
    auto grab = [&] {
        canvas->repaint();
        return canvas->grab().toImage();
    };
    // The strongest a - b of the pixels next to p along the other axis.
    auto tint = [](const QImage &image, QPoint p, int (*excess)(const QColor &)) {
        int best = -255;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                best = std::max(best, excess(image.pixelColor(p + QPoint(dx, dy))));
        return best;
    };
    auto blueOverGreen = [](const QColor &c) { return c.blue() - c.green(); };
    auto blueOverRed = [](const QColor &c) { return c.blue() - c.red(); };
    auto redOverBlue = [](const QColor &c) { return c.red() - c.blue(); };

    {
        SCOPED_TRACE("Shift move: the rays");
        const QPoint press = at({20.0f, 30.0f});
        QTest::mousePress(canvas, Qt::LeftButton, Qt::NoModifier, press);
        const QImage before = grab();
        KeyboardModifiers::hold(Qt::ShiftModifier);
        for (int k = 1; k <= 4; ++k)
            moveHeld(canvas, Point2(20.0f + 10.0f * k / 4, 30.0f + 1.0f * k / 4));
        const QImage image = grab();
        QTest::mouseRelease(canvas, Qt::LeftButton, Qt::ShiftModifier, at({30.0f, 31.0f}));
        KeyboardModifiers::release();
        // Up, down-left and left of the press, clear of the shape.
        for (const QPoint d : {QPoint(0, -150), QPoint(-120, 120), QPoint(-150, 0)}) {
            EXPECT_GT(tint(image, press + d, blueOverGreen), 40) << d.x() << "," << d.y();
            EXPECT_LT(tint(before, press + d, blueOverGreen), 20) << "not before the drag";
        }
        child<QAction>("actionUndo")->trigger();
    }
    {
        SCOPED_TRACE("a guide line pulled from the left ruler");
        const QPoint from(3, 300), to(400, 300);
        QTest::mousePress(canvas, Qt::LeftButton, Qt::NoModifier, from);
        for (int k = 1; k <= 4; ++k)
            moveToPixel(from + (to - from) * k / 4);
        const QImage image = grab();
        QTest::mouseRelease(canvas, Qt::LeftButton, Qt::NoModifier, to);
        EXPECT_GT(tint(image, QPoint(400, 100), redOverBlue), 150) << "orange, far above the pointer";
        child<QAction>("actionUndo")->trigger();
    }
    {
        SCOPED_TRACE("locked: plus marks on the corners");
        child<QAction>("actionLock_Selected_Shapes")->trigger();
        click({20.0f, 30.0f});
        ASSERT_TRUE(CurrentSelection->contains(wide));
        const QImage image = grab();
        // Inside the horizontal arm (12 x 4 pixels) of the mark on (60, 40), right of the corner.
        const QColor c = image.pixelColor(at({60.0f, 40.0f}) + QPoint(4, 0));
        EXPECT_LT(c.red(), 200);
        EXPECT_LT(c.green(), 200);
        QTest::keyClick(canvas, Qt::Key_Escape);
    }
    {
        SCOPED_TRACE("the bend circle");
        child<QAction>("actionEditText")->trigger();
        click({0.0f, 70.0f});
        QTest::keyClicks(canvas, QStringLiteral("Bend me"));
        child<QAction>("actionSelect")->trigger();
        auto *text = dynamic_cast<TextShape *>(CurrentDocument->lastShape());
        ASSERT_NE(text, nullptr);
        ASSERT_TRUE(CurrentSelection->contains(text));
        const Point2 origin(text->transform.dx, text->transform.dy);
        const Point2 handle = origin + Point2(0.45f * text->boundingBox().width, 0.0f);
        QTest::mousePress(canvas, Qt::LeftButton, Qt::NoModifier, at(handle));
        for (int k = 1; k <= 4; ++k)
            moveHeld(canvas, handle + Point2(0.0f, 10.0f * k / 4));
        const QImage image = grab();
        QTest::mouseRelease(canvas, Qt::LeftButton, Qt::NoModifier, at(handle + Point2(0.0f, 10.0f)));
        ASSERT_TRUE(text->bendEnabled);
        const Point2 bend = text->bendHandle;
        EXPECT_GT(tint(image, at(origin + Point2(-bend.x, bend.y)), blueOverRed), 60) << "the mirror image";
        const QImage after = grab();
        EXPECT_LT(tint(after, at(origin + Point2(-bend.x, bend.y)), blueOverRed), 20) << "gone after the release";
    }
}

// A project opened through File > Open whose text names a font this system lacks: the user is told
// which font is missing, and the text tool leaves that text as it is (a click on it starts no edit,
// no new text, no step), while a text in an installed font opens for typing.
TEST_F(CanvasWindowSteps, ATextInAMissingFontOpensButIsNotEditedOnTheCanvas)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The outline kept in the file stands for the missing font's letters: x 20..50, y 40..50.
    const QString kept = QStringLiteral(
            " HasBackupPath=\"1\"><BackupPath Type=\"Path\"><VertList>V0 0c0x1c0y0c1x1c1y0V30 10c0x1c0y0c1x1c1y0"
            "</VertList><PrimList>L0 1</PrimList></BackupPath>");
    const struct
    {
        const char *font;
        const char *tail;
        bool edited;
    } rows[] = {{"Nowhere Sans", "", false}, {"DejaVu Sans", ">", true}};
    for (const auto &r : rows) {
        SCOPED_TRACE(r.font);
        const bool missing = !r.edited;
        const QString file = dir.filePath(QStringLiteral("%1.ztrl2").arg(QLatin1String(r.font)));
        {
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(QStringLiteral("<?xml version=\"1.0\"?>\n<ZentrelProject FormatVersion=\"1\">"
                                   "<Shape Type=\"Text\" Font=\"%1\" Str=\"XX\" H=\"10\" LS=\"0\" LnS=\"0\" Ah=\"0\" "
                                   "Av=\"0\" Weld=\"1\"%2<XForm>1 0 0 1 20 40</XForm></Shape></ZentrelProject>\n")
                            .arg(QLatin1String(r.font), missing ? kept : QLatin1String(r.tail))
                            .toUtf8());
        }
        const int asked = script.questions().size();
        script.answerFiles({file});
        child<QAction>("action_Open")->trigger();
        ASSERT_EQ(CurrentDocument->filePath, file);
        const QString said = QStringLiteral("Could not find font 'Nowhere Sans' installed on this system.");
        bool told = false;
        for (int k = asked; k < script.questions().size(); ++k)
            told = told || script.questions().at(k).text.contains(said);
        EXPECT_EQ(told, missing);
        ASSERT_EQ(CurrentDocument->shapeCount(), 1);
        auto *text = dynamic_cast<TextShape *>(CurrentDocument->firstShape());
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->fontMissing, missing);
        const Rect2 b = text->boundingBox();
        const Point2 middle(b.x + b.width / 2, b.y + b.height / 2);
        ASSERT_TRUE(canvas->rect().contains(at(middle))) << "the text lies in the view";

        child<QAction>("actionEditText")->trigger();
        click(middle);
        EXPECT_EQ(canvasEditActive, r.edited);
        EXPECT_EQ(window->findChild<QTextOptions *>()->textShape() == text, r.edited);
        QTest::keyClicks(canvas, QStringLiteral("x"));
        child<QAction>("actionSelect")->trigger();
        EXPECT_EQ(CurrentDocument->shapeCount(), 1) << "no new text either";
        EXPECT_EQ(text->text.size(), r.edited ? 3 : 2) << text->text.toStdString();
        EXPECT_EQ(undoCount(), r.edited ? 1 : 0);
        EXPECT_FALSE(canvasEditActive);
    }
}

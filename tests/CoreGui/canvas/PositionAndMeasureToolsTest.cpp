// The position-laser tool's moves and the measure tool's hand-offs to its dialog.
#include "CanvasFixture.h"
#include "DocumentFixtures.h"
#include "KeyboardModifiers.h"
#include "MeasureTool.h"
#include "MeasureToolDialog.h"
#include "ToolFactory.h"

#include <QKeyEvent>

namespace {

// The head's reach is the bed: the tool holds its targets to it.
class PositionLaser : public CanvasTest
{
protected:
    void SetUp() override
    {
        CanvasTest::SetUp();
        WorkArea::instance().width = bedWidth;
        WorkArea::instance().height = bedHeight;
    }
    void TearDown() override
    {
        WorkArea::instance().width = 0;
        WorkArea::instance().height = 0;
        CanvasTest::TearDown();
    }
};

TEST_F(PositionLaser, AHeldPressSendsOneMoveAndAMoveOnlyANewTarget)
{
    canvas->setTool(ToolId_PositionLaser);
    host.take();
    press(Point2(100, 100));
    EXPECT_EQ(host.take(), QStringList{QStringLiteral("moveLaserTo 100 100")});
    canvas->tool()->refresh();
    dragTo(Point2(100, 100));
    EXPECT_TRUE(host.take().isEmpty());
    dragTo(Point2(120, 100));
    EXPECT_EQ(host.take(), QStringList{QStringLiteral("moveLaserTo 120 100")});
    release(Point2(120, 100));
    EXPECT_TRUE(host.take().isEmpty());
    // Without the button the pointer moves nothing.
    move(screenOf(Point2(200, 100)));
    EXPECT_TRUE(host.take().isEmpty());
}

// A target the machine did not take is offered once: the window keeps it waiting behind the
// tool's own move before or drops it. Offered again at every update, it went out after whatever
// else the machine was busy with (a job's end, a Stop).
TEST_F(PositionLaser, ATargetTheMachineDidNotTakeIsOfferedOnce)
{
    canvas->setTool(ToolId_PositionLaser);
    host.take();
    host.moveAccepted = false;
    press(Point2(100, 100));
    EXPECT_EQ(host.take(), QStringList{QStringLiteral("moveLaserTo 100 100")});
    dragTo(Point2(100, 100));
    canvas->tool()->refresh();
    host.moveAccepted = true;
    release(Point2(100, 100));
    EXPECT_TRUE(host.take().isEmpty());
    // A new target is offered as usual.
    press(Point2(120, 100));
    EXPECT_EQ(host.take(), QStringList{QStringLiteral("moveLaserTo 120 100")});
    release(Point2(120, 100));
}

// Records the hand-offs.
class RecordingMeasureDialog : public MeasureToolDialog
{
public:
    void updateMeasurements() override
    {
        QString line = QString::number(mode);
        if (mode == Mode_Segment)
            line += QStringLiteral(" segment %1").arg(segment);
        if (mode == Mode_Points)
            line += QStringLiteral(" %1,%2 %3,%4").arg(pointA.x).arg(pointA.y).arg(pointB.x)
                            .arg(pointB.y);
        log << line;
    }
    QStringList log;
};

class Measure : public CanvasTest
{
protected:
    void SetUp() override
    {
        CanvasTest::SetUp();
        // A 40 mm square from (100, 100): its bottom edge runs along y = 100.
        rect = rectOn(nullptr, 100, 100, 40, 40);
        doc.addShape(rect, true);
        canvas->setTool(ToolId_Measure);
        tool()->setDialog(&dialog);
    }
    void TearDown() override
    {
        KeyboardModifiers::release();
        CanvasTest::TearDown();
    }
    MeasureTool *tool() const { return dynamic_cast<MeasureTool *>(canvas->tool()); }

    RecordingMeasureDialog dialog;
    RectShape *rect = nullptr;
};

TEST_F(Measure, AHoveredSegmentIsSentOnce)
{
    move(screenOf(Point2(115, 100)));
    ASSERT_EQ(dialog.log.size(), 1);
    EXPECT_TRUE(dialog.log.first().startsWith(QLatin1String("2 segment")));
    EXPECT_EQ(tool()->hoveredShape, rect);
    move(screenOf(Point2(125, 100)));
    EXPECT_EQ(dialog.log.size(), 1);
    // Far from every segment nothing changes either.
    move(screenOf(Point2(300, 300)));
    EXPECT_EQ(dialog.log.size(), 1);
    // A click hands over the hovered shape.
    move(screenOf(Point2(125, 100)));
    click(Point2(125, 100));
    EXPECT_EQ(dialog.log.last(), QStringLiteral("1"));
}

TEST_F(Measure, ADragMeasuresTwoPoints)
{
    press(Point2(200, 200));
    dragTo(Point2(230, 240));
    EXPECT_EQ(dialog.log.last(), QStringLiteral("3 200,200 230,240"));
    release(Point2(230, 240));
    EXPECT_EQ(dialog.log.last(), QStringLiteral("0"));
}

struct ConstrainCase
{
    const char *name;
    Point2 in;
    Point2 out;
};

TEST_F(Measure, ShiftHoldsTheDragLevelUprightOrDiagonal)
{
    const ConstrainCase cases[] = {
        {"nearly diagonal: both the larger component", Point2(10, 9), Point2(10, 10)},
        {"nearly diagonal, other signs", Point2(-9, -10), Point2(-10, -10)},
        {"nearly level", Point2(10, 1), Point2(10, 0)},
        {"nearly upright", Point2(1, -10), Point2(0, -10)},
        {"no length", Point2(0, 0), Point2(0, 0)},
    };
    for (const ConstrainCase &c : cases) {
        SCOPED_TRACE(c.name);
        const Point2 d = MeasureTool::constrain(c.in);
        EXPECT_FLOAT_EQ(d.x, c.out.x);
        EXPECT_FLOAT_EQ(d.y, c.out.y);
    }
    KeyboardModifiers::hold(Qt::ShiftModifier);
    press(Point2(200, 200));
    dragTo(Point2(230, 227));
    EXPECT_EQ(dialog.log.last(), QStringLiteral("3 200,200 230,230"));
}

TEST_F(Measure, EscapeReturnsToTheSelectionTool)
{
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    EXPECT_TRUE(tool()->keyPress(&escape));
    EXPECT_EQ(canvas->toolId(), ToolId_Selection);
}

// Two canvases at different zooms: each canvas's tool picks and snaps at its own scale,
// whichever canvas rebuilt its view last. A scale shared between canvases fails this.
TEST_F(Measure, TwoCanvasesPickAndSnapEachAtItsOwnZoom)
{
    prefs.gridSnapEnabledValue = false;
    EditWindow close;
    close.resize(800, 600);
    // 20 px/mm: 0.05 mm per pixel, against the first canvas's 0.7653 mm per pixel.
    close.zoomBy(15.0f / 0.98f);
    close.setTool(ToolId_Measure);
    auto *closeTool = dynamic_cast<MeasureTool *>(close.tool());
    ASSERT_TRUE(closeTool);
    RecordingMeasureDialog closeDialog;
    closeTool->setDialog(&closeDialog);
    ASSERT_NEAR(close.viewState().viewMmPerPixel, 0.05f, 1e-6f);
    ASSERT_NEAR(canvas->viewState().viewMmPerPixel, 0.7653061f, 1e-6f);

    // The square's corner (100, 100) is 2.1 mm from (98.5, 98.5): about 2.8 px on the first
    // canvas, within the 10 px object snap; 42 px on the close one, beyond it.
    // (120, 98.5) is 1.5 mm from the bottom edge: about 2 px on the first canvas, 30 px and
    // beyond every pick radius (at most 14 px = 0.7 mm) on the close one.
    struct Case { const char *name; EditWindow *view; MeasureTool *tool; bool near; };
    const Case cases[] = {
        {"first after the close one", canvas.get(), tool(), true},
        {"close after the first", &close, closeTool, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The other canvas rebuilds its view last.
        (c.view == &close ? canvas.get() : &close)->updateTransform();
        c.tool->mouseMove(Point2(120, 98.5f));
        EXPECT_EQ(c.tool->hoveredShape, c.near ? rect : nullptr);
        c.tool->mouseDown(Point2(98.5f, 98.5f));
        const Point2 expected = c.near ? Point2(100, 100) : Point2(98.5f, 98.5f);
        EXPECT_NEAR(c.tool->anchor.x, expected.x, 1e-4f);
        EXPECT_NEAR(c.tool->anchor.y, expected.y, 1e-4f);
        c.tool->mouseUp(Point2(98.5f, 98.5f));
    }
}

} // namespace

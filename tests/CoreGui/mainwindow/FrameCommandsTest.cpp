// The Frame and outline frame buttons against a recording device on a 600 x 400 mm bed: what is
// traced, at which speed and power, and what is warned when nothing can be framed.
#include "DialogScript.h"
#include "ArrayShape.h"
#include "DocumentFixtures.h"
#include "EllipseShape.h"
#include "FakeJobProtocol.h"
#include "FrameCommands.h"
#include "FrameContinuous.h"
#include "MessageBoxes.h"
#include "NextModal.h"
#include "WaitFor.h"
#include "JobRoad.h"
#include "Prefs.h"
#include "ProgramPointers.h"
#include "ShapeList.h"
#include "WorkArea.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// One object plays the host for both FrameCommands and JobRoad, so whatever the two report lands
// in a single list, in the order it happened, and a test can compare that order. The overrides
// with empty bodies leave no entry, which keeps the exact list comparisons down to the events a
// test is about.
class FrameHost : public FrameCommands::Host, public JobRoad::Host
{
public:
    // The four flags are joined without separators, so 1, 0, 0, 1 reads "advanced 1001". The boxes
    // are replaced on each call, not appended, so a test sees what the latest dialog was given.
    // The return value is whatever the test put in answer beforehand.
    AdvancedAnswer showAdvancedFrame(const QVector<Shape *> &shapes, const QSet<Shape *> &instances, int a, int b,
                                     int c, int d) override
    {
        calls << QStringLiteral("advanced %1%2%3%4").arg(a).arg(b).arg(c).arg(d);
        framed.clear();
        for (Shape *s : shapes)
            framed << s->boundingBox();
        // Just the size of the set is kept. For a three-column array of one source it is 2, the
        // generated copies without the source.
        generated = instances.size();
        return answer;
    }
    void queueStart() override { calls << QStringLiteral("start"); }
    void setOutputRendering(bool on) override { calls << QStringLiteral("rendering %1").arg(on); }
    void applyRotaryState() override {}
    void setOutputInProgress(bool) override {}
    void uncheckCutSelected() override { calls << QStringLiteral("uncheckCutSelected"); }
    JobRoad::PreviewAnswer showPreview(CutBuilder &, Point2, QWidget *) override { return {}; }
    bool runGalvoRotary(CutBuilder &, const QVector<Shape *> &) override { return false; }
    QStringList calls;
    // What the framing dialog was given, and what it answers.
    QVector<Rect2> framed;
    int generated = 0;
    AdvancedAnswer answer;
};

// A FrameCommands is wired to a JobRoad over the same document, selection, device and preferences.
// Most inputs go in as lambdas that read the fixture's members when called, so a test can change
// panel, jogSpeed or the fire flags after SetUp and the next frame() or outlineFrame() picks the
// change up.
class FrameCommandsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // These globals point at members of the fixture. TearDown sets them back to null before
        // those members are destroyed, so no later test meets a dangling pointer.
        CurrentProtocol = &protocol;
        CurrentSelection = &selection;
        GlobalPrefs = &prefs;
        prefs.setAlignH(0); // bottom left
        prefs.setAlignV(2);
        prefs.outputTolerance = 0.05f;
        // The work area is a singleton that outlives the fixture, so both bed sizes are set again
        // for each test. The edge cases count on 600 x 400: a 20 mm wide rectangle at x = 590
        // reaches 610 and crosses the right edge.
        WorkArea::instance().setBedSize(Point2(600, 400));
        WorkArea::instance().setBedSizeSecondary(Point2(600, 400));
        // A dialog no test planned for fails the test and prints its title and text, so the
        // failure names the message.
        script.onUnexpected = [](const DialogScript::Question &q) {
            ADD_FAILURE() << "unexpected question: " << q.title.toStdString() << " / " << q.text.toStdString();
        };
        JobRoad::Context r;
        r.document = [this] { return &doc; };
        r.selection = [this] { return &selection; };
        r.protocol = [this] { return &protocol; };
        r.device = [this] { return &protocol.device; };
        r.prefs = &prefs;
        r.host = &host;
        // The road has to exist before the FrameCommands context is filled, because that context
        // takes the plain pointer from road.get().
        road = std::make_unique<JobRoad>(std::move(r));
        FrameCommands::Context f;
        f.protocol = [this] { return withDevice ? &protocol : nullptr; };
        f.device = [this] { return &protocol.device; };
        f.document = [this] { return &doc; };
        f.selection = [this] { return &selection; };
        // Read at call time: the tests set startFrom and cutSelected on the member after SetUp has
        // run.
        f.panel = [this] { return panel; };
        f.road = road.get();
        f.prefs = &prefs;
        f.host = &host;
        f.jogSpeedMmS = [this] { return jogSpeed; };
        // Fixed, unlike the jog speed, so power=7.5 in a recorded call means the pointer power was
        // used and power=0 means it was not.
        f.firePowerPct = [] { return 7.5f; };
        f.fireChecked = [this] { return fireChecked; };
        f.fireWhileFraming = [this] { return fireWhileFraming; };
        frames = std::make_unique<FrameCommands>(std::move(f));
        // The default for the tests. It goes with originMode 2 in the recorded parameters, while
        // CurrentPosition goes with 0.
        panel.startFrom = JobRoad::AbsoluteCoords;
    }
    void TearDown() override
    {
        CurrentProtocol = nullptr;
        CurrentSelection = nullptr;
        GlobalPrefs = nullptr;
    }
    // Hands the same pointer back, so a shape can be created, added and kept for later in one
    // expression.
    Shape *add(Shape *s)
    {
        doc.addShape(s, false);
        return s;
    }
    QStringList titles() const
    {
        QStringList out;
        for (const DialogScript::Question &q : script.questions())
            out << q.title;
        return out;
    }
    // The filter matches the text anywhere in an entry and respects case. It therefore catches
    // "ShowFrame" as well as "ShowTightFrame", but not "Raw FIRE", and an empty result rules out
    // both kinds of trace.
    QStringList frameCalls() const { return protocol.calls.filter(QStringLiteral("Frame")); }

    // Shapes refer to the settings inside these layers, so the layers are declared before the
    // document and are destroyed after it.
    TestLayer layer{0};
    TestLayer other{1};
    TestLayer tool{30, 5};
    ProjectDocument doc;
    ShapeList selection{ShapeList::Kind_Selection};
    Prefs prefs;
    FakeJobProtocol protocol;
    FrameHost host;
    DialogScript script;
    // frames keeps a plain pointer to the road. Declared after it, frames is destroyed first.
    std::unique_ptr<JobRoad> road;
    std::unique_ptr<FrameCommands> frames;
    JobRoad::Panel panel;
    float jogSpeed = 25.0f;
    bool fireChecked = false;
    bool fireWhileFraming = false;
    bool withDevice = true;
};

} // namespace

// The two rectangles cover x from 10 to 60 and from 100 to 120, which joins to a width of 110. In
// y the second, from 20 to 50, lies within the first, from 10 to 60, so the height stays 50. One
// rectangle is traced for both layers.
TEST_F(FrameCommandsTest, FrameTracesTheOutputRectangleAtTheJogSpeed)
{
    add(rectOn(&layer, 10, 10, 50, 50));
    add(rectOn(&other, 100, 20, 20, 30));
    frames->frame();
    EXPECT_EQ(frameCalls(), QStringList{QStringLiteral("ShowFrame 10,10 110x50 speed=25 power=0 keep=0")});
    EXPECT_EQ(protocol.lastParams.originMode, 2);
    // Output rendering is switched on once and off again, with no other host call between or
    // after.
    EXPECT_EQ(host.calls, (QStringList{QStringLiteral("rendering 1"), QStringLiteral("rendering 0")}));
    EXPECT_TRUE(script.questions().isEmpty());
}

TEST_F(FrameCommandsTest, FrameStartsFromTheJobOriginOfTheFrameLayers)
{
    panel.startFrom = JobRoad::CurrentPosition;
    add(rectOn(&layer, 10, 10, 50, 50));
    // A layer set to frame but not to output moves the job origin, yet is not traced.
    other.setting.doOutput = false;
    add(rectOn(&other, 0, 0, 5, 5));
    frames->frame();
    // Trace and origin come from different boxes here: the traced rectangle starts at 10,10, while
    // the start point below is 0,0, the corner of the 5 x 5 rectangle that is not traced.
    EXPECT_EQ(frameCalls(), QStringList{QStringLiteral("ShowFrame 10,10 50x50 speed=25 power=0 keep=0")});
    EXPECT_FLOAT_EQ(protocol.lastParams.startX, 0.0f);
    EXPECT_FLOAT_EQ(protocol.lastParams.startY, 0.0f);
    EXPECT_EQ(protocol.lastParams.originMode, 0);
}

TEST_F(FrameCommandsTest, SpeedFallsBackTo50)
{
    struct Row
    {
        // A given speed above zero wins, as 80 does over a jog speed of 25, and a given 0 means
        // none was asked for. A jog speed of 0, below 0 or NaN ends at 50. The NaN row is needed
        // because comparisons with NaN are false, so a plain test for "zero or less" would let it
        // through.
        float jog, given, expected;
    } rows[] = {{25, 0, 25}, {0, 0, 50}, {-3, 0, 50}, {25, 80, 80}, {std::nanf(""), 0, 50}};
    for (const Row &row : rows) {
        jogSpeed = row.jog;
        EXPECT_FLOAT_EQ(frames->frameSpeed(row.given), row.expected) << row.jog << " " << row.given;
    }
}

// Firing takes the device setting plus either the frame flag or Shift. The first row has both of
// the latter and still gets 0, which shows that the device setting decides first. A power of 3
// passed in comes back as 3 and not as 7.5.
TEST_F(FrameCommandsTest, FiresOnlyWhenEnabledAndAskedFor)
{
    struct Row
    {
        const char *name;
        bool fireEnable, frameEnable;
        Qt::KeyboardModifiers modifiers;
        float given, expected;
    } rows[] = {
        {"firing not enabled", false, true, Qt::ShiftModifier, 0, 0},
        {"enabled, neither flag nor Shift", true, false, Qt::NoModifier, 0, 0},
        {"enabled with Shift", true, false, Qt::ShiftModifier, 0, 7.5f},
        {"enabled with the frame flag", true, true, Qt::NoModifier, 0, 7.5f},
        {"a caller's own power stands", true, true, Qt::ShiftModifier, 3, 3},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        protocol.device.SetBool("LaserFire_Enable", row.fireEnable);
        fireWhileFraming = row.frameEnable;
        EXPECT_FLOAT_EQ(frames->framePower(row.given, row.modifiers), row.expected);
    }
}

TEST_F(FrameCommandsTest, KeepsThePointerFiringAfterTheFrame)
{
    add(rectOn(&layer, 10, 10, 50, 50));
    protocol.device.SetBool("LaserFire_Enable", true);
    fireWhileFraming = true;
    // This flag is what turns keep=0 into keep=1 in the trace. The power of 7.5 comes from the two
    // settings above it.
    fireChecked = true;
    frames->frame();
    EXPECT_EQ(protocol.calls.filter(QStringLiteral("Frame")),
              QStringList{QStringLiteral("ShowFrame 10,10 50x50 speed=25 power=7.5 keep=1")});
    // The position matters, not just the presence: the fire command has to follow the trace to
    // leave the pointer on once the frame is done.
    EXPECT_EQ(protocol.calls.last(), QStringLiteral("Raw FIRE 7.5"));
}

// The frame rectangle takes layers set to frame only: an output layer with frame off leaves
// both buttons with nothing to trace.
TEST_F(FrameCommandsTest, AnOutputLayerWithFrameOffFramesNothing)
{
    // doOutput is left as it was, so the layer would still be cut. Frame off is the one thing that
    // keeps it out.
    layer.setting.frame = false;
    add(rectOn(&layer, 10, 10, 50, 50));
    frames->frame();
    frames->outlineFrame();
    EXPECT_TRUE(frameCalls().isEmpty());
    EXPECT_EQ(titles(), (QStringList{QStringLiteral("No Layers set to Output"), QStringLiteral("No Layers set to Output")}));
    // One entry for each button, so the flag is also cleared on the path that ends in a warning.
    EXPECT_EQ(host.calls.count(QStringLiteral("rendering 0")), 2) << "the output flag is always cleared again";
}

TEST_F(FrameCommandsTest, AnEmptyProjectFramesNothingSilently)
{
    frames->frame();
    frames->outlineFrame();
    // The whole call list is checked, not just the frame entries: with no shapes nothing at all is
    // sent. Nor is there a warning, unlike a project that has shapes but no layer to frame.
    EXPECT_TRUE(protocol.calls.isEmpty());
    EXPECT_TRUE(script.questions().isEmpty());
}

// The hull of the traced points shows which shapes took part. The rectangles end at 60,60 and
// 210,110, so a right edge of 210 and a top of 110 can come only from the tool layer.
TEST_F(FrameCommandsTest, OutlineTakesToolLayersSetToFrameEvenWithoutOutput)
{
    add(rectOn(&layer, 10, 10, 50, 50));
    tool.setting.doOutput = false;
    add(rectOn(&tool, 200, 100, 10, 10));
    frames->outlineFrame();
    ASSERT_EQ(frameCalls().size(), 1);
    Rect2 hull;
    bool started = false;
    for (const Point2 &p : protocol.lastOutline) {
        // The first point sets up the hull. A rectangle that started at 0,0 would pull the left
        // and lower edges to 0, and the checks for 10 would fail for the wrong reason.
        if (!started) {
            hull = Rect2(p.x, p.y, 0, 0);
            started = true;
        }
        hull.include(Rect2(p.x, p.y, 0, 0));
    }
    EXPECT_NEAR(hull.x, 10, 1e-3);
    EXPECT_NEAR(hull.y, 10, 1e-3);
    EXPECT_NEAR(hull.right(), 210, 1e-3);
    EXPECT_NEAR(hull.top(), 110, 1e-3);
}

// With both shapes present the points must stop at x = 60, the right side of the inner rectangle.
// Once that one is gone just the crossing shape is left, so nothing is traced and the warning
// names both possible reasons.
TEST_F(FrameCommandsTest, OutlineInAbsoluteModeLeavesOutShapesCrossingTheEdge)
{
    prefs.discardOutOfBoundsShapes = true;
    Shape *inside = add(rectOn(&layer, 10, 10, 50, 50));
    add(rectOn(&layer, 590, 100, 20, 20)); // crosses the right edge
    frames->outlineFrame();
    // Checked before the loop, since a loop over an empty outline would pass without testing
    // anything.
    ASSERT_EQ(frameCalls().size(), 1);
    for (const Point2 &p : protocol.lastOutline)
        EXPECT_LE(p.x, 60.0f + 1e-3f);

    // The shape leaves the document first and is then deleted by the test, so the document keeps
    // no pointer to freed memory.
    doc.removeShape(inside, true);
    delete inside;
    // Without this the trace from the first call would still be in the list, and the check for an
    // empty one would fail.
    protocol.calls.clear();
    frames->outlineFrame();
    EXPECT_TRUE(frameCalls().isEmpty());
    ASSERT_FALSE(script.questions().isEmpty());
    EXPECT_EQ(script.questions().last().text,
              QStringLiteral("You have no layers in your project set to output\nor all shapes are crossing or outside "
                             "the workspace boundary."));
}

// Selected shapes are flattened at the output tolerance, four times coarser for a DSP controller.
TEST_F(FrameCommandsTest, SelectedShapesUseTheDeviceTolerance)
{
    panel.cutSelected = true;
    auto *circle = new EllipseShape(40, 40);
    circle->translate(Point2(100, 100));
    circle->cutSetting = &layer.setting;
    add(circle);
    selection.add(circle);
    frames->outlineFrame();
    // The count is saved here because the next outline overwrites lastOutline.
    const int gcodePoints = protocol.lastOutline.size();
    // The fake now answers as a DSP controller. The tolerance goes from 0.05 to 4 x 0.05 = 0.2 mm,
    // so the same circle needs fewer points.
    protocol.textMode = false;
    frames->outlineFrame();
    const int dspPoints = protocol.lastOutline.size();
    EXPECT_GT(gcodePoints, dspPoints);
    EXPECT_GT(dspPoints, 8);
    // lastOutline holds the coarser DSP outline at this point. A flattening error of up to 0.2 mm
    // stays inside the 0.25 mm allowed around the radius of 40.
    for (const Point2 &p : protocol.lastOutline)
        EXPECT_NEAR(std::hypot(p.x - 100, p.y - 100), 40.0, 0.25) << "on the circle within the tolerance";
}

TEST_F(FrameCommandsTest, NothingSelectedWarns)
{
    panel.cutSelected = true;
    // The shape sits on a layer that would frame, but it is not in the selection. With cut
    // selected on, the warning is therefore about the selection and not about the layers.
    add(rectOn(&layer, 10, 10, 50, 50));
    frames->outlineFrame();
    frames->frame();
    EXPECT_TRUE(frameCalls().isEmpty());
    EXPECT_EQ(titles(), (QStringList{QStringLiteral("Nothing Selected"), QStringLiteral("Nothing Selected")}));
}

// Either button ends in the host's dialog with all four flags set to 1. Neither sends a rectangle
// or an outline to the device itself.
TEST_F(FrameCommandsTest, GalvoHeadsOpenTheirFramingDialogFromBothButtons)
{
    protocol.galvo = true;
    add(rectOn(&layer, 10, 10, 50, 50));
    frames->frame();
    frames->outlineFrame();
    EXPECT_EQ(host.calls.filter(QStringLiteral("advanced")),
              (QStringList{QStringLiteral("advanced 1111"), QStringLiteral("advanced 1111")}));
    EXPECT_TRUE(frameCalls().isEmpty());
}

// The framing dialog gets every shape that outputs, or sits on a tool layer set to frame, and
// lies in the field, members of groups each on their own; variable texts render their output
// values only while it runs.
TEST_F(FrameCommandsTest, GalvoFramingTakesTheOutputShapesInTheField)
{
    protocol.galvo = true;
    tool.setting.frame = true;
    tool.setting.doOutput = false;
    other.setting.doOutput = false;
    // Both members must show up as boxes of their own, at x = 10 and x = 40. A single box for the
    // group would make the list one shorter and fail the size check.
    add(groupOf({rectOn(&layer, 10, 10, 20, 20), rectOn(&layer, 40, 10, 20, 20)}));
    add(rectOn(&tool, 100, 100, 5, 5));
    add(rectOn(&other, 200, 200, 5, 5));          // layer off
    add(rectOn(&layer, 590, 10, 20, 20));          // across the field's edge
    // Its right and upper sides lie exactly on 600 and 400. Touching the edge counts as inside,
    // whereas the shape before it reaches 610 and is dropped.
    add(rectOn(&layer, 0, 0, 600, 400));           // the whole field, edges inside
    host.answer.result = true;
    EXPECT_TRUE(frames->runAdvancedFrame(1, 0, 0, 1));
    // The order is the point: rendering goes on before the dialog opens and off after it closes.
    EXPECT_EQ(host.calls, (QStringList{QStringLiteral("rendering 1"), QStringLiteral("advanced 1001"),
                                       QStringLiteral("rendering 0")}));
    // Two group members, the tool shape and the full-field rectangle. The indexes below rely on
    // document order.
    ASSERT_EQ(host.framed.size(), 4);
    EXPECT_FLOAT_EQ(host.framed.at(0).x, 10.0f);
    EXPECT_FLOAT_EQ(host.framed.at(1).x, 40.0f);
    EXPECT_FLOAT_EQ(host.framed.at(2).x, 100.0f);
    EXPECT_FLOAT_EQ(host.framed.at(3).width, 600.0f);
    EXPECT_EQ(host.generated, 0);
    EXPECT_TRUE(script.questions().isEmpty());

    // Leaving the dialog asking to start queues the Start button.
    host.calls.clear();
    host.answer.startAfter = true;
    frames->runAdvancedFrame(1, 1, 1, 1);
    // As the last entry, the start is queued after output rendering has been switched off again.
    EXPECT_EQ(host.calls.last(), QStringLiteral("start"));
}

// The copies arrive among the framed shapes, and the set passed beside them holds the copies
// alone: three boxes, two of them generated.
TEST_F(FrameCommandsTest, GalvoFramingOfVirtualArraysUsesTheirCopies)
{
    protocol.galvo = true;
    Shape *a = add(rectOn(&layer, 0, 0, 10, 10));
    auto *array = new ArrayShape;
    array->params.numCols = 3;
    array->addSources({a});
    add(array);
    frames->runAdvancedFrame(1, 1, 1, 1);
    // Three columns: the source itself and the array's two copies beside it.
    EXPECT_EQ(host.framed.size(), 3);
    EXPECT_EQ(host.generated, 2);
}

TEST_F(FrameCommandsTest, GalvoFramingWithNothingToFrameSaysWhy)
{
    protocol.galvo = true;
    struct Row
    {
        const char *name;
        // outside places the shape at x = 700, past the 600 mm field; otherwise it lies in the
        // field on a layer that does not output. turnOff is the answer to the empty-selection
        // question: it drops cut selected, and the host must then be told to uncheck it.
        bool outside, cutSelected, select, turnOff;
        const char *title;
    } rows[] = {
        {"nothing outputs", false, false, false, false, "No Layers set to Output"},
        {"everything outside the field", true, false, false, false, "No shapes in bounds"},
        {"selected shape outside the field", true, true, true, false, "No shapes in bounds"},
        {"empty selection, kept", false, true, false, false, "Nothing Selected"},
        {"empty selection, turned off", false, true, false, true, "Nothing Selected"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // The selection is emptied before the shapes are deleted, so it never holds pointers to
        // freed shapes.
        selection.clear();
        while (Shape *old = doc.firstShape()) {
            doc.removeShape(old, false);
            delete old;
        }
        Shape *s = add(row.outside ? rectOn(&layer, 700, 10) : rectOn(&other, 10, 10));
        other.setting.doOutput = false;
        if (row.select)
            selection.add(s);
        panel.cutSelected = row.cutSelected;
        host.calls.clear();
        // A script for each row starts with no questions, so a size of 1 below means this row
        // asked exactly once.
        DialogScript local;
        local.onUnexpected = script.onUnexpected;
        // Only the empty selection asks something that needs an answer: true keeps cut selected
        // on, false turns it off. The other rows plan no answer.
        if (row.cutSelected && !row.select)
            local.answerMessage(!row.turnOff);
        EXPECT_FALSE(frames->runAdvancedFrame(1, 1, 1, 1));
        ASSERT_EQ(local.questions().size(), 1);
        EXPECT_EQ(local.questions().first().title, QLatin1String(row.title));
        EXPECT_FALSE(host.calls.join(' ').contains(QStringLiteral("advanced")));
        EXPECT_EQ(host.calls.contains(QStringLiteral("uncheckCutSelected")), row.turnOff);
    }
}

TEST_F(FrameCommandsTest, AbsentOrBusyMachine)
{
    add(rectOn(&layer, 10, 10, 50, 50));
    protocol.canSend = false; // no connection either
    frames->frame();
    frames->outlineFrame();
    // The size is asserted before at(0) and at(1) are read. The two buttons share a title but
    // differ in picture, critical for the frame and warning for the outline.
    ASSERT_EQ(script.questions().size(), 2);
    EXPECT_EQ(script.questions().at(0).picture, int(MessagePicture_Critical));
    EXPECT_EQ(script.questions().at(1).picture, int(MessagePicture_Warning));
    EXPECT_EQ(titles(), (QStringList{QStringLiteral("No device found"), QStringLiteral("No device found")}));
    protocol.canSend = true;
    protocol.busy = true;
    frames->frame();
    frames->outlineFrame();
    EXPECT_TRUE(frameCalls().isEmpty());
    // Still the two questions from before: a busy machine is neither sent a frame nor reported to
    // the user.
    EXPECT_EQ(script.questions().size(), 2);
}

// Two sources 100 mm apart make a 110 mm wide cell: copies every 115 mm. A selected source
// brings only its own copies into the outline; the walk takes every copy.
TEST_F(FrameCommandsTest, VirtualArraysFrameByTheirCopies)
{
    Shape *a = add(rectOn(&layer, 0, 0, 10, 10));
    Shape *b = add(rectOn(&layer, 100, 0, 10, 10));
    auto *array = new ArrayShape;
    array->params.numCols = 3;
    array->addSources({a, b});
    add(array);
    auto rightmost = [this] {
        // Starting far to the left means an empty outline yields -1e9 and fails the comparison
        // instead of passing unnoticed.
        float right = -1e9f;
        for (const Point2 &p : protocol.lastOutline)
            right = std::max(right, p.x);
        return right;
    };
    frames->outlineFrame();
    // The third column is shifted by 2 x 115 = 230, and the right source ends at 110, so its last
    // copy ends at 340.
    EXPECT_NEAR(rightmost(), 340.0f, 1e-3f);
    panel.cutSelected = true;
    selection.add(a);
    frames->outlineFrame();
    // With just the left source selected, its last copy ends at 10 + 230 = 240. The right source
    // and its copies stay out.
    EXPECT_NEAR(rightmost(), 240.0f, 1e-3f);
    EXPECT_FALSE(array->selectedOnly) << "the array outputs all its copies again";
    EXPECT_TRUE(script.questions().isEmpty());
}

// Setting and support are both required. If either is missing, frame() falls back to one plain
// ShowFrame.
TEST_F(FrameCommandsTest, ContinuousFramingWhenTheDeviceAsksForItAndCanDoIt)
{
    add(rectOn(&layer, 10, 10, 50, 50));
    const struct
    {
        bool setting, supported, continuous;
    } rows[] = {{true, true, true}, {true, false, false}, {false, true, false}};
    for (const auto &row : rows) {
        protocol.calls.clear();
        protocol.device.SetBool("ContinuousFrame", row.setting);
        protocol.continuousFrame = row.supported;
        bool opened = false;
        // The dialog polls the device from a thread of its own: the test reads the calls once
        // it has closed.
        const int framedBefore = protocol.tightFrames;
        // Registered before the button is pressed, because frame() does not return until the
        // dialog has closed and nothing after it could press OK.
        if (row.continuous)
            onNextModal<FrameContinuous>([&](FrameContinuous *d) {
                opened = true;
                // The head stands still, so the frame is traced again; then OK.
                waitFor([&] { return protocol.tightFrames >= framedBefore + 2; });
                d->accept();
            });
        frames->frame();
        EXPECT_EQ(opened, row.continuous);
        if (row.continuous) {
            const QStringList traced = protocol.calls.filter(QStringLiteral("ShowTightFrame"));
            ASSERT_GE(traced.size(), 2);
            // The four points are the corners of the rectangle.
            EXPECT_EQ(traced.first(), QStringLiteral("ShowTightFrame 4 points speed=25 power=0 keep=0"));
            EXPECT_TRUE(protocol.calls.filter(QStringLiteral("ShowFrame")).isEmpty());
        } else {
            EXPECT_EQ(frameCalls(), QStringList{QStringLiteral("ShowFrame 10,10 50x50 speed=25 power=0 keep=0")});
        }
    }
    // The outline frame goes round and round in the same dialog, tracing the outline.
    for (const auto &row : rows) {
        protocol.calls.clear();
        protocol.device.SetBool("ContinuousFrame", row.setting);
        protocol.continuousFrame = row.supported;
        bool opened = false;
        const int framedBefore = protocol.tightFrames;
        if (row.continuous)
            onNextModal<FrameContinuous>([&](FrameContinuous *d) {
                opened = true;
                waitFor([&] { return protocol.tightFrames >= framedBefore + 2; });
                d->accept();
            });
        frames->outlineFrame();
        EXPECT_EQ(opened, row.continuous);
        const QStringList traced = protocol.calls.filter(QStringLiteral("ShowTightFrame"));
        // The outline uses ShowTightFrame with or without the dialog, unlike the rectangle. What
        // differs is the count: once on its own, at least twice while the dialog repeats it.
        ASSERT_GE(traced.size(), row.continuous ? 2 : 1);
        if (!row.continuous)
            EXPECT_EQ(traced.size(), 1);
    }
}

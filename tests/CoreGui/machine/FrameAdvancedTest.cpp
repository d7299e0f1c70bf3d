/*
 * Drives the FrameAdvanced dialog through its buttons, keys and tick() against a recording laser
 * protocol, then checks what the device was told, where the shapes ended up and which events
 * reached the main window. Every test builds a fresh Rig, sets up prefs, profile or device as it
 * needs, calls open() and then works on child widgets found by name. Time mostly passes through
 * explicit tick() calls, so a series of jobs is stepped without waiting; some tests let the event
 * loop run instead, so that the dialog's own timer can act. The rig publishes itself through
 * global pointers and a static counter, so two rigs must not be alive at once.
 */
#include "FrameAdvanced.h"

#include "CutBuilder.h"
#include "DeviceProfile.h"
#include "DialogScript.h"
#include "JobParameters.h"
#include "LaserEvent.h"
#include "NamedChild.h"
#include "PathShape.h"
#include "Prefs.h"
#include "ProgramPointers.h"
#include "RecordingGalvoProtocol.h"
#include "UndoManager.h"
#include "WaitFor.h"
#include "WorkArea.h"
#include "../model/PolylineFixtures.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

#include <cmath>
#include <memory>

namespace {

// The job road as the dialog sees it: plans are built on request (or refused) and each run
// goes to the device, which stays busy for a few polls.
class RoadHost : public FrameAdvanced::Host
{
public:
    // Holds the device by reference, so the device has to outlive the host. Inside the parentheses
    // the name means the parameter, not the member.
    explicit RoadHost(RecordingGalvoProtocol &device) : device(device) {}
    // Only sets the two outcome flags and adds no cuts. The counter goes up before the refusal is
    // applied, so refused plans count as builds too.
    void buildPlan(CutBuilder &plan) override
    {
        ++builds;
        plan.cancelled = refuse;
        plan.showRequested = showProblem;
    }
    // The parameters and the byte array are local and dropped on return; what remains of a job is
    // what the device recorded, and its result decides whether the dialog sees a success.
    bool generateCuts(CutBuilder &plan) override
    {
        JobParameters params;
        QByteArray bytes;
        return device.GenerateCuts(&plan, params, bytes, false);
    }
    // True makes the dialog ask for a new plan before a further run of the same series; false lets
    // it reuse the one it has.
    bool advanceLayerIncrements() override { return layersTurn; }
    // True makes the dialog drop its plan once a run is over, so plan() is null afterwards and the
    // next Start builds again.
    bool planChangesAfterRun() override { return changesAfterRun; }
    RecordingGalvoProtocol &device;
    int builds = 0;
    bool refuse = false;
    bool showProblem = false;
    bool layersTurn = false;
    bool changesAfterRun = false;
};

// Counts the LaserEvents posted to the main window.
class EventSink : public QObject
{
public:
    // Returns true without calling QObject::event, so everything sent here is swallowed. Posted
    // events arrive only when the event queue is worked off, which is why tests call
    // sendPostedEvents before they count.
    bool event(QEvent *e) override
    {
        if (e->type() >= QEvent::User)
            types << int(e->type());
        return true;
    }
    QVector<int> types;
};

// A 20 mm square at (10, 10) on a 100 x 100 mm field, framed by a dialog that has started.
struct Rig
{
    // The global pointers are set here, before open() creates the dialog. repeatCounter is static
    // and keeps its value from the previous rig, so it is zeroed; a test that wants another start
    // value must set it after this constructor.
    Rig()
    {
        GlobalPrefs = &prefs;
        CurrentMainWindow = &sink;
        // The work area is a shared singleton and the profile belongs to the rig. Both get the
        // same 100 mm, so limits and centre (50, 50) agree whichever of them is read.
        WorkArea::instance().bedWidth = 100.0f;
        WorkArea::instance().bedHeight = 100.0f;
        FrameAdvanced::repeatCounter = 0;
        device.profile = &profile;
        profile.Width = 100.0f;
        profile.Height = 100.0f;
        square.reset(makeSquare(10, 10, 20));
        // A dialog box that no test announced is reported as a failure. ADD_FAILURE is not fatal,
        // so the test carries on after it.
        script.onUnexpected = [](const DialogScript::Question &q) {
            ADD_FAILURE() << "unexpected question: " << q.title.toStdString();
        };
    }
    // The dialog must go first: on destruction it writes its options to the prefs and hands its
    // pending steps to the undo manager, so the globals still have to be valid at that point.
    ~Rig()
    {
        dialog.reset();
        GlobalPrefs = nullptr;
        CurrentMainWindow = nullptr;
    }
    // Wires the dialog before start(), which already talks to the protocol. The returned reference
    // is valid until the dialog is reset or open() is called again.
    FrameAdvanced &open(bool advanced = true)
    {
        dialog = std::make_unique<FrameAdvanced>();
        dialog->protocol = &device;
        dialog->host = &host;
        dialog->undoManager = &undo;
        // The dialog gets a bare pointer; the rig keeps ownership of the square.
        dialog->setShapes({square.get()}, {});
        dialog->configure(true, true, true, true, advanced);
        dialog->start();
        dialog->show();
        return *dialog;
    }
    // Ticks until the job on the device has ended and framing resumed.
    void runToEnd()
    {
        // The limit of 200 ticks keeps a job that does not end from hanging the test; the caller's
        // check of running() then fails instead.
        for (int k = 0; k < 200 && dialog->running(); ++k)
            dialog->tick();
    }
    // Searches the current dialog, so open() has to come first, and the pointer dies with that
    // dialog.
    template <class T> T *child(const char *name) { return namedChild<T>(dialog.get(), name); }
    QString count() { return child<QLabel>("lblCount")->text(); }
    Rect2 squareBox() { return square->boundingBox(); }

    Prefs prefs;
    EventSink sink;
    DeviceProfile profile;
    RecordingGalvoProtocol device;
    // Must stay below device, since members are built in declaration order and the host binds to
    // the device. Destruction runs in reverse, so the dialog at the end goes before everything it
    // points to.
    RoadHost host{device};
    UndoManager undo;
    DialogScript script;
    std::unique_ptr<PathShape> square;
    std::unique_ptr<FrameAdvanced> dialog;
};

// Delivers the key directly and synchronously, whatever has the focus, so its effect can be
// checked as soon as this returns. No key release is sent.
void press(QWidget *w, int key, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString &text = QString())
{
    QKeyEvent e(QEvent::KeyPress, key, mods, text);
    QCoreApplication::sendEvent(w, &e);
}

} // namespace

TEST(FrameAdvanced, FramingSendsTheSelectedOutlineOnceAndLoopsTheLight)
{
    Rig r;
    FrameAdvanced &d = r.open();
    // start() begins the preview, before any tick.
    EXPECT_EQ(r.device.count("BeginRedLightPreview"), 1);
    d.tick();
    d.tick();
    // Bounds, individually: the box of the square as one contour starting at its first corner.
    ASSERT_EQ(r.device.redLightShapes.size(), 1);
    EXPECT_EQ(r.device.redLightShapes.first(),
              (QVector<QVector<Point2>>{{{10, 10}, {30, 10}, {30, 30}, {10, 30}, {10, 10}}}));
    EXPECT_EQ(r.device.count("StartRedLightLoop"), 2) << "run on every tick";
    // A new option is sent at the next tick.
    r.child<QPushButton>("pbOFrame")->click();
    // The click changes the mode at once, but the device hears of it only at the tick below, which
    // brings the number of sent lists from 1 to 2.
    EXPECT_EQ(d.mode(), 2);
    d.tick();
    EXPECT_EQ(r.device.redLightShapes.size(), 2);
    // Nudged 5 mm right: the same list goes again, moved by the offset.
    r.child<QPushButton>("pbFrame")->click();
    press(&d, Qt::Key_Right);
    d.tick();
    // A plain arrow key moves by 5 mm, so the first corner goes from x 10 to 15 while y stays at
    // 10.
    EXPECT_EQ(r.device.redLightShapes.last().first().first(), Point2(15, 10));
}

TEST(FrameAdvanced, ModeButtonsAndTheOptionsTheyEnable)
{
    // Modes 0 and 7 lie outside the valid range 1 to 3 and must fall back to mode 1, including the
    // check boxes that mode 1 enables.
    const struct
    {
        int mode;
        bool individually, outsideOnly;
    } rows[] = {{1, true, false}, {2, true, false}, {3, false, true}, {0, true, false}, {7, true, false}};
    Rig r;
    FrameAdvanced &d = r.open();
    for (const auto &row : rows) {
        d.setMode(row.mode);
        const int m = (row.mode < 1 || row.mode > 3) ? 1 : row.mode;
        EXPECT_EQ(d.mode(), m);
        EXPECT_EQ(r.child<QPushButton>("pbFrame")->isChecked(), m == 1);
        EXPECT_EQ(r.child<QPushButton>("pbOFrame")->isChecked(), m == 2);
        EXPECT_EQ(r.child<QPushButton>("pbCFrame")->isChecked(), m == 3);
        EXPECT_EQ(r.child<QCheckBox>("cbIndividually")->isEnabled(), row.individually) << row.mode;
        EXPECT_EQ(r.child<QCheckBox>("cbOutsideOnly")->isEnabled(), row.outsideOnly) << row.mode;
    }
    // Repeat and Stop At exclude each other and enable their own spin box.
    auto *repeat = r.child<QCheckBox>("cbRepeat");
    auto *stopAt = r.child<QCheckBox>("cbStopAt");
    repeat->setChecked(true);
    EXPECT_TRUE(r.child<QSpinBox>("sbRepeatCount")->isEnabled());
    stopAt->setChecked(true);
    // Checking one must uncheck the other, and the spin box of the unchecked one has to go grey
    // with it.
    EXPECT_FALSE(repeat->isChecked());
    EXPECT_FALSE(r.child<QSpinBox>("sbRepeatCount")->isEnabled());
    EXPECT_TRUE(r.child<QSpinBox>("sbStopAt")->isEnabled());
}

TEST(FrameAdvanced, RepeatThreeRunsThreeTimesThenFramesAgain)
{
    Rig r;
    FrameAdvanced &d = r.open();
    // Already true before Start: the flag covers the time the dialog is open, not just a running
    // job.
    EXPECT_TRUE(JobSequenceActive);
    r.child<QCheckBox>("cbRepeat")->setChecked(true);
    r.child<QSpinBox>("sbRepeatCount")->setValue(3);
    r.child<QPushButton>("pbStart")->click();
    EXPECT_TRUE(d.running());
    EXPECT_TRUE(r.child<QPushButton>("pbStop")->isEnabled());
    // Start has to end the red light loop before the job can use the head.
    EXPECT_EQ(r.device.count("StopRedLightLoop"), 1);
    r.runToEnd();
    EXPECT_EQ(r.device.jobsStarted, 3);
    EXPECT_EQ(r.host.builds, 1) << "the plan is kept between runs";
    EXPECT_EQ(r.count(), QStringLiteral("Count: 3"));
    EXPECT_FALSE(d.running());
    EXPECT_FALSE(r.child<QPushButton>("pbPause")->isEnabled());
    // The dialog signals the end of the series once.
    QCoreApplication::sendPostedEvents(&r.sink);
    // One event for the whole series of three runs, not one per run.
    EXPECT_EQ(r.sink.types.count(LE_JobCompleted), 1);
    // Framing resumes: the outline is sent again.
    const int sent = r.device.redLightShapes.size();
    // The outline has not changed since the last send, so a further list shows that the run made
    // the dialog forget what it had sent.
    d.tick();
    EXPECT_EQ(r.device.redLightShapes.size(), sent + 1);
    r.dialog.reset();
    EXPECT_FALSE(JobSequenceActive);
}

TEST(FrameAdvanced, StopAtIgnoresStartUntilTheCountIsReset)
{
    Rig r;
    // Set after the rig has zeroed the counter and before open(), so that the label starts with 3.
    FrameAdvanced::repeatCounter = 3;
    FrameAdvanced &d = r.open();
    EXPECT_EQ(r.count(), QStringLiteral("Count: 3"));
    r.child<QCheckBox>("cbStopAt")->setChecked(true);
    r.child<QSpinBox>("sbStopAt")->setValue(3);
    r.child<QPushButton>("pbStart")->click();
    // The count of 3 has already reached the limit of 3, so the click does nothing. After the
    // reset 0 is below 3 and the same click starts a job.
    EXPECT_FALSE(d.running());
    EXPECT_EQ(r.device.jobsStarted, 0);
    r.child<QPushButton>("pbResetCounter")->click();
    EXPECT_EQ(r.count(), QStringLiteral("Count: 0"));
    r.child<QPushButton>("pbStart")->click();
    EXPECT_TRUE(d.running());
    r.runToEnd();
    // Stop At is a limit and not a repeat: one Start gives one run, although the limit of 3 would
    // allow two more.
    EXPECT_EQ(r.count(), QStringLiteral("Count: 1"));
}

TEST(FrameAdvanced, AStoppedRunEndsTheSeriesUncounted)
{
    for (bool byInput : {false, true}) {
        Rig r;
        FrameAdvanced &d = r.open();
        // Without the stop, Continuous would go on to another job, so a single started job shows
        // that the whole series ended.
        r.child<QCheckBox>("cbContinuous")->setChecked(true);
        // More polls than runToEnd has ticks, so the job does not finish by itself and the stop is
        // what ends it.
        r.device.busyPollsPerJob = 1000;
        r.child<QPushButton>("pbStart")->click();
        d.tick();
        if (byInput)
            r.device.stopMarkInput = true;
        else
            r.child<QPushButton>("pbStop")->click();
        r.runToEnd();
        EXPECT_FALSE(d.running()) << byInput;
        EXPECT_EQ(r.device.jobsStarted, 1) << byInput;
        EXPECT_EQ(r.count(), QStringLiteral("Count: 0")) << byInput;
        EXPECT_GE(r.device.count("Stop"), 1);
        QCoreApplication::sendPostedEvents(&r.sink);
        // A stopped series is still reported to the main window once, even though the count stays
        // at 0.
        EXPECT_EQ(r.sink.types.count(LE_JobCompleted), 1);
    }
}

TEST(FrameAdvanced, TheMachinesInputsWhileFraming)
{
    Rig r;
    FrameAdvanced &d = r.open();
    r.device.startInput = true;
    d.tick();
    EXPECT_TRUE(d.running()) << "the start input starts the job";
    r.runToEnd();
    // The same input that ends the series during a job closes the dialog while it is framing.
    r.device.stopMarkInput = true;
    d.tick();
    EXPECT_FALSE(d.isVisible()) << "the stop input closes the dialog";
    EXPECT_EQ(d.result(), QDialog::Rejected);
}

TEST(FrameAdvanced, ClosingStopsTheLightOnlyWhileFraming)
{
    for (bool running : {false, true}) {
        Rig r;
        FrameAdvanced &d = r.open();
        if (running) {
            r.device.busyPollsPerJob = 1000;
            r.child<QPushButton>("pbStart")->click();
        }
        // Start has already stopped the light once in the running case, so the count is taken here
        // and only what reject() adds is compared.
        const int stops = r.device.count("StopRedLightLoop");
        d.reject();
        EXPECT_EQ(r.device.count("StopRedLightLoop") - stops, running ? 0 : 1) << running;
        EXPECT_EQ(r.device.count("Stop"), 0) << "a running job keeps running";
    }
}

// The dialog closed before its first tick, as a busy machine has it when the close comes in the
// same pass of the event loop as the tick: the tick that was due must not start the light after
// the stop, or the head traces with no dialog left to end it.
TEST(FrameAdvanced, ATickDueWhenTheDialogClosesStartsNoLight)
{
    Rig r;
    FrameAdvanced &d = r.open();
    d.reject();
    ASSERT_EQ(r.device.count("StopRedLightLoop"), 1);
    // Runs the event loop long enough for a tick that was already due to fire.
    QTest::qWait(50);
    EXPECT_EQ(r.device.count("SetRedLightShapes"), 0);
    EXPECT_EQ(r.device.count("StartRedLightLoop"), 0);
    EXPECT_EQ(r.device.calls.last().toStdString(), "StopRedLightLoop");
}

TEST(FrameAdvanced, WithoutAdvancedControlsStartClosesWithTheRequest)
{
    Rig r;
    FrameAdvanced &d = r.open(false);
    EXPECT_FALSE(r.child<QCheckBox>("cbRepeat")->isVisible());
    EXPECT_FALSE(r.child<QPushButton>("pbResetCounter")->isVisible());
    r.child<QPushButton>("pbStart")->click();
    // This flag asks the caller to start the job after the dialog has closed; the dialog itself
    // sends nothing to the device.
    EXPECT_TRUE(d.startRequested);
    EXPECT_FALSE(d.startMainJobAfterClose);
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(r.device.jobsStarted, 0);
}

TEST(FrameAdvanced, RotaryJobsAreStartedByTheMainWindow)
{
    Rig r;
    r.device.rotaryOn = true;
    FrameAdvanced &d = r.open();
    r.child<QPushButton>("pbStart")->click();
    // With a rotary the other flag is set, even though the advanced controls are on. The two
    // requests must not be set together.
    EXPECT_TRUE(d.startMainJobAfterClose);
    EXPECT_FALSE(d.startRequested);
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(r.device.jobsStarted, 0);
    EXPECT_TRUE(r.child<QLabel>("lblModeStatus")->text().startsWith(QStringLiteral("Rotary Enabled: Ø 50mm, 360 steps")));
}

TEST(FrameAdvanced, TheChecklistIsConfirmedFirst)
{
    for (bool yes : {false, true}) {
        Rig r;
        // The named setting switches the question on, while the field below holds the text it
        // shows.
        r.profile.SetBool("Checklist", true);
        r.profile.Checklist = QStringLiteral("Air on?");
        FrameAdvanced &d = r.open();
        // The answer is queued before the click because the question comes up while the click is
        // being handled.
        r.script.answerMessage(yes);
        r.child<QPushButton>("pbStart")->click();
        ASSERT_EQ(r.script.questions().size(), 1);
        EXPECT_EQ(r.script.questions().first().title, QStringLiteral("Confirm Start"));
        EXPECT_EQ(r.script.questions().first().text, QStringLiteral("Air on?"));
        EXPECT_EQ(d.running(), yes);
        if (!yes) {
            // Idle: the light stays off until Start again.
            const int loops = r.device.count("StartRedLightLoop");
            // Gives the dialog's timer time to tick, so an unchanged count means that framing is
            // really paused and not just waiting for its next tick.
            QTest::qWait(50);
            EXPECT_EQ(r.device.count("StartRedLightLoop"), loops);
        }
    }
}

TEST(FrameAdvanced, AnOpenDoorBlocksStartAndResume)
{
    Rig r;
    FrameAdvanced &d = r.open();
    r.device.door = true;
    r.child<QPushButton>("pbStart")->click();
    EXPECT_FALSE(d.running());
    ASSERT_EQ(r.script.questions().size(), 1);
    EXPECT_EQ(r.script.questions().last().title, QStringLiteral("Cannot start with door open"));
    EXPECT_EQ(r.script.questions().last().text, QStringLiteral("Please close door / check the door switch and try again"));

    r.device.door = false;
    // Keeps the job on the device long enough to be paused and resumed.
    r.device.busyPollsPerJob = 1000;
    r.child<QPushButton>("pbStart")->click();
    ASSERT_TRUE(d.running());
    r.child<QPushButton>("pbPause")->click();
    EXPECT_TRUE(r.device.paused);
    d.tick();
    EXPECT_EQ(r.child<QPushButton>("pbPause")->text(), QStringLiteral("Resume"));
    r.device.door = true;
    r.child<QPushButton>("pbPause")->click();
    EXPECT_EQ(r.script.questions().last().title, QStringLiteral("Cannot resume with door open"));
    // A refused resume must leave the device paused, so that the same button can try again once
    // the door is shut.
    EXPECT_TRUE(r.device.paused);
    r.device.door = false;
    r.child<QPushButton>("pbPause")->click();
    EXPECT_FALSE(r.device.paused);
}

TEST(FrameAdvanced, StartGivesUpOnALightThatNeverStopsAndFramesAgain)
{
    Rig r;
    FrameAdvanced &d = r.open();
    // Short enough for a quick test, yet above the 250 ms allowed for the click below, so a click
    // that waited out the timeout itself would be noticed.
    d.redLightStopTimeoutMs = 300;
    // The device goes on reporting busy after the light was told to stop, so the job cannot be
    // started.
    r.device.stuckBusy = true;
    const int begins = r.device.count("BeginRedLightPreview");
    QElapsedTimer clicked;
    clicked.start();
    r.child<QPushButton>("pbStart")->click();
    // The dialog waits from its timer; the click waited on the window's thread.
    EXPECT_LT(clicked.elapsed(), 250);
    EXPECT_TRUE(r.script.questions().isEmpty());
    // The wait runs the event loop, where the dialog's timer finds the timeout and raises the
    // message. The 5000 ms are just an upper bound.
    ASSERT_TRUE(waitFor([&] { return !r.script.questions().isEmpty(); }, 5000));
    EXPECT_GE(clicked.elapsed(), 300);
    EXPECT_FALSE(d.running());
    ASSERT_EQ(r.script.questions().size(), 1);
    EXPECT_EQ(r.script.questions().first().title, QStringLiteral("Live Framing"));
    EXPECT_EQ(r.device.jobsStarted, 0);
    EXPECT_EQ(r.device.count("BeginRedLightPreview"), begins + 1) << "framing resumes";
    r.device.stuckBusy = false;
    d.tick();
    EXPECT_EQ(r.device.calls.last(), QStringLiteral("StartRedLightLoop"));
}

TEST(FrameAdvanced, AnAbortedPlanReturnsToFramingOrShowsTheProblem)
{
    for (bool show : {false, true}) {
        Rig r;
        r.host.refuse = true;
        r.host.showProblem = show;
        FrameAdvanced &d = r.open();
        r.child<QPushButton>("pbStart")->click();
        EXPECT_FALSE(d.running());
        EXPECT_EQ(r.device.jobsStarted, 0);
        // Both cases refuse the plan. With a problem to show, the dialog closes as accepted so
        // that the main window can take over; otherwise it stays open and frames again.
        EXPECT_EQ(d.result() == QDialog::Accepted, show) << show;
        // A cancelled plan is not kept, so the next Start cannot run it by mistake.
        EXPECT_EQ(d.plan(), nullptr);
    }
}

TEST(FrameAdvanced, KeySteps)
{
    // Arrow steps are 5 mm plain, 1 with Ctrl, 20 with Shift and 0.1 with both; up is +y. A
    // mirrored axis flips the sign, so the key follows the view. Page keys change the scale by
    // 0.05, or 0.1 with Shift. Angles are in radians: 15 degrees is 0.2617994. Every move keeps
    // the square inside the field, as a step leaving it would be refused.
    const struct
    {
        const char *name;
        int key;
        Qt::KeyboardModifiers mods;
        QString text;
        bool mirrorX, mirrorY;
        Point2 offset;
        float scale, angle;
    } rows[] = {
        {"Left", Qt::Key_Left, Qt::NoModifier, {}, false, false, {-5, 0}, 1.0f, 0.0f},
        {"Left with MirrorX moves +x", Qt::Key_Left, Qt::NoModifier, {}, true, false, {5, 0}, 1.0f, 0.0f},
        {"Right with Ctrl", Qt::Key_Right, Qt::ControlModifier, {}, false, false, {1, 0}, 1.0f, 0.0f},
        {"Up with Shift", Qt::Key_Up, Qt::ShiftModifier, {}, false, false, {0, 20}, 1.0f, 0.0f},
        {"Down with MirrorY", Qt::Key_Down, Qt::NoModifier, {}, false, true, {0, 5}, 1.0f, 0.0f},
        {"Down with Shift and Ctrl", Qt::Key_Down, Qt::ShiftModifier | Qt::ControlModifier, {}, false, false,
         {0, -0.1f}, 1.0f, 0.0f},
        {"Page Up", Qt::Key_PageUp, Qt::NoModifier, {}, false, false, {0, 0}, 1.05f, 0.0f},
        {"Page Down with Shift", Qt::Key_PageDown, Qt::ShiftModifier, {}, false, false, {0, 0}, 0.9f, 0.0f},
        {"period turns 15 degrees", Qt::Key_Period, Qt::NoModifier, ".", false, false, {0, 0}, 1.0f, 0.2617994f},
        {"less-than with Shift turns back 45", Qt::Key_Less, Qt::ShiftModifier, "<", false, false, {0, 0}, 1.0f,
         -0.7853982f},
    };
    for (const auto &row : rows) {
        // A new rig for each row, since offset, scale and angle would otherwise add up from row to
        // row.
        Rig r;
        r.prefs.mirrorX = row.mirrorX;
        r.prefs.mirrorY = row.mirrorY;
        FrameAdvanced &d = r.open();
        // Sent to a button, the arrows reach the dialog too.
        press(r.child<QPushButton>("pbStart"), row.key, row.mods, row.text);
        EXPECT_NEAR(d.moveOffset.x, row.offset.x, 1e-5f) << row.name;
        EXPECT_NEAR(d.moveOffset.y, row.offset.y, 1e-5f) << row.name;
        EXPECT_NEAR(d.scale, row.scale, 1e-5f) << row.name;
        EXPECT_NEAR(d.angle, row.angle, 1e-6f) << row.name;
    }
}

TEST(FrameAdvanced, ScaleBelowATenthResetsAndAStepOutOfTheFieldIsRefused)
{
    Rig r;
    FrameAdvanced &d = r.open();
    // One Page Down from here would go below 0.1, so the scale jumps back to 1 instead of
    // shrinking towards zero.
    d.scale = 0.1f;
    press(&d, Qt::Key_PageDown);
    EXPECT_FLOAT_EQ(d.scale, 1.0f);
    // The square spans x 10-30: 20 mm left would put it at -10.
    EXPECT_FALSE(d.applyTransformStep(Point2(-20, 0), d.scale, d.angle));
    EXPECT_EQ(d.moveOffset, Point2());
    // Ends at x 0 exactly: touching the edge of the field is allowed.
    EXPECT_TRUE(d.applyTransformStep(Point2(-10, 0), d.scale, d.angle));
    EXPECT_EQ(d.moveOffset, Point2(-10, 0));
    EXPECT_EQ(r.squareBox().x, 0.0f);
}

TEST(FrameAdvanced, OneUndoRestoresTheShapesAfterNudgesAndTurns)
{
    Rig r;
    const Rect2 before = r.squareBox();
    FrameAdvanced &d = r.open();
    press(&d, Qt::Key_Right);
    press(&d, Qt::Key_Up);
    press(&d, Qt::Key_Period, Qt::NoModifier, QStringLiteral("."));
    press(&d, Qt::Key_PageUp);
    EXPECT_TRUE(d.hasPendingSteps());
    EXPECT_NE(r.squareBox(), before);
    // The shapes have already moved, but the dialog collects the steps and puts them on the undo
    // stack when it is destroyed.
    EXPECT_FALSE(r.undo.canUndo()) << "pending until the dialog ends";
    r.dialog.reset();
    ASSERT_TRUE(r.undo.canUndo());
    r.undo.undo();
    const Rect2 after = r.squareBox();
    // The box has been turned and scaled in float arithmetic and back again, so it is compared
    // within a thousandth of a millimetre.
    EXPECT_NEAR(after.x, before.x, 1e-3f);
    EXPECT_NEAR(after.y, before.y, 1e-3f);
    EXPECT_NEAR(after.width, before.width, 1e-3f);
    EXPECT_NEAR(after.height, before.height, 1e-3f);
    // Four key presses must end up as a single undo entry.
    EXPECT_FALSE(r.undo.canUndo()) << "one step";
}

TEST(FrameAdvanced, WithoutApplyToShapesOnlyTheOutlineMoves)
{
    Rig r;
    FrameAdvanced &d = r.open();
    // Configures the started dialog again. The arrow still moves the outline, but Page Up has no
    // effect, since scaling would have to change the shapes.
    d.configure(true, false, false, false, false);
    press(&d, Qt::Key_Right);
    press(&d, Qt::Key_PageUp);
    EXPECT_EQ(d.moveOffset, Point2(5, 0));
    EXPECT_FLOAT_EQ(d.scale, 1.0f);
    // Exact comparison, because the shape must not have been touched at all.
    EXPECT_EQ(r.squareBox(), Rect2(10, 10, 20, 20));
    EXPECT_FALSE(d.hasPendingSteps());
}

TEST(FrameAdvanced, OptionsComeFromAndGoBackToThePreferences)
{
    Rig r;
    // Set before open(), which loads the options into the widgets.
    r.prefs.frameMode = 3;
    r.prefs.frameOutsideOnly = false;
    FrameAdvanced &d = r.open();
    EXPECT_EQ(d.mode(), 3);
    EXPECT_FALSE(r.child<QCheckBox>("cbOutsideOnly")->isChecked());
    r.child<QPushButton>("pbOFrame")->click();
    r.child<QCheckBox>("cbImageBounds")->setChecked(true);
    // Changing Image bounds parks the light on a single point first.
    EXPECT_EQ(r.device.redLightShapes.last(), (QVector<QVector<Point2>>{{{0, 0}}}));
    // Destroying the dialog writes the options back; the changes above are read from the prefs
    // after that.
    r.dialog.reset();
    EXPECT_EQ(r.prefs.frameMode, 2);
    EXPECT_TRUE(r.prefs.frameImageBounds);
}

TEST(FrameAdvanced, CylinderCorrectionIsShownInTheStatus)
{
    Rig r;
    r.device.cylinderOn = true;
    r.device.cylinderDiameter = 80.0f;
    r.device.cylinderFocus = 120.5f;
    r.device.cylinderConvex = false;
    r.open();
    // Numbers are shown without needless decimals: 80.0 reads as 80, while 120.5 keeps its
    // fraction.
    EXPECT_EQ(r.child<QLabel>("lblModeStatus")->text(),
              QStringLiteral("Cylinder Correction Enabled: Ø 80mm, Mirror Dist: 120.5mm, X axis, Concave"));
}

TEST(FrameAdvanced, TheRotaryOutputCentreShiftsTheSentOutline)
{
    Rig r;
    r.device.rotaryOn = true;
    r.device.rotaryAxis = 0;
    r.device.rotaryOutputCenter = 60.0f;
    FrameAdvanced &d = r.open();
    // The field centre is 50 along x, so the outline goes 10 mm further.
    EXPECT_EQ(d.baseOffset(), Point2(10, 0));
    d.tick();
    // The offset is added to the sent outline: x 10 becomes 20, y stays at 10. It is kept apart
    // from moveOffset, which belongs to the user's nudges.
    EXPECT_EQ(r.device.redLightShapes.last().first().first(), Point2(20, 10));
}

TEST(FrameAdvanced, PlansAreBuiltAgainWhenTheJobChangesFromRunToRun)
{
    // Turning fills: a new plan before every further run of the series.
    {
        Rig r;
        r.host.layersTurn = true;
        r.open();
        r.child<QCheckBox>("cbRepeat")->setChecked(true);
        r.child<QSpinBox>("sbRepeatCount")->setValue(2);
        r.child<QPushButton>("pbStart")->click();
        r.runToEnd();
        EXPECT_EQ(r.device.jobsStarted, 2);
        // Compare the repeat test above, where three runs share one plan.
        EXPECT_EQ(r.host.builds, 2);
    }
    // Variable text that advances: the plan goes after the run, so the next Start builds it.
    for (bool changes : {false, true}) {
        Rig r;
        r.host.changesAfterRun = changes;
        FrameAdvanced &d = r.open();
        r.child<QPushButton>("pbStart")->click();
        r.runToEnd();
        EXPECT_EQ(d.plan() == nullptr, changes);
        // A second Start is a new series; it reuses the plan if the first run left one, which
        // gives one build instead of two.
        r.child<QPushButton>("pbStart")->click();
        r.runToEnd();
        EXPECT_EQ(r.host.builds, changes ? 2 : 1);
    }
}

TEST(FrameAdvanced, TheFieldCheckAfterARecomputeCountsTheOffsetOnce)
{
    // Three Shift nudges put the square at x 70-90; Page Up scales it about its centre to
    // 69.5-90.5 and recomputes the outlines from the moved shapes. Another 5 mm right ends at
    // 95.5, inside the 100 mm field; 10 mm more would not.
    Rig r;
    FrameAdvanced &d = r.open();
    for (int k = 0; k < 3; ++k)
        press(&d, Qt::Key_Right, Qt::ShiftModifier);
    press(&d, Qt::Key_PageUp);
    ASSERT_FLOAT_EQ(d.scale, 1.05f);
    // If the 60 mm already contained in the recomputed outlines were added again, the right edge
    // would come to 155.5 and this valid step would be refused.
    EXPECT_TRUE(d.applyTransformStep(Point2(5, 0), d.scale, d.angle));
    EXPECT_EQ(d.moveOffset, Point2(65, 0));
    // From 95.5 the right edge would reach 105.5, outside the field.
    EXPECT_FALSE(d.applyTransformStep(Point2(10, 0), d.scale, d.angle));
    // The sent box is where the shapes are.
    d.tick();
    const QVector<Point2> box = r.device.redLightShapes.last().first();
    // Both should be at about x 74.5 and y 9.5: the scaled box started at 69.5 and moved 5 mm, and
    // the height grew from 20 to 21 about the centre at y 20.
    EXPECT_NEAR(box.first().x, r.squareBox().x, 1e-3f);
    EXPECT_NEAR(box.first().y, r.squareBox().y, 1e-3f);
}

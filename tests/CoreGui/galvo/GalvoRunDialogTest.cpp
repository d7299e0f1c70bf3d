// What rotary marking and repeat marking share while a job of their run is on the machine:
// refused pause and stop requests logged and tried again, a pause made at the machine noticed,
// resuming, and the end of the run. Each case runs on both dialogs.
#include "RepeatMarking_Galvo.h"
#include "RotaryRunner_Galvo.h"

#include "AxisRecordingProtocol.h"
#include "CutBuilder.h"
#include "DeviceProfile.h"
#include "DialogScript.h"
#include "GeometryFixtures.h"
#include "NamedChild.h"
#include "WaitFor.h"

#include <gtest/gtest.h>

#include <QDialogButtonBox>
#include <QPushButton>

#include <memory>

namespace {

// File scope because a Qt message handler is a plain function pointer and cannot carry a target of
// its own.
QStringList runLog;

// Takes messages of every type and hands none on to the handler it replaced, so while it is
// installed the text ends up only in runLog.
void captureRunLog(QtMsgType, const QMessageLogContext &, const QString &text)
{
    runLog << text;
}

// Debug lines collected while it lives.
struct RunLogCapture
{
    RunLogCapture()
    {
        // Emptied before the handler goes in, so the second dialog's counts do not include lines
        // left by the first.
        runLog.clear();
        previous = qInstallMessageHandler(captureRunLog);
    }
    ~RunLogCapture() { qInstallMessageHandler(previous); }
    // Counts entries equal to the whole line; a message that merely contains the text does not
    // count.
    static int count(const QString &line) { return runLog.count(line); }
    QtMessageHandler previous;
};

// One of the two dialogs on the recording device, started, with its first job held running.
struct RunRig
{
    // The dialog holds raw pointers to the protocol, profile and plan. Members are destroyed in
    // reverse order, so these must stay declared before it.
    AxisRecordingProtocol protocol;
    DeviceProfile profile;
    CutBuilder plan;
    DialogScript script;
    std::unique_ptr<GalvoRunDialog> dialog;
    // Raised only by the repeat dialog's runJob; rotary jobs are counted by the protocol.
    int jobsRun = 0;

    // Pointers, settings and the held job are all in place before the dialog is shown and Start
    // clicked, since the click begins the run.
    explicit RunRig(bool rotary)
    {
        profile.Width = profile.Height = 110.0f;
        if (rotary) {
            protocol.rotary.axis = 0;
            protocol.rotary.splitOverlapMm = 0.0f;
            protocol.holdJobs = true;
            plan.output.append(newLine({50.0f, 50.0f}, {62.0f, 50.0f}));
            auto runner = std::make_unique<RotaryRunner_Galvo>();
            runner->deviceProfile = &profile;
            runner->plan = &plan;
            dialog = std::move(runner);
        } else {
            // A static member outlives each rig, so it is set again here along with the stored
            // profile value.
            RepeatMarking_Galvo::motorIndex = 0;
            profile.SetInt("RepeatMark_Motor", 0);
            profile.SetInt("RepeatMark_Delay", 0);
            auto repeat = std::make_unique<RepeatMarking_Galvo>();
            repeat->deviceProfile = &profile;
            // Stands in for the window's start of a job: it counts the run and leaves the machine
            // busy until releaseJobs.
            repeat->runJob = [this] {
                ++jobsRun;
                protocol.stuckBusy = true;
                return true;
            };
            dialog = std::move(repeat);
        }
        dialog->protocol = &protocol;
        dialog->show();
        button("pbStart")->click();
    }
    // One count for both dialogs: a rotary run adds only to protocol.jobs, a repeat run only to
    // jobsRun.
    int jobs() const { return jobsRun + int(protocol.jobs.size()); }
    QPushButton *button(const char *name) { return namedChild<QPushButton>(dialog.get(), name); }
    // The held job ends, and later ones run through.
    void releaseJobs()
    {
        protocol.holdJobs = false;
        protocol.stuckBusy = false;
        // Clearing stuckBusy is not enough for repeat marking, because the first runJob would set
        // it again on the next run. The cast gives null for the rotary dialog, which needs only
        // holdJobs cleared.
        if (auto *repeat = dynamic_cast<RepeatMarking_Galvo *>(dialog.get()))
            repeat->runJob = [this] {
                ++jobsRun;
                return true;
            };
    }
    bool finished()
    {
        // Both are required: a state of 0 with Start still disabled does not count as finished.
        return waitFor([this] { return dialog->state() == 0 && button("pbStart")->isEnabled(); });
    }
    bool closeEnabled()
    {
        return namedChild<QDialogButtonBox>(dialog.get(), "buttonBox")->button(QDialogButtonBox::Close)->isEnabled();
    }
};

struct Kind
{
    const char *name;
    bool rotary;
} const kinds[] = {{"rotary marking", true}, {"repeat marking", false}};

} // namespace

TEST(GalvoRunDialog, ARefusedPauseIsLoggedAndRetriedUntilTaken)
{
    for (const Kind &k : kinds) {
        SCOPED_TRACE(k.name);
        // Declared before the rig, so it is destroyed after it and still collects what the dialog
        // logs while closing.
        RunLogCapture log;
        RunRig rig(k.rotary);
        ASSERT_TRUE(waitFor([&] { return rig.jobs() == 1; }));
        rig.protocol.acceptsPause = false;
        rig.button("pbPause")->click();
        // One click accounts for one request; a second can only come from the dialog trying again.
        ASSERT_TRUE(waitFor([&] { return rig.protocol.count("Pause") >= 2; }));
        EXPECT_GE(log.count(QStringLiteral("pause request failed")), 2);
        // The label follows what the machine accepted, not the click.
        EXPECT_EQ(rig.button("pbPause")->text(), QStringLiteral("Pause"));
        rig.protocol.acceptsPause = true;
        ASSERT_TRUE(waitFor([&] { return rig.button("pbPause")->text() == QLatin1String("Resume"); }));
        // Read once the pause has been taken, so the comparison at the end shows that no further
        // request followed.
        const int asked = rig.protocol.count("Pause");
        // Resuming asks the machine once and the dialog shows Pause again.
        rig.button("pbPause")->click();
        EXPECT_EQ(rig.protocol.count("Resume"), 1);
        EXPECT_EQ(rig.button("pbPause")->text(), QStringLiteral("Pause"));
        rig.releaseJobs();
        ASSERT_TRUE(rig.finished());
        EXPECT_EQ(rig.protocol.count("Pause"), asked) << "the request was carried out once";
        EXPECT_TRUE(rig.closeEnabled());
        EXPECT_FALSE(JobSequenceActive.load());
    }
}

TEST(GalvoRunDialog, ARefusedStopIsLoggedAndRetriedAndTheRunEndsWhenTaken)
{
    for (const Kind &k : kinds) {
        SCOPED_TRACE(k.name);
        RunLogCapture log;
        RunRig rig(k.rotary);
        ASSERT_TRUE(waitFor([&] { return rig.jobs() == 1; }));
        EXPECT_FALSE(rig.closeEnabled());
        EXPECT_TRUE(JobSequenceActive.load());
        rig.protocol.acceptsStop = false;
        rig.button("pbStop")->click();
        ASSERT_TRUE(waitFor([&] { return rig.protocol.count("Stop") >= 2; }));
        EXPECT_GE(log.count(QStringLiteral("stop request failed")), 2);
        // A refused stop leaves the run active.
        EXPECT_NE(rig.dialog->state(), 0);
        rig.protocol.acceptsStop = true;
        // The held job is never released here, so the run can end only through the accepted stop.
        ASSERT_TRUE(rig.finished());
        // No further job and no axis return after a stop.
        EXPECT_EQ(rig.jobs(), 1);
        EXPECT_TRUE(rig.closeEnabled());
        EXPECT_FALSE(JobSequenceActive.load());
    }
}

TEST(GalvoRunDialog, APauseMadeAtTheMachineIsShownAndResumed)
{
    for (const Kind &k : kinds) {
        SCOPED_TRACE(k.name);
        RunRig rig(k.rotary);
        ASSERT_TRUE(waitFor([&] { return rig.jobs() == 1; }));
        // Set on the device without a click, so the label can change only if the dialog reads the
        // machine's own state.
        rig.protocol.paused = true;
        ASSERT_TRUE(waitFor([&] { return rig.button("pbPause")->text() == QLatin1String("Resume"); }));
        EXPECT_EQ(rig.protocol.count("Pause"), 0) << "the machine paused itself";
        rig.button("pbPause")->click();
        EXPECT_EQ(rig.protocol.count("Resume"), 1);
        EXPECT_FALSE(rig.protocol.paused);
        rig.releaseJobs();
        ASSERT_TRUE(rig.finished());
        // The first job was held, so a count above 1 means later jobs started after the release.
        EXPECT_GT(rig.jobs(), 1) << "the run went on after the resume";
    }
}

TEST(GalvoRunDialog, StopWhilePausedStopsAtOnceAndARefusalWaitsAsPending)
{
    struct Case
    {
        const char *name;
        bool acceptsStop;
    } const cases[] = {{"taken", true}, {"refused", false}};
    // Two dialogs by two answers gives four runs, each on a fresh rig.
    for (const Kind &k : kinds) {
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(k.name) + ", " + c.name);
            RunRig rig(k.rotary);
            ASSERT_TRUE(waitFor([&] { return rig.jobs() == 1; }));
            rig.button("pbPause")->click();
            ASSERT_TRUE(waitFor([&] { return rig.button("pbPause")->text() == QLatin1String("Resume"); }));
            rig.protocol.acceptsStop = c.acceptsStop;
            rig.button("pbStop")->click();
            // Checked without waiting: the click itself sends the request, even while paused.
            EXPECT_EQ(rig.protocol.count("Stop"), 1);
            // Holds for a refused stop too: the button leaves Resume as soon as Stop is clicked.
            EXPECT_EQ(rig.button("pbPause")->text(), QStringLiteral("Pause"));
            if (c.acceptsStop) {
                EXPECT_EQ(rig.dialog->state(), 0);
            } else {
                // Pending: asked again on the next ticks until taken.
                ASSERT_TRUE(waitFor([&] { return rig.protocol.count("Stop") >= 2; }));
                rig.protocol.acceptsStop = true;
            }
            ASSERT_TRUE(rig.finished());
            EXPECT_EQ(rig.jobs(), 1);
            EXPECT_FALSE(JobSequenceActive.load());
        }
    }
}

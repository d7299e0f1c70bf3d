// The galvo rotary runner driven on the recording device: slices, axis moves, the end signals,
// refusals and the texts it shows.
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
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPushButton>

namespace {

// One test's device, profile, plan and dialog script around a runner. The runner is declared after
// the objects it points at, so it is destroyed before them, and it sits on the heap so that a test
// can end it early with reset().
struct RunnerRig
{
    AxisRecordingProtocol protocol;
    DeviceProfile profile;
    CutBuilder plan;
    DialogScript script;
    std::unique_ptr<RotaryRunner_Galvo> runner = std::make_unique<RotaryRunner_Galvo>();
    int advances = 0;

    RunnerRig()
    {
        // The bed's middle is 110 / 2 = 55 mm; slice positions and job centres in these tests are
        // measured from there.
        profile.Width = profile.Height = 110.0f;
        protocol.rotary.axis = 0;
        protocol.rotary.splitSizeMm = 5.0f;
        protocol.rotary.splitOverlapMm = 0.0f;
        protocol.busyPollsPerJob = 2;
        runner->protocol = &protocol;
        runner->deviceProfile = &profile;
        runner->plan = &plan;
        // The lambda captures the rig's address, and the runner holds plain pointers to its
        // members, so a rig must not be copied or moved once built.
        runner->advanceVariableText = [this] {
            ++advances;
            return false;
        };
    }
    // Coordinates are bed millimetres: x 50 … 62 lies at −5 … 7 from the bed's middle.
    void addLine(float x1, float x2) { plan.output.append(newLine({x1, 50.0f}, {x2, 50.0f})); }
    // Goes through the button and not a direct call; Qt ignores click() on a disabled button, so
    // this also needs the runner to have enabled it.
    void start()
    {
        runner->show();
        namedChild<QPushButton>(runner.get(), "pbStart")->click();
    }
    // State 0 is also what a refused start leaves behind, so true means that nothing is running,
    // not that anything was marked. Tests check the jobs and moves afterwards.
    bool finish()
    {
        return waitFor([this] { return runner->state() == 0 && namedChild<QPushButton>(runner.get(), "pbStart")->isEnabled(); });
    }
    QString status() { return namedChild<QLabel>(runner.get(), "lblStatus")->text(); }
};

} // namespace

// 3599 is the last value without an hour part; from 3600 on the minutes are padded to two digits,
// so 3723 = 3600 + 2 × 60 + 3 reads 1:02:03.
TEST(RotaryRunner, ElapsedTimeText)
{
    struct Case
    {
        int seconds;
        const char *text;
    } cases[] = {
        {0, "Elapsed time: 0:00"},
        {65, "Elapsed time: 1:05"},
        {3599, "Elapsed time: 59:59"},
        {3723, "Elapsed time: 1:02:03"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(RotaryRunner_Galvo::elapsedText(c.seconds), QLatin1String(c.text)) << c.seconds;
}

TEST(RotaryRunner, SplitBelowOneStepIsNamed)
{
    // 200 steps round Ø50: 157.08 / 200 = 0.785 mm a step.
    RunnerRig rig;
    rig.protocol.rotary.stepsPerRotation = 200.0f;
    rig.protocol.rotary.splitSizeMm = 0.5f;
    // Showing the runner is enough to get the message; no start is needed.
    rig.runner->show();
    EXPECT_EQ(rig.status(), QStringLiteral("Smallest possible split size is 0.785 mm"));
}

TEST(RotaryRunner, TwelveMillimetreLineRunsInThreeSlices)
{
    RunnerRig rig;
    rig.addLine(50.0f, 62.0f);
    rig.start();
    ASSERT_TRUE(rig.finish());
    // Three slice jobs under the sequence flag, then one closing job without it.
    ASSERT_EQ(rig.protocol.jobs.size(), 4);
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(rig.protocol.jobs[i].rotary) << i;
        EXPECT_TRUE(rig.protocol.jobs[i].sequence) << i;
        EXPECT_EQ(rig.protocol.jobs[i].shapes, 1) << i;
        // The job centre stays at the bed's middle, 55, although the line lies at y 50: with axis
        // 0 only the x coordinate follows the slice.
        EXPECT_NEAR(rig.protocol.jobs[i].centre.y, 55.0f, 0.0001f) << i;
    }
    EXPECT_FALSE(rig.protocol.jobs[3].rotary);
    EXPECT_FALSE(rig.protocol.jobs[3].sequence);
    EXPECT_EQ(rig.protocol.jobs[3].shapes, 0);
    // The flag is a global, so a run that left it set would carry over into whatever runs next in
    // the process.
    EXPECT_FALSE(JobSequenceActive.load());
    // Three absolute moves to the slices, then the return to the start at the return speed.
    ASSERT_EQ(rig.protocol.moves.size(), 4);
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(rig.protocol.moves[i].relative);
    EXPECT_EQ(rig.protocol.moves[3].target, 0);
    EXPECT_EQ(rig.protocol.moves[3].maxSpeed, rig.protocol.rotary.returnSpeed);
    // Slice 1 of 3 spans −5.025 … −0.025, centre −2.525: (int)(−2.525 / 157.08 × 5000) = −80.
    EXPECT_EQ(rig.protocol.moves[0].target, -80);
    // The text advances once for the whole run, not once for each of the three slices.
    EXPECT_EQ(rig.advances, 1);
    EXPECT_TRUE(rig.runner->sliceList().isEmpty());
}

TEST(RotaryRunner, SliceAtTheCurrentPositionMovesNothing)
{
    // A slice centred on the bed's middle sits at the jogged zero.
    RunnerRig rig;
    // The position at the start of the run is the zero that slice steps are added to.
    rig.protocol.position = 1234;
    // With the return switched off, the empty move list below speaks for the slice alone.
    rig.protocol.rotary.returnToStart = false;
    // The bounds are 52.5 … 57.025, which is 4.525 long and gives one slice. It spans −2.5 … 2.5
    // from the bed's middle, so its centre is 0 and its target is 1234 + 0, where the axis already
    // stands.
    rig.addLine(52.525f, 57.0f);
    rig.start();
    ASSERT_TRUE(rig.finish());
    EXPECT_TRUE(rig.protocol.moves.isEmpty());
    // One slice job and the closing job: skipping the move must not skip the marking.
    EXPECT_EQ(rig.protocol.jobs.size(), 2);
}

// A refusal has to leave nothing behind: state 0, exactly one message, no job and no axis move.
TEST(RotaryRunner, StartRefusalsByCase)
{
    struct Case
    {
        const char *name;
        bool door;
        float steps;
        float diameter;
        const char *title;
    } cases[] = {
        {"door open", true, 5000.0f, 50.0f, "Cannot start with door open"},
        {"no steps", false, 0.0f, 50.0f, "Rotary Marking"},
        {"no diameter", false, 5000.0f, 0.0f, "Rotary Marking"},
    };
    for (const Case &c : cases) {
        RunnerRig rig;
        rig.protocol.door = c.door;
        rig.protocol.rotary.stepsPerRotation = c.steps;
        rig.protocol.rotary.diameterMm = c.diameter;
        rig.addLine(50.0f, 62.0f);
        rig.start();
        EXPECT_EQ(rig.runner->state(), 0) << c.name;
        ASSERT_EQ(rig.script.questions().size(), 1) << c.name;
        EXPECT_EQ(rig.script.questions()[0].title, QLatin1String(c.title)) << c.name;
        if (!c.door)
            EXPECT_EQ(rig.script.questions()[0].text,
                      QStringLiteral("Set the steps per rotation and the diameter in Rotary Setup first."));
        EXPECT_TRUE(rig.protocol.jobs.isEmpty()) << c.name;
        EXPECT_TRUE(rig.protocol.moves.isEmpty()) << c.name;
        if (c.door)
            continue;
        // Framing refuses the same geometry.
        namedChild<QPushButton>(rig.runner.get(), "pbFrame")->click();
        // The script keeps adding to the same list, so the framing refusal is the second entry,
        // with the same text as the first.
        ASSERT_EQ(rig.script.questions().size(), 2) << c.name;
        EXPECT_EQ(rig.script.questions()[1].text, rig.script.questions()[0].text) << c.name;
        EXPECT_TRUE(rig.protocol.moves.isEmpty()) << c.name;
    }
}

// An empty plan ends the run by itself, and without the closing job that follows a run with
// slices.
TEST(RotaryRunner, NoSlicesEndsTheRun)
{
    RunnerRig rig;
    rig.start();
    ASSERT_TRUE(rig.finish());
    EXPECT_TRUE(rig.protocol.jobs.isEmpty());
    EXPECT_FALSE(JobSequenceActive.load());
}

TEST(RotaryRunner, EscapeDuringARunIsRefusedAndTheFlagClearsWithTheDialog)
{
    RunnerRig rig;
    // Keeps the run on its first slice job, so that the checks below happen in the middle of a
    // run.
    rig.protocol.holdJobs = true;
    rig.addLine(50.0f, 62.0f);
    rig.start();
    ASSERT_TRUE(waitFor([&] { return rig.protocol.jobs.size() == 1; }));
    EXPECT_TRUE(JobSequenceActive.load());
    // QDialog calls reject() for Escape; during a run the runner has to stay on screen.
    rig.runner->reject();
    EXPECT_TRUE(rig.runner->isVisible());
    // The run never reached its own end, so here the flag can only be cleared by the runner going
    // away. The device is still alive at this point.
    rig.runner.reset();
    EXPECT_FALSE(JobSequenceActive.load());
}

TEST(RotaryRunner, StopSkipsTheVariableTextAndRefusalsAreRetried)
{
    RunnerRig rig;
    rig.protocol.holdJobs = true;
    // The device turns down Stop at first, so one click has to lead to repeated requests.
    rig.protocol.acceptsStop = false;
    rig.addLine(50.0f, 62.0f);
    rig.start();
    ASSERT_TRUE(waitFor([&] { return rig.protocol.jobs.size() == 1; }));
    namedChild<QPushButton>(rig.runner.get(), "pbStop")->click();
    // The button was clicked once; a second Stop shows that the runner asks again by itself.
    ASSERT_TRUE(waitFor([&] { return rig.protocol.count("Stop") >= 2; }));
    // From here Stop is accepted and the held job may end, which lets the run come to rest.
    rig.protocol.acceptsStop = true;
    rig.protocol.holdJobs = false;
    rig.protocol.stuckBusy = false;
    ASSERT_TRUE(rig.finish());
    // A stopped run must not use up a variable text value, unlike a completed one.
    EXPECT_EQ(rig.advances, 0);
    // Neither the two remaining slices nor the closing job are sent after a stop.
    EXPECT_EQ(rig.protocol.jobs.size(), 1);
    EXPECT_FALSE(JobSequenceActive.load());
}

TEST(RotaryRunner, PauseRequestWaitsForTheSliceJob)
{
    RunnerRig rig;
    rig.protocol.holdJobs = true;
    rig.addLine(50.0f, 62.0f);
    rig.start();
    namedChild<QPushButton>(rig.runner.get(), "pbPause")->click();
    // No event loop has turned since the click, so this shows that the click only records the
    // request. The Pause itself comes later, from the running loop.
    EXPECT_TRUE(rig.protocol.calls.filter("Pause").isEmpty());
    ASSERT_TRUE(waitFor([&] { return rig.protocol.count("Pause") == 1; }));
    EXPECT_EQ(namedChild<QPushButton>(rig.runner.get(), "pbPause")->text(), QStringLiteral("Resume"));
    // The job is released before resuming, otherwise the run would stay on it and finish() would
    // time out.
    rig.protocol.holdJobs = false;
    rig.protocol.stuckBusy = false;
    namedChild<QPushButton>(rig.runner.get(), "pbPause")->click();
    // Resume is checked with no wait in between, so it has to be sent within the click, unlike
    // Pause.
    EXPECT_EQ(rig.protocol.count("Resume"), 1);
    ASSERT_TRUE(rig.finish());
    // A pause loses and repeats nothing: three slices and the closing job, as in an uninterrupted
    // run.
    EXPECT_EQ(rig.protocol.jobs.size(), 4);
}

TEST(RotaryRunner, StartInputStartsOnceAndStopInputWins)
{
    RunnerRig rig;
    rig.addLine(50.0f, 62.0f);
    // The stop input is read first: with both held, the start is not taken.
    rig.protocol.stopMarkInput = true;
    rig.protocol.startInput = true;
    rig.protocol.startInputLatched = false;
    rig.runner->show();
    // A fixed wait, because there is no event to wait for when the expected result is that nothing
    // happens.
    QTest::qWait(200);
    EXPECT_TRUE(rig.protocol.jobs.isEmpty());
    // The start input is still held, so releasing the stop input is enough to begin the run.
    rig.protocol.stopMarkInput = false;
    ASSERT_TRUE(waitFor([&] { return !rig.protocol.jobs.isEmpty(); }));
    // A held start input does not start the run again while it runs.
    rig.protocol.startInput = false;
    ASSERT_TRUE(rig.finish());
    // Four jobs are exactly one run of this line; a second start would have added more.
    EXPECT_EQ(rig.protocol.jobs.size(), 4);
}

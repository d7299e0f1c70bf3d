// Repeat marking on the recording device: the axis targets, the return the short way round,
// the sequence flag, the counter and the calculator.
#include "RepeatMarking_Galvo.h"

#include "AxisRecordingProtocol.h"
#include "ExternalAxisSetup_Galvo.h"
#include "DeviceProfile.h"
#include "NamedChild.h"
#include "WaitFor.h"

#include <gtest/gtest.h>

#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

namespace {

struct RepeatRig
{
    AxisRecordingProtocol protocol;
    DeviceProfile profile;
    std::unique_ptr<RepeatMarking_Galvo> dialog = std::make_unique<RepeatMarking_Galvo>();
    QVector<bool> sequenceAtRun;
    bool holdRuns = false;
    bool startsJob = true; // what the window's Start answers

    explicit RepeatRig(int motor = 0, const ExternalAxisSettings *stored = nullptr)
    {
        if (stored)
            protocol.stored[motor] = *stored;
        RepeatMarking_Galvo::motorIndex = motor;
        profile.SetInt("RepeatMark_Motor", motor);
        profile.SetInt("RepeatMark_Delay", 0);
        dialog->protocol = &protocol;
        dialog->deviceProfile = &profile;
        dialog->runJob = [this] {
            sequenceAtRun << JobSequenceActive.load();
            protocol.busyPolls = 2;
            protocol.stuckBusy = holdRuns;
            return startsJob;
        };
        dialog->show();
    }
    QPushButton *button(const char *name) { return namedChild<QPushButton>(dialog.get(), name); }
    bool finish()
    {
        return waitFor([this] { return dialog->state() == 0 && button("pbStart")->isEnabled(); });
    }
};

} // namespace

TEST(RepeatMarking, FourQuarterTurnsAndTheShortWayBack)
{
    RepeatRig rig;
    rig.button("pbStart")->click();
    ASSERT_TRUE(rig.finish());
    // Run 0 is where the axis stands; then three moves of 1250, and 1250 on to complete the turn.
    ASSERT_EQ(rig.protocol.moves.size(), 4);
    for (const auto &m : rig.protocol.moves) {
        EXPECT_EQ(m.target, 1250);
        EXPECT_TRUE(m.relative);
        EXPECT_EQ(m.axis, 0);
    }
    EXPECT_EQ(rig.protocol.moves.last().maxSpeed, 3000);
    // The last run gives the end signals itself.
    EXPECT_EQ(rig.sequenceAtRun, (QVector<bool>{true, true, true, false}));
    EXPECT_FALSE(JobSequenceActive.load());
    EXPECT_EQ(namedChild<QSpinBox>(rig.dialog.get(), "sbCompleted")->value(), 4);
}

// A run whose job the machine did not finish ends the sequence there, as Stop would: no move on
// and no return, the run not counted. Only a job the run started counts: a run the window started
// nothing for (nothing to output) counts as completed even after an earlier job failed.
TEST(RepeatMarking, AFailedRunEndsTheSequence)
{
    struct Case
    {
        const char *name;
        bool startsJob;
        int moves, completed, runs;
        const char *status;
    } cases[] = {
        {"the first run fails", true, 0, 0, 1,
         "Repeat marking ended on a failure: run 1 of 4 was not marked to its end."},
        {"an earlier job failed, the runs start none", false, 4, 4, 4, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        RepeatRig rig;
        rig.protocol.lastJobFailed = true;
        rig.startsJob = c.startsJob;
        rig.button("pbStart")->click();
        ASSERT_TRUE(rig.finish());
        EXPECT_EQ(rig.protocol.moves.size(), c.moves);
        EXPECT_EQ(rig.sequenceAtRun.size(), c.runs);
        EXPECT_EQ(namedChild<QSpinBox>(rig.dialog.get(), "sbCompleted")->value(), c.completed);
        EXPECT_EQ(namedChild<QLabel>(rig.dialog.get(), "lblStatus")->text().toStdString(), c.status);
        EXPECT_FALSE(JobSequenceActive.load());
        // The next Start's run at the same place says nothing of the failure before it.
        rig.protocol.lastJobFailed = false;
        rig.holdRuns = true;
        const int runs = rig.sequenceAtRun.size();
        rig.button("pbStart")->click();
        ASSERT_TRUE(waitFor([&] { return rig.sequenceAtRun.size() > runs; }));
        EXPECT_TRUE(namedChild<QLabel>(rig.dialog.get(), "lblStatus")->text().isEmpty());
        rig.button("pbStop")->click();
        rig.protocol.stuckBusy = false;
        ASSERT_TRUE(rig.finish());
    }
}

TEST(RepeatMarking, TargetsByCase)
{
    struct Case
    {
        const char *name;
        bool reverse;
        bool rotary;
        float increment;
        int run;
        int target;
    } cases[] = {
        {"quarter turn 3", false, true, 90.0f, 3, 3750},
        {"reversed", true, true, 90.0f, 2, -2500},
        {"linear 2 mm", false, false, 2.0f, 3, 30000},
    };
    for (const Case &c : cases) {
        ExternalAxisSettings m = ExternalAxisSetup_Galvo::defaultMotor();
        m.reverse = c.reverse;
        m.isRotary = c.rotary;
        RepeatRig rig(0, &m);
        auto *increment = namedChild<QDoubleSpinBox>(rig.dialog.get(), "sbIncrement");
        increment->setValue(c.increment);
        // Only a rotating axis has the full-turn calculator.
        EXPECT_EQ(rig.button("pbCalc")->isEnabled(), c.rotary) << c.name;
        rig.button("pbStart")->click();
        rig.button("pbStop")->click();
        EXPECT_EQ(rig.dialog->targetOf(c.run), c.target) << c.name;
        ASSERT_TRUE(rig.finish()) << c.name;
    }
}

TEST(RepeatMarking, CalculateAndClear)
{
    RepeatRig rig;
    namedChild<QSpinBox>(rig.dialog.get(), "sbRepCount")->setValue(7);
    rig.button("pbCalc")->click();
    EXPECT_EQ(namedChild<QDoubleSpinBox>(rig.dialog.get(), "sbIncrement")->text(), QStringLiteral("51.43deg"));
    auto *completed = namedChild<QSpinBox>(rig.dialog.get(), "sbCompleted");
    completed->setValue(12);
    rig.button("pbClearCount")->click();
    EXPECT_TRUE(completed->findChild<QLineEdit *>()->text().isEmpty());
    EXPECT_EQ(completed->value(), 12);
}

TEST(RepeatMarking, MotorTwoIsAddressedEverywhere)
{
    ExternalAxisSettings m = ExternalAxisSetup_Galvo::defaultMotor();
    m.axis = 3;
    RepeatRig rig(1, &m);
    rig.button("pbJogPos")->click();
    rig.button("pbJogZero")->click();
    rig.button("pbSetZero")->click();
    ASSERT_EQ(rig.protocol.moves.size(), 3);
    // 5 degrees of 5000 steps a turn: 69.4 → 69.
    EXPECT_EQ(rig.protocol.moves[0].target, 69);
    EXPECT_EQ(rig.protocol.moves[1].target, -69);
    for (const auto &move : rig.protocol.moves)
        EXPECT_EQ(move.axis, 1);
}

TEST(RepeatMarking, FrameStartsWhenAsked)
{
    RepeatRig rig;
    int frames = 0;
    rig.dialog->runAdvancedFrame = [&] {
        ++frames;
        return true;
    };
    rig.button("pbFrame")->click();
    EXPECT_EQ(frames, 1);
    EXPECT_NE(rig.dialog->state(), 0);
    ASSERT_TRUE(rig.finish());
    EXPECT_EQ(rig.sequenceAtRun.size(), 4);
}

TEST(RepeatMarking, EscapeMidRunIsRefusedAndTheFlagClearsWithTheDialog)
{
    RepeatRig rig;
    rig.holdRuns = true;
    rig.button("pbStart")->click();
    ASSERT_TRUE(waitFor([&] { return rig.sequenceAtRun.size() == 1; }));
    EXPECT_TRUE(JobSequenceActive.load());
    rig.dialog->reject();
    EXPECT_TRUE(rig.dialog->isVisible());
    rig.dialog.reset();
    EXPECT_FALSE(JobSequenceActive.load());
}

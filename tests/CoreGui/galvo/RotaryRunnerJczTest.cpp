// The rotary runner on the JCZ protocol and its in-test board: one axis move per slice, the
// return, and the end signals once for the whole run.
#include "RotaryRunner_Galvo.h"

#include "HandMadePlan.h"
#include "JczRig.h"
#include "NamedChild.h"

#include <gtest/gtest.h>

#include <QPushButton>
#include <QTimer>

TEST(RotaryRunnerJcz, TwelveMillimetreLineMovesThreeTimesAndSignalsOnce)
{
    JczRig rig;
    ASSERT_TRUE(rig.startAndConnect());
    rig.profile.SetInt("DoneMarkPortBit", 6);
    rig.profile.SetInt("DoneMarkDuration", 0);
    rig.profile.SetInt("rotaryAxis", 0);
    rig.profile.SetFloat("rotarySplitSize", 5.0f);
    rig.profile.SetFloat("rotarySplitOverlap", 0.0f);
    rig.protocol->LoadDeviceSettings();
    ASSERT_TRUE(waitUntil([&] { return !rig.protocol->IsBusy(); }));

    Plan plan;
    CutSetting *cut = plan.setting("Cut", 0, 100.0f, 50.0f);
    plan.path(cut, {Point2(44.0f, 50.0f), Point2(56.0f, 50.0f)}, false);
    CutBuilder builder;
    builder.output = plan.shapes;
    rig.board.clear();
    // The board's axis reports moving for a while after each move command, as a motor does.
    int movesSeen = 0;
    int movingTicks = 0;
    QTimer motor;
    QObject::connect(&motor, &QTimer::timeout, [&] {
        int moves = 0;
        for (const auto &e : rig.board.events())
            moves += e.opcode == 0x0029;
        if (moves > movesSeen) {
            movesSeen = moves;
            movingTicks = 3;
        }
        const bool moving = movingTicks > 0 && movingTicks-- > 1;
        rig.board.set([moving](FakeJczBoard &b) { b.axisMoving = moving; });
    });
    motor.start(10);
    {
        RotaryRunner_Galvo runner;
        runner.protocol = rig.protocol.get();
        runner.deviceProfile = &rig.profile;
        runner.plan = &builder;
        runner.show();
        namedChild<QPushButton>(&runner, "pbStart")->click();
        ASSERT_TRUE(waitFor([&] {
            return runner.state() == 0 && namedChild<QPushButton>(&runner, "pbStart")->isEnabled();
        }));
    }
    ASSERT_TRUE(waitUntil([&] { return rig.jobsCompleted >= 1 && !rig.protocol->IsBusy(); }));
    builder.output.clear();

    int axisMoves = 0, donePulses = 0;
    for (const auto &e : rig.board.events()) {
        axisMoves += e.opcode == 0x0029;
        donePulses += e.opcode == 0x0021 && (e.p[0] & 0x40);
    }
    // One move to each of the three slices, then the return to the start.
    EXPECT_EQ(axisMoves, 4);
    EXPECT_EQ(donePulses, 1);
    EXPECT_EQ(rig.jobsCompleted, 1);
    EXPECT_FALSE(JobSequenceActive.load());
}

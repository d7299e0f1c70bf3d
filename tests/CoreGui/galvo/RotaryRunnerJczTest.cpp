// The rotary runner on the JCZ protocol and its in-test board: one axis move per slice, the
// return, and the end signals once for the whole run.
#include "RotaryRunner_Galvo.h"

#include "HandMadePlan.h"
#include "JczRig.h"
#include "NamedChild.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

// The board's axis reports moving for a while after each move command, as a motor does.
class Motor
{
public:
    explicit Motor(FakeJczBoard &board)
    {
        QObject::connect(&timer, &QTimer::timeout, [this, &board] {
            int moves = 0;
            for (const auto &e : board.events())
                moves += e.opcode == 0x0029;
            if (moves > movesSeen) {
                movesSeen = moves;
                movingTicks = 3;
            }
            const bool moving = movingTicks > 0 && movingTicks-- > 1;
            board.set([moving](FakeJczBoard &b) { b.axisMoving = moving; });
        });
        timer.start(10);
    }

private:
    QTimer timer;
    int movesSeen = 0;
    int movingTicks = 0;
};

// The rotary on axis 0 in slices of 5 mm without overlap, as the protocol has taken it.
void setUpRotary(JczRig &rig)
{
    rig.profile.SetInt("rotaryAxis", 0);
    rig.profile.SetFloat("rotarySplitSize", 5.0f);
    rig.profile.SetFloat("rotarySplitOverlap", 0.0f);
    rig.protocol->LoadDeviceSettings();
    ASSERT_TRUE(waitUntil([&] { return !rig.protocol->IsBusy(); }));
}

// A 12 mm line across the field's middle, three slices of 5 mm; the plan owns its shapes.
void planTwelveMillimetreLine(Plan &plan, CutBuilder &builder)
{
    CutSetting *cut = plan.setting("Cut", 0, 100.0f, 50.0f);
    plan.path(cut, {Point2(44.0f, 50.0f), Point2(56.0f, 50.0f)}, false);
    builder.output = plan.shapes;
}

// The runner on the rig's protocol and device with the plan, shown, as the window opens it.
void showRunner(RotaryRunner_Galvo &runner, JczRig &rig, CutBuilder &builder)
{
    runner.protocol = rig.protocol.get();
    runner.deviceProfile = &rig.profile;
    runner.plan = &builder;
    runner.show();
}

} // namespace

TEST(RotaryRunnerJcz, TwelveMillimetreLineMovesThreeTimesAndSignalsOnce)
{
    JczRig rig;
    ASSERT_TRUE(rig.startAndConnect());
    rig.profile.SetInt("DoneMarkPortBit", 6);
    rig.profile.SetInt("DoneMarkDuration", 0);
    ASSERT_NO_FATAL_FAILURE(setUpRotary(rig));

    Plan plan;
    CutBuilder builder;
    planTwelveMillimetreLine(plan, builder);
    rig.board.clear();
    Motor motor(rig.board);
    {
        RotaryRunner_Galvo runner;
        showRunner(runner, rig, builder);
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

// A board lost while the first slice is marked ends the run there, as Stop would: once the
// board is back nothing more is moved or marked, no end signal is given, and the runner says
// which slice failed. The runner went on to the next slices once the board answered again.
TEST(RotaryRunnerJcz, ABoardLostDuringASliceEndsTheRunThere)
{
    JczRig rig;
    ASSERT_TRUE(rig.startAndConnect());
    ASSERT_NO_FATAL_FAILURE(setUpRotary(rig));

    Plan plan;
    CutBuilder builder;
    planTwelveMillimetreLine(plan, builder);
    rig.board.set([](FakeJczBoard &b) { b.busyPollsAfterStart = 1 << 30; });
    rig.board.clear();
    Motor motor(rig.board);
    QString status;
    int axisMoves = 0, listEnds = 0;
    {
        RotaryRunner_Galvo runner;
        showRunner(runner, rig, builder);
        namedChild<QPushButton>(&runner, "pbStart")->click();
        // The first slice's list is on the board, which marks it; then the board is lost.
        ASSERT_TRUE(waitFor([&] { return !eventsFrom(rig.board.events(), 0x0016, 1).isEmpty(); }));
        rig.board.set([](FakeJczBoard &b) { b.emptyReads = 1; });
        ASSERT_TRUE(waitFor([&] { return rig.messages.contains(QStringLiteral("Error encountered - Disconnected")); }));
        rig.board.dropRun();
        ASSERT_TRUE(waitFor([&] {
            return runner.state() == 0 && namedChild<QPushButton>(&runner, "pbStart")->isEnabled();
        }));
        ASSERT_TRUE(waitFor([&] { return rig.protocol->IsConnected() && !rig.protocol->IsBusy(); }));
        QTest::qWait(300);
        status = namedChild<QLabel>(&runner, "lblStatus")->text();
        for (const auto &e : rig.board.events()) {
            axisMoves += e.opcode == 0x0029;
            listEnds += e.opcode == 0x0016 && e.p[0] == 1;
        }
    }
    builder.output.clear();
    EXPECT_EQ(status.toStdString(), "Rotary marking ended on a failure: slice 1 of 3 was not marked to its end.");
    EXPECT_EQ(axisMoves, 1) << "the move to the first slice only";
    EXPECT_EQ(listEnds, 1) << "no later slice nor closing job";
    EXPECT_EQ(rig.jobsCompleted, 0);
    EXPECT_FALSE(JobSequenceActive.load());
}

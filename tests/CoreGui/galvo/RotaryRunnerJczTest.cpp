// The rotary runner on the JCZ protocol and its in-test board: one axis move per slice, the
// return, and the end signals once for the whole run.
#include "RotaryRunner_Galvo.h"

#include "HandMadePlan.h"
#include "JczRig.h"
#include "NamedChild.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>

#include <memory>

namespace {

// The rotary on axis 0 in slices of 5 mm without overlap, as the protocol has taken it, with a
// motor that reads moving in this many status replies after each move.
void setUpRotary(JczRig &rig, int motorReplies = 3)
{
    rig.profile.SetInt("rotaryAxis", 0);
    rig.profile.SetFloat("rotarySplitSize", 5.0f);
    rig.profile.SetFloat("rotarySplitOverlap", 0.0f);
    rig.protocol->LoadDeviceSettings();
    ASSERT_TRUE(waitUntil([&] { return !rig.protocol->IsBusy(); }));
    rig.board.set([motorReplies](FakeJczBoard &b) { b.motorReplies = motorReplies; });
}

// The window's plan of a 12 mm line across the field's middle, three slices of 5 mm. The plan
// borrows the shapes that the hand-made plan owns and gives them back however the test ends: a
// failed assertion must not leave both deleting them.
struct TwelveMillimetreLine
{
    TwelveMillimetreLine()
    {
        CutSetting *cut = shapes.setting("Cut", 0, 100.0f, 50.0f);
        shapes.path(cut, {Point2(44.0f, 50.0f), Point2(56.0f, 50.0f)}, false);
        builder.output = shapes.shapes;
    }
    ~TwelveMillimetreLine() { builder.output.clear(); }

    Plan shapes;
    CutBuilder builder;
};

// The runner on the rig's protocol and device with the plan, shown, as the window opens it.
std::unique_ptr<RotaryRunner_Galvo> showRunner(JczRig &rig, CutBuilder &builder)
{
    auto runner = std::make_unique<RotaryRunner_Galvo>();
    runner->protocol = rig.protocol.get();
    runner->deviceProfile = &rig.profile;
    runner->plan = &builder;
    runner->show();
    return runner;
}

bool runEnded(RotaryRunner_Galvo &runner)
{
    return runner.state() == 0 && namedChild<QPushButton>(&runner, "pbStart")->isEnabled();
}

int count(JczRig &rig, int opcode)
{
    int n = 0;
    for (const auto &e : rig.board.events())
        n += e.opcode == opcode;
    return n;
}

} // namespace

// A move too short for any status poll to see (or one the board thread missed on a busy machine)
// ends the same as one seen moving: the run goes on to the next slice.
TEST(RotaryRunnerJcz, TwelveMillimetreLineMovesThreeTimesAndSignalsOnce)
{
    const struct
    {
        const char *what;
        int motorReplies;
    } cases[] = {{"moves seen", 3}, {"moves too short to see", 0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        JczRig rig;
        ASSERT_TRUE(rig.startAndConnect());
        rig.profile.SetInt("DoneMarkPortBit", 6);
        rig.profile.SetInt("DoneMarkDuration", 0);
        ASSERT_NO_FATAL_FAILURE(setUpRotary(rig, c.motorReplies));

        TwelveMillimetreLine line;
        rig.board.clear();
        {
            auto runner = showRunner(rig, line.builder);
            namedChild<QPushButton>(runner.get(), "pbStart")->click();
            ASSERT_TRUE(waitFor([&] { return runEnded(*runner); }));
        }
        ASSERT_TRUE(waitUntil([&] { return rig.jobsCompleted >= 1 && !rig.protocol->IsBusy(); }));

        int donePulses = 0;
        for (const auto &e : rig.board.events())
            donePulses += e.opcode == 0x0021 && (e.p[0] & 0x40);
        // One move to each of the three slices, then the return to the start.
        EXPECT_EQ(count(rig, 0x0029), 4);
        EXPECT_EQ(donePulses, 1);
        EXPECT_EQ(rig.jobsCompleted, 1);
        EXPECT_FALSE(JobSequenceActive.load());
    }
}

// A board lost while the first slice is marked ends the run there, as Stop would: once the
// board is back nothing more is moved or marked, no end signal is given, and the runner says
// which slice failed. The runner went on to the next slices once the board answered again.
TEST(RotaryRunnerJcz, ABoardLostDuringASliceEndsTheRunThere)
{
    JczRig rig;
    ASSERT_TRUE(rig.startAndConnect());
    ASSERT_NO_FATAL_FAILURE(setUpRotary(rig));

    TwelveMillimetreLine line;
    rig.board.set([](FakeJczBoard &b) { b.busyPollsAfterStart = 1 << 30; });
    rig.board.clear();
    auto runner = showRunner(rig, line.builder);
    namedChild<QPushButton>(runner.get(), "pbStart")->click();
    // The first slice's list is on the board, which marks it; then the board is lost.
    ASSERT_TRUE(waitFor([&] { return !eventsFrom(rig.board.events(), 0x0016, 1).isEmpty(); }));
    rig.board.set([](FakeJczBoard &b) { b.emptyReads = 1; });
    ASSERT_TRUE(waitFor([&] { return rig.messages.contains(QStringLiteral("Error encountered - Disconnected")); }));
    rig.board.dropRun();
    ASSERT_TRUE(waitFor([&] { return runEnded(*runner); }));
    ASSERT_TRUE(waitFor([&] { return rig.protocol->IsConnected() && !rig.protocol->IsBusy(); }));
    ASSERT_TRUE(runEventsPast(300));
    int listEnds = 0;
    for (const auto &e : rig.board.events())
        listEnds += e.opcode == 0x0016 && e.p[0] == 1;
    EXPECT_EQ(namedChild<QLabel>(runner.get(), "lblStatus")->text().toStdString(),
              "Rotary marking ended on a failure: slice 1 of 3 was not marked to its end.");
    EXPECT_EQ(count(rig, 0x0029), 1) << "the move to the first slice only";
    EXPECT_EQ(listEnds, 1) << "no later slice nor closing job";
    EXPECT_EQ(rig.jobsCompleted, 0);
    EXPECT_FALSE(JobSequenceActive.load());
}

// The runner destroyed mid-run (the program ends while it runs) leaves nothing behind that
// touches it, and the machine does not go on with the run: a slice being marked is stopped, a
// move under way ends by itself, and nothing more is moved or marked.
TEST(RotaryRunnerJcz, ARunnerDestroyedMidRunEndsItsRun)
{
    const struct
    {
        const char *what;
        bool whileMarking; // else while the axis moves to the first slice
    } cases[] = {{"while the axis moves", false}, {"while a slice is marked", true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        JczRig rig;
        ASSERT_TRUE(rig.startAndConnect());
        // The axis moves, or the slice's list is marked, until the test ends it.
        ASSERT_NO_FATAL_FAILURE(setUpRotary(rig, c.whileMarking ? 3 : 1 << 30));
        if (c.whileMarking)
            rig.board.set([](FakeJczBoard &b) { b.busyPollsAfterStart = 1 << 30; });

        TwelveMillimetreLine line;
        rig.board.clear();
        auto runner = showRunner(rig, line.builder);
        namedChild<QPushButton>(runner.get(), "pbStart")->click();
        if (c.whileMarking)
            ASSERT_TRUE(waitFor([&] { return !eventsFrom(rig.board.events(), 0x0016, 1).isEmpty(); }));
        else
            ASSERT_TRUE(waitFor([&] { return rig.protocol->IsExternalAxisMoving(0); }));
        ASSERT_NE(runner->state(), 0);
        runner.reset();
        EXPECT_FALSE(JobSequenceActive.load());
        rig.board.endMove();
        EXPECT_TRUE(waitUntil([&] { return !rig.protocol->IsBusy(); })) << "the machine was left marking";
        ASSERT_TRUE(runEventsPast(300));
        EXPECT_TRUE(waitUntil([&] { return !rig.protocol->IsBusy(); }));
        EXPECT_EQ(count(rig, 0x0029), 1) << "the move to the first slice only";
        EXPECT_EQ(count(rig, 0x001F), c.whileMarking ? 1 : 0) << "the slice's list is stopped";
        if (!c.whileMarking)
            EXPECT_TRUE(packetsOf(rig.board.events()).isEmpty()) << "no slice is marked";
        EXPECT_EQ(rig.jobsCompleted, 0);
    }
}

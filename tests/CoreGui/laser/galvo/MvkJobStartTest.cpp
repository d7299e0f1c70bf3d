// The start of an Mvk job over a recording board library: a board without room (or still busy)
// is waited for on the job thread, never in the library on the window's thread, and gets the
// same settings in the same order once it has room; a job of a sequence is not reported.
#include "../HandMadePlan.h"
#include "../RecordedMessages.h"
#include "DeviceProfile.h"
#include "FakeQrxLibrary.h"
#include "Protocol.h"
#include "Protocol_MvkFiber.h"
#include "WaitFor.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <memory>

namespace {

FakeQrxLibrary &board()
{
    return FakeQrxLibrary::get();
}

constexpr int Roomy = 0x3 | (250 << 24); // ready, valid, 1000 KiB free

// What the board takes before a list and the list's start, in order.
const QStringList SetupCalls = {"write_io_port_mask", "set_scanahead_params", "set_manual_correction_params",
                                "set_laser_control",  "set_laser_mode",       "set_qswitch_delay",
                                "home_position",      "execute_list"};

class MvkJobStart : public ::testing::Test
{
protected:
    void SetUp() override
    {
        board().reset();
        setQrxFakeLibrary(&FakeQrxLibrary::fill);
        profile.Width = profile.Height = 100.0f;
        profile.SetInt("BusyPortBit", 2);
        profile.SetInt("ReadyPortBit", 3);
        profile.SetInt("Laser_Type", 1);
        profile.SetInt("Laser_FiberType", 3);
        board().boardState = Roomy;
        mvk = std::make_unique<Protocol_MvkFiber>();
        mvk->profile = &profile;
        mvk->msgCallback = &messages;
        mvk->LoadDeviceSettings();
        ASSERT_TRUE(mvk->Start());
        board().clearCalls();
    }
    void TearDown() override
    {
        JobSequenceActive = false;
        mvk.reset();
        setQrxFakeLibrary(nullptr);
    }
    // Builds a one-line job; BuildJob returns before the job is started.
    void build()
    {
        Plan plan;
        plan.path(plan.setting("Cut", 0, 100.0f, 50.0f), {{0, 0}, {1, 0}}, false);
        CutBuilder builder;
        builder.output = plan.shapes;
        QByteArray out;
        EXPECT_TRUE(mvk->GenerateCuts(&builder, JobParameters(), out, false));
        builder.output.clear();
    }
    int reports() { return messages.count(QStringLiteral("Job completed in ")); }
    bool ended() { return waitUntil([&] { return !mvk->jobActive(); }); }

    DeviceProfile profile;
    RecordedMessages messages;
    std::unique_ptr<Protocol_MvkFiber> mvk;
};

TEST_F(MvkJobStart, ABoardWithoutRoomGetsTheSettingsFromTheJobThreadOnceItHasRoom)
{
    // With room, the settings go out before the list is built.
    build();
    ASSERT_TRUE(ended());
    ASSERT_EQ(reports(), 1);
    const QStringList reference = board().only(SetupCalls);
    ASSERT_TRUE(reference.contains("set_qswitch_delay(8000)")) << qPrintable(reference.join(' '));
    const auto settingsAfterTheList = [] {
        const QStringList calls = board().recorded();
        return calls.indexOf(QRegularExpression("set_laser_mode\\(.*")) > calls.indexOf("set_end_of_list()");
    };
    EXPECT_FALSE(settingsAfterTheList());

    struct Case
    {
        const char *name;
        int state;
        bool waits; // else the thread starts the job at once
    } cases[] = {
        {"no free cache", 0x3, true},
        {"still busy", 0x2 | (250 << 24), true},
        {"less free than the library keeps", 0x3 | (2 << 24), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        board().boardState = c.state;
        board().clearCalls();
        const int before = reports();
        build();
        if (c.waits) {
            // The thread asks again and again; nothing of the job reaches the board meanwhile.
            ASSERT_TRUE(waitUntil([&] { return board().count("get_status") >= 10; }));
            EXPECT_TRUE(board().only(SetupCalls).isEmpty()) << qPrintable(board().recorded().join(' '));
            EXPECT_TRUE(mvk->IsBusy());
            EXPECT_EQ(mvk->JobProgress(), -1.0f) << "not started";
            board().boardState = Roomy;
        }
        ASSERT_TRUE(ended());
        EXPECT_EQ(reports(), before + 1);
        EXPECT_EQ(board().only(SetupCalls), reference);
        EXPECT_TRUE(settingsAfterTheList()) << "sent by the job thread";
        board().boardState = Roomy;
    }
}

TEST_F(MvkJobStart, StopOrALostCardEndsAJobWaitingForRoom)
{
    struct Case
    {
        const char *name;
        bool stop;
        int reports;
    } cases[] = {
        {"stop", true, 1},
        {"card lost", false, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        board().boardState = 0x3;
        board().statusResult = 0;
        board().clearCalls();
        const int before = reports();
        build();
        ASSERT_TRUE(waitUntil([&] { return board().count("get_status") >= 5; }));
        if (c.stop)
            EXPECT_TRUE(mvk->Stop());
        else
            board().statusResult = 0x220004;
        ASSERT_TRUE(ended());
        EXPECT_EQ(reports() - before, c.reports);
        EXPECT_EQ(board().count("execute_list"), 0);
        EXPECT_EQ(board().count("set_laser_mode"), 0);
        // Later jobs do not inherit the withdrawn job's settings.
        board().boardState = Roomy;
        board().statusResult = 0;
        ASSERT_TRUE(mvk->IsConnected());
        board().clearCalls();
        build();
        ASSERT_TRUE(ended());
        EXPECT_EQ(board().count("set_laser_mode"), 1);
        EXPECT_EQ(board().count("execute_list"), 1);
    }
}

TEST_F(MvkJobStart, AJobOfASequenceEndsWithoutTheReport)
{
    struct Case
    {
        bool sequence;
        int reports;
    } cases[] = {{true, 0}, {false, 1}};
    for (const Case &c : cases) {
        JobSequenceActive = c.sequence;
        const int before = reports();
        board().clearCalls();
        build();
        ASSERT_TRUE(ended());
        EXPECT_EQ(reports() - before, c.reports) << c.sequence;
        // The laser control and the outputs are restored either way.
        EXPECT_EQ(board().only({"set_laser_control", "write_io_port_mask"}).mid(3),
                  (QStringList{"set_laser_control(0)", "write_io_port_mask(0, 4)", "write_io_port_mask(8, 8)"}))
            << c.sequence;
    }
}

// A run the board library ended because the board did not take its commands (its cache stayed
// full past the wait, or it stopped answering) leaves its error with the card: the job ends
// reported as failed, also within a sequence, never as completed, with the outputs and laser
// control restored, and the protocol answers that its last job failed. The error is cleared before
// each job's list starts, so an earlier job's does not fail the next one.
TEST_F(MvkJobStart, AJobTheBoardDidNotTakeEndsReportedAsFailed)
{
    struct Case
    {
        const char *name;
        bool sequence;
        int lastError;
        int failed, completed;
    } cases[] = {
        {"lost commands", false, 0x200001, 1, 0},
        {"lost commands in a sequence", true, 0x200001, 1, 0},
        {"taken whole", false, 0, 0, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        JobSequenceActive = c.sequence;
        board().lastError = 0x200001; // an earlier job's
        board().runPollsPerList = 1000000;
        board().clearCalls();
        const int completedBefore = reports();
        const int failedBefore = messages.count(ProtocolMsgCallback::MsgError, Protocol_MvkFiber::jobFailedText());
        build();
        ASSERT_TRUE(waitUntil([&] { return board().count("execute_list") == 1; }));
        // The library's run ends; a job it took whole leaves the error as the start cleared it.
        if (c.lastError != 0)
            board().lastError = c.lastError;
        board().runPolls = 0;
        ASSERT_TRUE(ended());
        EXPECT_EQ(messages.count(ProtocolMsgCallback::MsgError, Protocol_MvkFiber::jobFailedText()) - failedBefore,
                  c.failed);
        EXPECT_EQ(reports() - completedBefore, c.completed);
        // What a sequence of jobs asks before it goes on to the next.
        EXPECT_EQ(mvk->LastJobFailed(), c.failed == 1);
        const QStringList start = board().only({"reset_error", "execute_list"});
        EXPECT_EQ(start, (QStringList{"reset_error(0)", "execute_list(1)"}));
        EXPECT_EQ(board().only({"set_laser_control", "write_io_port_mask"}).mid(3),
                  (QStringList{"set_laser_control(0)", "write_io_port_mask(0, 4)", "write_io_port_mask(8, 8)"}));
        board().runPollsPerList = 3;
    }
}

} // namespace

// The window calls SendJob after GenerateCuts; a job already handed to the job thread must be
// answered as sent, or the window shows "Transfer failed" and skips what follows a job that ran.
TEST_F(MvkJobStart, ABuiltJobIsAnsweredAsSent)
{
    build();
    EXPECT_EQ(mvk->SendJob(QByteArray(), 0, false), int(Protocol::TransferDone));
    ASSERT_TRUE(ended());
    Protocol_MvkFiber unstarted;
    EXPECT_EQ(unstarted.SendJob(QByteArray(), 0, false), int(Protocol::TransferFailed)) << "nothing can run";
}

// Start alone takes the profile's settings: the first job after start-up needs no Device
// Settings dialog to be right.
TEST_F(MvkJobStart, StartLoadsTheDeviceSettings)
{
    mvk.reset();
    DeviceProfile lens;
    lens.Width = lens.Height = 150.0f;
    lens.SetFloat("Default_JumpSpeed", 2500.0f);
    lens.SetInt("Default_LaserOn_TC", 150);
    lens.SetFloat("Laser_OpenMODelay", 5000.0f);
    Protocol_MvkFiber fresh;
    fresh.profile = &lens;
    ASSERT_TRUE(fresh.Start());
    EXPECT_FLOAT_EQ(fresh.fieldSize, 150.0f);
    EXPECT_FLOAT_EQ(fresh.fieldCentre().x, 75.0f);
    EXPECT_FLOAT_EQ(fresh.fieldCentre().y, 75.0f);
    EXPECT_FLOAT_EQ(fresh.Default_JumpSpeed, 2500.0f);
    EXPECT_EQ(fresh.Default_LaserOn_TC, 150);
    EXPECT_FLOAT_EQ(fresh.Laser_OpenMODelay, 5000.0f);
}

/*
 * Feeds controller replies to the G-code stream threads and checks what they change: head
 * position, motion and busy state, transfer results, learned buffer sizes and the messages shown
 * to the user. Most tests hand single lines to ParseStatusReport or HandleLine with no connection
 * at all. The PolledReplies tests send bytes through a pseudo-terminal and call PollReplies
 * themselves, so reading from the port and the answers written back are covered too. A thread
 * object writes its results into the protocol it was built on, which therefore has to outlive it.
 */
#include "Connection_Serial_Async.h"
#include "DeviceProfile.h"
#include "ProtocolMsgCallback.h"
#include "Protocol_GCode_Thread_Grbl.h"
#include "Protocol_GCode_Thread_Marlin.h"
#include "Protocol_GCode_Thread_Smoothie.h"
#include "Protocol_GRBL.h"
#include "Protocol_Marlin.h"
#include "Protocol_Smoothie.h"
#include "Protocol_XTool.h"
#include "connection/PtyPair.h"
#include "RecordedMessages.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QMutex>
#include <QPair>
#include <QThread>

#include <algorithm>
#include <memory>

namespace {

using Lines = QList<QPair<int, QString>>;

// One report parsed on a fresh protocol, so no offset or position is left over from the row
// before.
struct PositionCase
{
    const char *name;
    const char *report;
    // Swap and negative act together: work position 10,20,4 becomes -20,-10,4, so X takes the
    // negated Y, Y the negated X, and Z is left alone.
    bool swap;
    bool negative;
    bool xTool;
    float expected[3]; // NAN: unchanged from the seed 99
};

} // namespace

// A work position is used as it is; a machine position has the offset subtracted. In the first row
// WCO follows MPos in the text, yet the result is 1 - 0.5 = 0.5 and 2 - 0.5 = 1.5, so the fields
// must all be read before the position is worked out. One bad number rejects the whole position:
// for 1,x,3 even X keeps its old value.
TEST(GrblStatusReports, PositionComesFromWorkOrOffsetMachinePosition)
{
    const float keep = 99.0f;
    const PositionCase cases[] = {
        {"offset then machine", "<Idle|MPos:1.000,2.000,3.000|FS:0,0|WCO:0.500,0.500,0.000>",
         false, false, false, {0.5f, 1.5f, 3.0f}},
        {"work position", "<Idle|WPos:10,20,0>", false, false, false, {10, 20, 0}},
        // Offset 0 until one is reported: a controller that never sends one kept the position
        // at its old value (0,0 after connect), and every jog started from there.
        {"machine without offset", "<Idle|MPos:1,2,3>", false, false, false, {1, 2, 3}},
        {"xTool machine position", "<Idle|MPos:1,2,3>", false, false, true, {1, 2, 3}},
        {"swapped and negative", "<Idle|WPos:10,20,4>", true, true, false, {-20, -10, 4}},
        {"old report format", "<Idle,WPos:7.000,8.000,9.000>", false, false, false, {7, 8, 9}},
        {"bad number", "<Idle|WPos:1,x,3>", false, false, false, {keep, keep, keep}},
        {"no position", "<Idle|FS:0,0>", false, false, false, {keep, keep, keep}},
    };
    for (const PositionCase &c : cases) {
        Protocol_GRBL grbl;
        grbl.SetAxisMapping(c.swap, c.negative);
        Protocol_GCode_Thread_Grbl thread(&grbl);
        thread.xToolDevice = c.xTool;
        // 99 appears in none of the reports, so an axis left alone can be told from one set to 0.
        for (float &p : grbl.position)
            p = keep;
        thread.ParseStatusReport(c.report);
        for (int i = 0; i < 3; ++i)
            EXPECT_FLOAT_EQ(grbl.position[i], c.expected[i]) << c.name << " axis " << i;
    }
}

// Reports may leave out the WCO field, so the last offset has to be remembered: the second report
// gives 10.5 - 0.5 = 10 and 20.5 - 0.5 = 20.
TEST(GrblStatusReports, StoredOffsetAppliesToLaterMachineReports)
{
    Protocol_GRBL grbl;
    Protocol_GCode_Thread_Grbl thread(&grbl);
    thread.ParseStatusReport("<Idle|MPos:1,2,3|WCO:0.5,0.5,0>");
    EXPECT_TRUE(grbl.HasWorkOffset());
    thread.ParseStatusReport("<Run|MPos:10.5,20.5,1|FS:100,0>");
    EXPECT_FLOAT_EQ(grbl.position[0], 10.0f);
    EXPECT_FLOAT_EQ(grbl.position[1], 20.0f);
    // The twelve values are three groups of four axes, offset, machine and work, so an axis sits
    // at 4 * group + axis.
    const std::array<float, 12> groups = grbl.StatusPositions();
    EXPECT_FLOAT_EQ(groups[0], 0.5f);  // offset X
    EXPECT_FLOAT_EQ(groups[4], 10.5f); // machine X
    EXPECT_FLOAT_EQ(groups[8], 10.0f); // work X
}

// The state word tells whether the head has work ahead; a report without one, or an alarm,
// tells of none.
TEST(GrblStatusReports, RunJogHoldDoorAndHomeReportMotion)
{
    // The rows share one protocol, so their order matters: the report without a state word follows
    // a Run, which shows that the motion flag is cleared and not kept. A suffix such as :0 in
    // Hold:0 or :1 in Door:1 does not change the meaning of the word.
    const struct
    {
        const char *report;
        bool motion;
    } rows[] = {
        {"<Idle|MPos:1,2,3|FS:0,0>", false}, {"<Run|MPos:1,2,3|Bf:14,128>", true},
        {"<Jog|WPos:1,2,3>", true},          {"<Hold:0|MPos:1,2,3>", true},
        {"<Home|MPos:0,0,0>", true},          {"<Idle,MPos:1,2,3,WPos:1,2,3>", false},
        {"<Run,MPos:1,2,3>", true},           {"<MPos:1,2,3>", false},
        {"<Alarm|MPos:1,2,3>", false},        {"<Door:1|MPos:1,2,3>", true},
        {"<|MPos:1,2,3>", false},             {"X:1.00 Y:2.00", false},
    };
    Protocol_GRBL grbl;
    Protocol_GCode_Thread_Grbl thread(&grbl);
    for (const auto &row : rows) {
        thread.ParseStatusReport(row.report);
        EXPECT_EQ(grbl.ReportsMotion(), row.motion) << row.report;
    }
}

// A single value is too few, four are accepted, and a closing ">" after the last is tolerated. The
// output needs room for four floats. Because a failed call can leave some of them overwritten,
// callers have to check the result before using any.
TEST(GrblStatusReports, PositionFieldParser)
{
    float out[4] = {-1, -1, -1, -1};
    EXPECT_FALSE(ParseGrblPositionField(QStringLiteral("MPos"), out));
    EXPECT_FALSE(ParseGrblPositionField(QStringLiteral("MPos:1"), out));
    EXPECT_TRUE(ParseGrblPositionField(QStringLiteral("MPos:1,2,3,4>"), out));
    EXPECT_FLOAT_EQ(out[3], 4.0f);
    EXPECT_FALSE(ParseGrblPositionField(QStringLiteral("MPos:5,6,z"), out));
    EXPECT_FLOAT_EQ(out[0], 5.0f); // parts before the bad one stay written
    EXPECT_FLOAT_EQ(out[1], 6.0f);
    // Still the 3 from the successful call before, as parsing stopped at "z".
    EXPECT_FLOAT_EQ(out[2], 3.0f);
}

// For Marlin, reading stops at "Count", otherwise the step count 800 would replace the X of 10. A
// line with X alone still updates that axis. Smoothie takes MPos even when WPos follows, and
// judges each axis by itself, unlike the GRBL parser, which drops the whole position on one bad
// number.
TEST(MarlinAndSmoothieReports, PositionLines)
{
    Protocol_Marlin marlin;
    Protocol_GCode_Thread_Marlin mt(&marlin);
    mt.ParseStatusReport("X:10.00 Y:20.00 Z:1.50 E:7.00 Count X:800 Y:1600 Z:0");
    EXPECT_FLOAT_EQ(marlin.position[0], 10.0f);
    EXPECT_FLOAT_EQ(marlin.position[1], 20.0f);
    EXPECT_FLOAT_EQ(marlin.position[2], 1.5f);
    mt.ParseStatusReport("X:3 Count X:800");
    EXPECT_FLOAT_EQ(marlin.position[0], 3.0f);

    Protocol_Smoothie smoothie;
    Protocol_GCode_Thread_Smoothie st(&smoothie);
    st.ParseStatusReport("<Idle|MPos:4.0,bad,6.0|WPos:0,0,0>");
    EXPECT_FLOAT_EQ(smoothie.position[0], 4.0f);
    EXPECT_FLOAT_EQ(smoothie.position[1], 0.0f); // the bad number leaves its axis alone
    EXPECT_FLOAT_EQ(smoothie.position[2], 6.0f);
    EXPECT_TRUE(st.FireLinesUnacknowledged());
    EXPECT_FALSE(mt.FireLinesUnacknowledged());
}

// acknowledges is the return value of HandleLine; messages are the expected pairs of level and
// text, in the order they are sent.
struct ReplyCase
{
    const char *line;
    bool acknowledges;
    Lines messages;
};

// Errors and alarms acknowledge a line just as "ok" does. The raw line is reported at level 2, and
// an explanation follows at level 1 only when the code has a text: error:15 gives two messages,
// error:17 and the unreadable error:abc just one.
TEST(GCodeReplies, LinesAreClassified)
{
    const ReplyCase cases[] = {
        {"ok", true, {}},
        {"ok  \r", true, {}},
        {"{J}ok", true, {}},
        {"error:15", true,
         {{2, "error:15"}, {1, "Jog target exceeds machine travel. Command ignored."}}},
        {"error:17", true, {{2, "error:17"}}},
        {"ALARM:10", true, {{2, "ALARM:10"}}},
        {"error:abc", true, {{2, "error:abc"}}},
        {"ALARM:9", true,
         {{2, "ALARM:9"},
          {1, "Homing fail. Could not find limit switch within search distance. Defined as 1.5 "
              "* max_travel on search and 5 * pulloff on locate phases."}}},
        {"[MSG:hello]", false, {{0, "[MSG:hello]"}}},
        {"", false, {}},
    };
    for (const ReplyCase &c : cases) {
        Protocol_GRBL grbl;
        RecordedMessages sink;
        grbl.msgCallback = &sink;
        Protocol_GCode_Thread_Grbl thread(&grbl);
        QByteArray line(c.line);
        EXPECT_EQ(thread.HandleLine(line, false), c.acknowledges) << c.line;
        EXPECT_EQ(sink.take(), c.messages) << c.line;
        // Acknowledged is not the same as successful: error:15 returns true from HandleLine but
        // leaves transferOk false.
        EXPECT_EQ(grbl.transferOk.load(), QByteArray(c.line).contains("ok")) << c.line;
    }
    // Which errors are quiet is decided by the protocol, so the same code is quiet for GRBL and
    // not for Marlin.
    Protocol_GRBL grbl;
    EXPECT_TRUE(grbl.IsQuietError(QStringLiteral("error:15")));
    Protocol_Marlin marlin;
    EXPECT_FALSE(marlin.IsQuietError(QStringLiteral("error:15")));
}

TEST(GCodeReplies, SettingsAndCollectedReplies)
{
    Protocol_GRBL grbl;
    Protocol_GCode_Thread_Grbl thread(&grbl);
    thread.collectReplies = true;
    // Only the first two lines are settings, with the remark after 5000.000 ignored; "$N0=" and
    // "$x=1=2" have no numeric key and add nothing to the map. All five are still collected as
    // text, each ended by a newline.
    QByteArray lines[] = {"$110=5000.000 (x max rate, mm/min)", "$32=1", "$N0=", "$x=1=2",
                          "[VER:1.1h]"};
    for (QByteArray &l : lines)
        thread.HandleLine(l, false);
    EXPECT_FLOAT_EQ(thread.grblSettings.value(110), 5000.0f);
    EXPECT_FLOAT_EQ(thread.grblSettings.value(32), 1.0f);
    EXPECT_EQ(thread.grblSettings.size(), 2);
    EXPECT_EQ(thread.collectedReplies,
              QByteArray("$110=5000.000 (x max rate, mm/min)\n$32=1\n$N0=\n$x=1=2\n[VER:1.1h]\n"));
    // "ok" marks the end of the answer, so collecting stops here and later lines are not added.
    QByteArray ok("ok");
    thread.HandleLine(ok, false);
    EXPECT_FALSE(thread.collectReplies);
}

// Only the request is recorded for Marlin, and resetRequired keeps the protocol busy. The GRBL
// thread answers the same line by sending the reset byte and leaves the flag false, as
// ResetRequestOfGrblSendsTheResetByte shows.
TEST(GCodeReplies, ResetRequestOfANonGrblControllerKeepsItBusy)
{
    Protocol_Marlin marlin;
    marlin.streamThread = new Protocol_GCode_Thread_Marlin(&marlin);
    QByteArray line("[MSG:Reset to continue]");
    marlin.streamThread->HandleLine(line, false);
    EXPECT_TRUE(marlin.streamThread->resetRequired);
    EXPECT_TRUE(marlin.IsBusy());
}

// On an xTool device the text after "ok:" carries the machine's state, so one reply sets
// deviceWorking and the next clears it.
TEST(GCodeReplies, XToolStatusFollowsOkReplies)
{
    Protocol_XTool xtool;
    Protocol_GCode_Thread_Grbl thread(&xtool);
    thread.xToolDevice = true;
    QByteArray working("ok:WORKING_ONLINE");
    thread.HandleLine(working, false);
    EXPECT_TRUE(thread.deviceWorking);
    QByteArray idle("ok:IDLE");
    thread.HandleLine(idle, false);
    EXPECT_FALSE(thread.deviceWorking);
}

// Replies read from the controller over a pseudo-terminal while no job streams.
class PolledReplies : public ::testing::Test
{
protected:
    // The connection and the Ready state are set by hand because the tests drive PollReplies
    // themselves. A failed ASSERT here keeps the test body from running on a port that is not
    // open.
    void SetUp() override
    {
        ASSERT_TRUE(pty.valid());
        serial.SetPortName(pty.path);
        ASSERT_TRUE(serial.Open(20000)); // at once unless the machine is loaded
        grbl.msgCallback = &sink;
        thread = std::make_unique<Protocol_GCode_Thread_Grbl>(&grbl);
        thread->connection = &serial;
        thread->state = Protocol_GCode_Thread::Ready;
    }
    void TearDown() override { serial.Close(); }

    // Sends the controller's bytes and lets the thread read them until `done` holds, or a
    // generous deadline passes (the test's checks then fail).
    template <typename Done>
    void poll(const QByteArray &bytes, Done done)
    {
        pty.send(bytes);
        QElapsedTimer timer;
        timer.start();
        // Polls at least once even if done() already holds, as it can when a line is expected to
        // change nothing.
        do
            thread->PollReplies();
        while (!done() && timer.elapsed() < 10000);
    }

    // Members are destroyed in reverse order, so the thread, declared last, goes first, while the
    // serial port, protocol and sink it points to still exist.
    PtyPair pty;
    Connection_Serial_Async serial;
    Protocol_GRBL grbl;
    RecordedMessages sink;
    std::unique_ptr<Protocol_GCode_Thread_Grbl> thread;
};

TEST_F(PolledReplies, BufferAndClusterSizesAreLearned)
{
    // The rows run in order on one thread and each expects what the earlier ones left behind, so
    // they cannot be reordered freely: the refused sizes keep the 256 of the second row. The two
    // values treat bad input differently. A buffer size, the third field of OPT, is refused
    // outside 16 to 32768, while a cluster size is forced into 1 to 16, so 0 and "x" give 1 and 40
    // gives 16.
    const struct { const char *line; int buffer; int cluster; const char *warning; } cases[] = {
        {"[OPT:VZL,15,128]\r\n", 128, 8, nullptr},
        {"[OPT:V,15,256]\r\n", 256, 8, nullptr},
        {"[OPT:V15]\r\n", 256, 8, nullptr}, // fewer than two commas: kept
        // Out of range: 0 would refuse every job, a huge size overruns the controller.
        {"[OPT:V,15,0]\r\n", 256, 8,
         "Controller buffer size 0 ignored (outside 16 to 32768); keeping 256"},
        {"[OPT:V,15,15]\r\n", 256, 8,
         "Controller buffer size 15 ignored (outside 16 to 32768); keeping 256"},
        {"[OPT:V,15,32769]\r\n", 256, 8,
         "Controller buffer size 32769 ignored (outside 16 to 32768); keeping 256"},
        {"[OPT:V,15,x]\r\n", 256, 8,
         "Controller buffer size ? ignored (outside 16 to 32768); keeping 256"},
        {"[OPT:V,15,16]\r\n", 16, 8, nullptr},
        {"[OPT:V,15,32768]\r\n", 32768, 8, nullptr},
        {"[CLUSTER:0]\r\n", 32768, 1, nullptr},
        {"[CLUSTER:40]\r\n", 32768, 16, nullptr},
        {"[CLUSTER:x]\r\n", 32768, 1, nullptr},
        {"[CLUSTER:12]\r\n", 32768, 12, nullptr},
    };
    EXPECT_FALSE(thread->clusterAnnounced);
    for (const auto &c : cases) {
        sink.take();
        Lines lines;
        poll(c.line, [&] {
            // Messages are gathered over several polls, because the warning need not arrive in the
            // poll that meets the other conditions.
            lines += sink.take();
            const bool warned = !c.warning || lines.contains({2, QString::fromLatin1(c.warning)});
            return warned && thread->targetBufferSize == c.buffer && thread->clusterSize == c.cluster;
        });
        EXPECT_EQ(thread->targetBufferSize, c.buffer) << c.line;
        EXPECT_EQ(thread->clusterSize, c.cluster) << c.line;
        lines += sink.take();
        // A row without a warning must produce no level 2 message at all, not merely lack the
        // buffer text.
        if (c.warning)
            EXPECT_TRUE(lines.contains({2, QString::fromLatin1(c.warning)})) << c.line;
        else
            EXPECT_FALSE(std::any_of(lines.begin(), lines.end(),
                                     [](const QPair<int, QString> &l) { return l.first == 2; }))
                << c.line;
    }
    EXPECT_TRUE(thread->clusterAnnounced);
}

TEST_F(PolledReplies, OldGrblVersionsGetTheVariablePowerWarning)
{
    const struct { const char *banner; bool warned; } cases[] = {
        {"Grbl 1.1e ['$' for help]\r\n", true},
        {"Grbl 1.1f ['$' for help]\r\n", false},
        {"Grbl 2.0 ['$' for help]\r\n", false},
        {"Grbl 0.9j ['$' for help]\r\n", true},
    };
    for (const auto &c : cases) {
        // All four banners go to the same thread object, so the mark left by the one before is
        // cleared by hand.
        thread->bannerSeen = false;
        sink.take();
        // Takes the first two words, for example "Grbl 1.1e", which is the form firmwareName is
        // expected to have.
        const QString name = QString::fromLatin1(c.banner).section(' ', 0, 1);
        poll(c.banner, [&] { return grbl.firmwareName == name; });
        const Lines lines = sink.take();
        const bool warned = lines.contains({2, "Your Grbl may not support Variable Power mode (M4)"});
        EXPECT_EQ(warned, c.warned) << c.banner;
        EXPECT_TRUE(thread->controllerAlive) << c.banner;
        EXPECT_EQ(grbl.firmwareName, QString::fromLatin1(c.banner).section(' ', 0, 1)) << c.banner;
    }
}

// The thread answers the unlock message with $X on its own and then waits like after any command:
// busy, in AwaitingResponse. Only the controller's "ok" brings it back to Ready and sets
// transferDone.
TEST_F(PolledReplies, AlarmAfterResetIsUnlocked)
{
    poll("[MSG:'$H'|'$X' to unlock]\r\n", [&] { return thread->busy.load(); });
    EXPECT_EQ(pty.receive(3), QByteArray("$X\n"));
    EXPECT_TRUE(thread->busy);
    EXPECT_EQ(thread->state, Protocol_GCode_Thread::AwaitingResponse);
    poll("ok\r\n", [&] { return !thread->busy.load(); });
    EXPECT_FALSE(thread->busy);
    EXPECT_TRUE(grbl.transferDone);
    EXPECT_EQ(thread->state, Protocol_GCode_Thread::Ready);
}

// While connecting, an error reply still proves that a controller is there, so controllerAlive is
// set and no message is sent, whereas HandleLine reports such lines in LinesAreClassified.
TEST_F(PolledReplies, LockedControllerAnsweringTheWakeUpIsQuiet)
{
    thread->state = Protocol_GCode_Thread::Connecting;
    poll("error:9\r\n", [&] { return thread->controllerAlive; });
    EXPECT_TRUE(thread->controllerAlive);
    EXPECT_TRUE(sink.take().isEmpty());
}

TEST_F(PolledReplies, ResetRequestOfGrblSendsTheResetByte)
{
    QByteArray reset;
    // The condition itself reads from the terminal and stores the byte, since a byte once received
    // cannot be read again for the check below.
    poll("[MSG:Reset to continue]\r\n", [&] { return !(reset = pty.receive(1, 1)).isEmpty(); });
    EXPECT_EQ(reset, QByteArray("\x18"));
    EXPECT_FALSE(thread->resetRequired);
    EXPECT_TRUE(grbl.transferDone);
}

// Codes without a text give nullptr, including gaps inside the range such as 17 to 19 as well as
// negative and very large numbers, so a caller has to test the pointer before using it.
TEST(GrblErrorTexts, ListedCodesOnly)
{
    const int unlisted[] = {0, 17, 18, 19, 33, 34, 35, 37, 39, -1, 1000};
    for (int code : unlisted)
        EXPECT_EQ(Protocol_GCode_Thread_Grbl::ErrorText(code), nullptr) << code;
    EXPECT_STREQ(Protocol_GCode_Thread_Grbl::ErrorText(1),
                 "G-code words consist of a letter and a value. Letter was not found.");
    EXPECT_STREQ(Protocol_GCode_Thread_Grbl::ErrorText(20),
                 "Unsupported or invalid g-code command found in block.");
    // EXPECT_STREQ compares bytes, so the typographic apostrophe in this text must match exactly;
    // a plain ' would fail.
    EXPECT_STREQ(Protocol_GCode_Thread_Grbl::ErrorText(36),
                 "There are unused, leftover G-code words that aren\u2019t used by any command in "
                 "the block.");
    EXPECT_STREQ(Protocol_GCode_Thread_Grbl::ErrorText(38), "An invalid tool number sent to the parser");
    EXPECT_NE(Protocol_GCode_Thread_Grbl::AlarmText(1), nullptr);
    EXPECT_NE(Protocol_GCode_Thread_Grbl::AlarmText(9), nullptr);
    // Alarm texts end at 9, which is why the ALARM:10 row in LinesAreClassified expects the raw
    // line alone.
    EXPECT_EQ(Protocol_GCode_Thread_Grbl::AlarmText(10), nullptr);
    EXPECT_EQ(Protocol_GCode_Thread_Grbl::AlarmText(0), nullptr);
}

#include "Connection_Serial_Async.h"
#include "DeviceProfile.h"
#include "GrblResponder.h"
#include "LaserEvent.h"
#include "ProgramPointers.h"
#include "ProtocolMsgCallback.h"
#include "Protocol_GCode_Thread.h"
#include "Protocol_GRBL.h"
#include "Protocol_GCode_Generic.h"
#include "Protocol_GRBL_M3.h"
#include "Protocol_Marlin.h"
#include "Protocol_Gerbil_STM.h"
#include "Protocol_Smoothie.h"
#include "connection/PtyPair.h"
#include "connection/ThreadSlices.h"
#include "RecordedMessages.h"
#include "StoppableProtocols.h"
#include "WaitFor.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QMutex>
#include <QPair>
#include <QThread>

#include <atomic>
#include <memory>
#include <type_traits>

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QByteArray numberedJob(int lines)
{
    QByteArray job;
    for (int i = 0; i < lines; ++i) {
        // Lengths from 10 to 40 bytes so that the buffer fills unevenly.
        QByteArray line = "G1 X" + QByteArray::number(i) + "Y" + QByteArray::number(i % 97);
        line += QByteArray(i % 24, '0').prepend(i % 24 ? "F" : "");
        job += line + '\n';
    }
    return job;
}

QList<QByteArray> jobLinesOf(const QByteArray &job)
{
    QList<QByteArray> lines;
    for (const QByteArray &l : job.split('\n')) {
        if (!l.trimmed().isEmpty() && !l.startsWith(';'))
            lines.append(l.trimmed());
    }
    return lines;
}

// The serial transport, keeping each write the stream thread makes, once armed with the progress
// it shows: a piece's size and the progress as the piece began.
class PieceSerial : public Connection_Serial_Async
{
public:
    using Connection_Serial_Async::Write;
    int Write(const char *data, int length) override
    {
        if (const std::atomic<float> *shown = progress.load()) {
            QMutexLocker locker(&mutex);
            pieces.append({length, shown->load()});
        }
        return Connection_Serial_Async::Write(data, length);
    }
    QList<QPair<int, float>> written()
    {
        QMutexLocker locker(&mutex);
        return pieces;
    }
    void clear()
    {
        QMutexLocker locker(&mutex);
        pieces.clear();
    }
    std::atomic<const std::atomic<float> *> progress{nullptr};

private:
    QMutex mutex;
    QList<QPair<int, float>> pieces;
};

// A GRBL protocol connected over a pseudo-terminal to the in-test controller.
template <class Proto>
class StreamFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(pty.valid());
        responder = std::make_unique<GrblResponder>(pty.master, 128);
        responder->start();
        profile.HomeOnStartup = false;
        protocol.msgCallback = &messages;
        protocol.SetDeviceProfile(&profile);
        serial.SetPortName(pty.path);
        protocol.SetConnection(&serial);
        ASSERT_TRUE(protocol.Start());
        ASSERT_TRUE(waitUntil([&] {
            return protocol.IsConnected() && !protocol.IsBusy()
                && protocol.streamThread->connectProbeStage == 2
                && protocol.streamThread->state == Protocol_GCode_Thread::Ready;
        }));
        // A GRBL connection reads the controller's settings before its first job; read them
        // here, so the streams below are the jobs alone.
        if (std::is_base_of<Protocol_GRBL, Proto>::value)
            ASSERT_TRUE(protocol.SendCommand("$$\n", true));
        responder->resetJob();
    }
    void TearDown() override
    {
        protocol.StopThread();
        responder->stop();
        serial.Close();
    }
    bool streamEnds(int timeoutMs = 20000)
    {
        return waitUntil([&] { return protocol.transferDone && !protocol.IsBusy(); }, timeoutMs);
    }

    PtyPair pty;
    std::unique_ptr<GrblResponder> responder;
    DeviceProfile profile;
    Proto protocol;
    PieceSerial serial;
    RecordedMessages messages;
};

class TestGrblM3 : public Protocol_GRBL_M3
{
public:
    using Protocol_GRBL_M3::StopThread;
};

using GrblStream = StreamFixture<TestGrbl>;
using GrblM3Stream = StreamFixture<TestGrblM3>;

} // namespace

TEST_F(GrblStream, TenThousandLinesArriveOnceInOrderWithinTheBuffer)
{
    // The "$I" answer replaced the class default of 127.
    EXPECT_EQ(protocol.streamThread->targetBufferSize, 128);
    EXPECT_TRUE(messages.has(ProtocolMsgCallback::MsgNormal, "Target buffer size found"));
    const QByteArray job = numberedJob(10000);
    // The controller answers nothing until the second send was tried, so the first job is
    // still running then however fast this machine streams it.
    responder->held = true;
    ASSERT_EQ(protocol.SendJob(job, 0, false), 0);
    EXPECT_EQ(protocol.SendJob(job, 0, false), 2); // one job at a time
    // With no "ok" yet, a sender that waits for each line's answer has one line out.
    EXPECT_TRUE(waitUntil([&] { return responder->maxBuffered > 80; }))
        << "the buffer is filled ahead of the answers, not fed line by line";
    responder->held = false;
    ASSERT_TRUE(streamEnds(60000));
    EXPECT_TRUE(protocol.transferOk);
    EXPECT_EQ(responder->jobLines(), jobLinesOf(job));
    EXPECT_EQ(responder->overflows, 0);
    EXPECT_LE(responder->maxBuffered, 127);
    EXPECT_TRUE(waitUntil([&] {
        return messages.hasPrefix(ProtocolMsgCallback::MsgStatus, "Stream completed in 0:");
    }));
    EXPECT_FALSE(messages.hasPrefix(ProtocolMsgCallback::MsgError, "Job halted"));
    EXPECT_FLOAT_EQ(protocol.JobProgress(), 1.0f);
    EXPECT_FLOAT_EQ(protocol.JobElapsedTime(), -1.0f);
}

// Both threads that may act on a reply, the stream's and the port's, run as soon as it wakes
// them, so a small controller buffer is refilled in time on a busy machine.
TEST_F(GrblStream, TheThreadsThatAnswerRepliesRunWithAShortTimeSlice)
{
    if (!slicesOfChoice())
        GTEST_SKIP() << "the kernel grants no time slice of choice";
    for (const QByteArray &name : {QByteArray("Protocol_GCode_Thread"), QByteArray("SerialThread")}) {
        const QList<std::int64_t> slices = threadSlicesNamed(name);
        ASSERT_FALSE(slices.isEmpty()) << name.constData();
        for (const std::int64_t slice : slices)
            EXPECT_EQ(slice, 100000) << name.constData();
    }
}

TEST_F(GrblStream, SettingLinesAreCountedAndWaitForAnEmptyBuffer)
{
    QByteArray job;
    for (int i = 0; i < 300; ++i) {
        job += "G1 X" + QByteArray::number(i) + "Y1.2345F1000S100\n";
        if (i % 20 == 5)
            job += "$32=1\n";
    }
    ASSERT_EQ(protocol.SendJob(job, 0, false), 0);
    ASSERT_TRUE(streamEnds());
    EXPECT_TRUE(protocol.transferOk);
    EXPECT_EQ(responder->jobLines(), jobLinesOf(job));
    EXPECT_EQ(responder->overflows, 0);
    EXPECT_EQ(responder->settingsIntoBusyBuffer, 0);
}

TEST_F(GrblStream, CommentsAndLayerCaptionsAreNotSent)
{
    const QByteArray job = "; Layer Cut 1\n\n  ;just a note\r\n\r\n";
    ASSERT_EQ(protocol.SendJob(job, 0, false), 0);
    ASSERT_TRUE(streamEnds());
    EXPECT_TRUE(responder->jobLines().isEmpty());
    EXPECT_TRUE(messages.has(ProtocolMsgCallback::MsgStatus, "Layer Cut 1"));
    EXPECT_TRUE(messages.has(ProtocolMsgCallback::MsgStatus, "Stream completed in 0:00"));
}

TEST_F(GrblStream, ALineLongerThanTheBufferIsRefusedBeforeSending)
{
    // 126 characters plus the newline fit a 128-byte buffer; 127 never would.
    const QByteArray fits = "G1 X" + QByteArray(122, '1');
    const QByteArray tooLong = "G1 X" + QByteArray(123, '2');
    ASSERT_EQ(protocol.SendJob("G0 X1\n" + fits + "\n;note\n" + tooLong + "\nG0 X0\n", 0, false), 0);
    ASSERT_TRUE(streamEnds());
    EXPECT_FALSE(protocol.transferOk);
    EXPECT_TRUE(responder->jobLines().isEmpty());
    EXPECT_TRUE(messages.hasPrefix(ProtocolMsgCallback::MsgError,
                                   "Line 4 is longer than the controller's buffer of 128 bytes"));

    ASSERT_EQ(protocol.SendJob("G0 X1\n" + fits + "\n", 0, false), 0);
    ASSERT_TRUE(streamEnds());
    EXPECT_TRUE(protocol.transferOk);
    EXPECT_EQ(responder->jobLines(), (QList<QByteArray>{"G0 X1", fits}));
}

TEST_F(GrblStream, ErrorHaltsTheStreamWithTheExplanation)
{
    responder->errorAtLine = 500;
    ASSERT_EQ(protocol.SendJob(numberedJob(10000), 0, false), 0);
    ASSERT_TRUE(streamEnds());
    EXPECT_FALSE(protocol.transferOk);
    EXPECT_LT(responder->jobLines().size(), 700);
    EXPECT_TRUE(messages.has(ProtocolMsgCallback::MsgError, "error:20"));
    EXPECT_TRUE(messages.has(ProtocolMsgCallback::MsgDetail,
                             "Unsupported or invalid g-code command found in block."));
    EXPECT_TRUE(messages.has(ProtocolMsgCallback::MsgDetail, "On or near line 499:"));
    EXPECT_EQ(messages.count("On or near line"), 1);
    EXPECT_TRUE(messages.has(ProtocolMsgCallback::MsgError, "Job halted"));
    EXPECT_FALSE(messages.hasPrefix(ProtocolMsgCallback::MsgStatus, "Stream completed in "));
    // The thread takes the next request.
    EXPECT_TRUE(waitUntil([&] { return !protocol.IsBusy(); }));
    EXPECT_EQ(protocol.SendJob("G0 X0\n", 0, false), 0);
    ASSERT_TRUE(streamEnds());
    EXPECT_TRUE(protocol.transferOk);
}

TEST_F(GrblStream, AlarmHaltsTheStream)
{
    responder->errorAtLine = 40;
    responder->errorReply = "ALARM:1";
    ASSERT_EQ(protocol.SendJob(numberedJob(2000), 0, false), 0);
    ASSERT_TRUE(streamEnds());
    EXPECT_FALSE(protocol.transferOk);
    EXPECT_LT(responder->jobLines().size(), 200);
    EXPECT_TRUE(messages.has(ProtocolMsgCallback::MsgError, "ALARM:1"));
    EXPECT_TRUE(messages.hasPrefix(ProtocolMsgCallback::MsgDetail, "Hard limit triggered."));
    EXPECT_TRUE(messages.has(ProtocolMsgCallback::MsgError, "Job halted"));
}

TEST_F(GrblStream, VanishingPortEndsTheJobWithoutAHang)
{
    responder->lineMicros = 300;
    ASSERT_EQ(protocol.SendJob(numberedJob(5000), 0, false), 0);
    ASSERT_TRUE(waitUntil([&] { return responder->jobLines().size() > 100; }));
    responder->stop();
    pty.closeMaster();
    ASSERT_TRUE(waitUntil([&] { return protocol.transferDone && !protocol.IsBusy(); }, 8000));
    EXPECT_FALSE(protocol.transferOk);
    EXPECT_TRUE(messages.has(ProtocolMsgCallback::MsgError, "Connection lost"));
    EXPECT_TRUE(waitUntil([&] { return !protocol.IsConnected(); }, 8000));
    EXPECT_EQ(protocol.SendJob("G0 X0\n", 0, false), 2);
}

TEST_F(GrblStream, PauseHoldsTheFeedAndResumeGoesOn)
{
    responder->lineMicros = 500;
    const QByteArray job = numberedJob(1500);
    EXPECT_FALSE(protocol.Pause()); // nothing to pause yet
    ASSERT_EQ(protocol.SendJob(job, 0, false), 0);
    ASSERT_TRUE(waitUntil([&] { return responder->jobLines().size() > 200; }));
    ASSERT_TRUE(protocol.Pause());
    EXPECT_TRUE(protocol.MachineState());
    ASSERT_TRUE(waitUntil([&] { return responder->realtimeBytes().contains('!'); }));
    QThread::msleep(100);
    const int held = responder->jobLines().size();
    QThread::msleep(300);
    EXPECT_EQ(responder->jobLines().size(), held);
    EXPECT_TRUE(protocol.IsBusy());
    ASSERT_TRUE(protocol.Resume());
    EXPECT_FALSE(protocol.MachineState());
    ASSERT_TRUE(streamEnds(30000));
    EXPECT_TRUE(protocol.transferOk);
    EXPECT_EQ(responder->realtimeBytes(), QByteArray("!~"));
    EXPECT_EQ(responder->jobLines(), jobLinesOf(job));
}

TEST_F(GrblM3Stream, PauseWithoutDynamicPowerSwitchesTheLaserOffAndOn)
{
    responder->lineMicros = 500;
    QByteArray job = "M3\n" + numberedJob(1500);
    ASSERT_EQ(protocol.SendJob(job, 0, false), 0);
    ASSERT_TRUE(waitUntil([&] { return responder->jobLines().size() > 200; }));
    ASSERT_TRUE(protocol.Pause());
    ASSERT_TRUE(waitUntil([&] { return responder->jobLines().contains("M5"); }));
    ASSERT_TRUE(protocol.Resume());
    ASSERT_TRUE(streamEnds(30000));
    EXPECT_TRUE(protocol.transferOk);
    const QList<QByteArray> lines = responder->jobLines();
    const int off = lines.indexOf("M5");
    ASSERT_GT(off, 0);
    EXPECT_EQ(lines.indexOf("M3", off), off + 1);
    EXPECT_TRUE(responder->realtimeBytes().isEmpty());
    EXPECT_EQ(lines.size(), jobLinesOf(job).size() + 2);
}

TEST_F(GrblStream, StopDuringAJobAbortsAndSwitchesTheLaserOff)
{
    responder->lineMicros = 500;
    ASSERT_EQ(protocol.SendJob(numberedJob(3000), 0, false), 0);
    ASSERT_TRUE(waitUntil([&] { return responder->jobLines().size() > 100; }));
    EXPECT_TRUE(protocol.Stop());
    // Busy until the reset and the laser-off are out, so that whoever waits for the stop (the
    // program closing before it lets the port go) finds both at the controller: the reset was
    // answered before the laser-off was written, and the laser-off is the last line. (A late
    // "ok" of a job line may be read as the laser-off's answer, so the controller may still be
    // taking the written laser-off in when the machine reads idle.)
    ASSERT_TRUE(waitUntil([&] { return !protocol.IsBusy(); }));
    EXPECT_TRUE(responder->realtimeBytes().contains('\x18'));
    EXPECT_TRUE(waitUntil([&] { return responder->jobLines().endsWith("M5"); }))
        << responder->jobLines().mid(responder->jobLines().size() - 4).join(' ').constData();
    EXPECT_LT(responder->jobLines().size(), 3000);
    EXPECT_TRUE(messages.has(ProtocolMsgCallback::MsgStatus, "Job stopped"));
    EXPECT_FALSE(messages.has(ProtocolMsgCallback::MsgError, "Job halted"));
    EXPECT_FALSE(messages.hasPrefix(ProtocolMsgCallback::MsgStatus, "Stream completed in "));
}

TEST_F(GrblStream, StopWhileIdleWritesTheSoftResetByteOnly)
{
    EXPECT_TRUE(protocol.Stop());
    ASSERT_TRUE(waitUntil([&] { return !responder->realtimeBytes().isEmpty(); }));
    QThread::msleep(100);
    EXPECT_EQ(responder->realtimeBytes(), QByteArray("\x18"));
    EXPECT_TRUE(responder->jobLines().isEmpty());
}

TEST_F(GrblStream, CommandsWaitForTheirVerdict)
{
    EXPECT_TRUE(protocol.SendCommand("G0 X5\n", true));
    responder->errorAtLine = 2;
    EXPECT_FALSE(protocol.SendCommand("G0 X6\n", true));
    // Without waiting the request is accepted at once; the next one waits for it.
    EXPECT_TRUE(protocol.SendCommand("G0 X7\n", false));
    EXPECT_TRUE(protocol.SendRawCommand("$$\n", true));
    EXPECT_EQ(responder->jobLines(), (QList<QByteArray>{"G0 X5", "G0 X6", "G0 X7", "$$"}));
}

// A command's caller sees the answer as soon as it comes: thirty commands to a controller that
// answers each within a fraction of a millisecond take well under the three seconds that a
// rest of 100 ms per look made of them.
TEST_F(GrblStream, CommandsReturnWhenTheirAnswerArrives)
{
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < 30; ++i)
        ASSERT_TRUE(protocol.SendCommand("G0 X" + QByteArray::number(i) + "\n", true)) << i;
    EXPECT_LT(timer.elapsed(), 2500);
    EXPECT_EQ(responder->jobLines().size(), 30);
}

// A command of two lines is answered twice. Done at the first "ok", its caller went on while the
// board still worked on the second line, and that line's late "ok" then answered the next
// command before the board had even read it.
TEST_F(GrblStream, ACommandOfTwoLinesIsDoneAtItsLastAnswer)
{
    responder->setLateAnswer("G4 P0.1", {}, 300);
    ASSERT_TRUE(protocol.SendRawCommand("G91\nG4 P0.1\n", true));
    EXPECT_EQ(responder->lateAnswers, 1);
    EXPECT_FALSE(protocol.IsBusy());
    // The next one waits for its own answer, not for the one still due to the first.
    responder->setLateAnswer("G90", {}, 300);
    ASSERT_TRUE(protocol.SendRawCommand("G90\n", true));
    EXPECT_EQ(responder->lateAnswers, 2);
    EXPECT_EQ(responder->jobLines(), (QList<QByteArray>{"G91", "G4 P0.1", "G90"}));
}

// Every line of a command is answered on its own: an error on any of them fails the command,
// and the command ends only when the board has answered them all.
TEST_F(GrblStream, AnErrorOnAnyLineOfACommandFailsIt)
{
    for (int errorLine : {1, 2, 3}) {
        responder->resetJob();
        responder->errorAtLine = errorLine;
        EXPECT_FALSE(protocol.SendRawCommand("G91\nG0 X1\nG90\n", true)) << errorLine;
        EXPECT_EQ(responder->jobLines().size(), 3) << errorLine;
        EXPECT_FALSE(protocol.IsBusy()) << errorLine;
    }
    responder->errorAtLine = -1;
    responder->resetJob();
    EXPECT_TRUE(protocol.SendRawCommand("G91\nG0 X1\nG90\n", true));
}

TEST_F(GrblStream, QueuedBlocksGoLineByLineAndTheModeIsKept)
{
    EXPECT_EQ(protocol.transferMode, 0);
    ASSERT_TRUE(protocol.QueueCommand("$X\nG0 X1\n;skip\nG0 X2\n"));
    EXPECT_EQ(protocol.transferMode, 0);
    ASSERT_TRUE(streamEnds());
    EXPECT_TRUE(protocol.transferOk);
    EXPECT_EQ(responder->jobLines(), (QList<QByteArray>{"$X", "G0 X1", "G0 X2"}));
    EXPECT_TRUE(messages.hasPrefix(ProtocolMsgCallback::MsgNormal, "Stream completed in 0:0"));
}

TEST_F(GrblStream, SynchronousTransferHaltsOnAnError)
{
    profile.SetInt("TransferMode", 1);
    protocol.LoadDeviceSettings();
    responder->errorAtLine = 3;
    ASSERT_EQ(protocol.SendJob("G0 X1\n;c\nG0 X2\nG0 X3\nG0 X4\n", 0, false), 0);
    ASSERT_TRUE(streamEnds());
    EXPECT_FALSE(protocol.transferOk);
    EXPECT_EQ(responder->jobLines(), (QList<QByteArray>{"G0 X1", "G0 X2", "G0 X3"}));
    // The line index counts the comment too.
    EXPECT_TRUE(messages.has(ProtocolMsgCallback::MsgDetail, "On or near line 3:"));
}

TEST(GCodeJobControl, AnswersBeforeStart)
{
    TestGrbl grbl;
    EXPECT_FALSE(grbl.IsConnected());
    EXPECT_FALSE(grbl.IsBusy());
    EXPECT_FLOAT_EQ(grbl.JobProgress(), -1.0f);
    EXPECT_FLOAT_EQ(grbl.JobElapsedTime(), -1.0f);
    EXPECT_FLOAT_EQ(grbl.JobRemainingTime(), -1.0f);
    EXPECT_TRUE(grbl.Pause());
    EXPECT_TRUE(grbl.Resume());
    EXPECT_TRUE(grbl.Stop());
    EXPECT_FALSE(grbl.MachineState());
    EXPECT_EQ(grbl.SendJob("G0\n", 0, false), 2);
    EXPECT_FALSE(grbl.SendCommand("G0\n", false));
    EXPECT_FALSE(grbl.QueueCommand("G0\n"));
    EXPECT_FALSE(grbl.Start());
    EXPECT_EQ(grbl.streamThread, nullptr);
}

TEST_F(GrblStream, ProgressAndTimesDuringAJob)
{
    responder->lineMicros = 300;
    protocol.SetEstimatedJobTime(100.0f);
    ASSERT_EQ(protocol.SendJob(numberedJob(3000), 0, false), 0);
    ASSERT_TRUE(waitUntil([&] { return responder->jobLines().size() > 300; }));
    const float progress = protocol.JobProgress();
    EXPECT_GT(progress, 0.0f);
    EXPECT_LT(progress, 1.0f);
    EXPECT_GE(protocol.JobElapsedTime(), 0.0f);
    EXPECT_GT(protocol.JobRemainingTime(), 90.0f);
    EXPECT_LE(protocol.JobRemainingTime(), 100.0f);
    ASSERT_TRUE(streamEnds(30000));
    EXPECT_FLOAT_EQ(protocol.JobRemainingTime(), -1.0f);
}

// An estimate times the one job it was given for: a later stream without one (a machine file, one
// sent line by line, a queued block such as a long homing) shows no remaining time rather than a
// negative one that grows while the stream waits.
TEST_F(GrblStream, AStreamWithoutItsOwnEstimateShowsNoRemainingTime)
{
    responder->lineMicros = 300;
    protocol.SetEstimatedJobTime(0.01f);
    ASSERT_EQ(protocol.SendJob(numberedJob(10), 0, false), 0);
    ASSERT_TRUE(streamEnds());
    const struct
    {
        const char *name;
        int transferMode;
        bool queued;
    } rows[] = {{"buffered", 0, false}, {"line by line", 1, false}, {"a queued block", 0, true}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        profile.SetInt("TransferMode", row.transferMode);
        protocol.LoadDeviceSettings();
        if (row.queued) {
            protocol.SetEstimatedJobTime(0.01f); // set for a job that never came
            ASSERT_TRUE(protocol.QueueCommand(numberedJob(3000)));
        } else {
            ASSERT_EQ(protocol.SendJob(numberedJob(3000), 1, false), 0);
        }
        ASSERT_TRUE(waitUntil([&] { return responder->jobLines().size() > 300; }));
        EXPECT_GT(protocol.JobElapsedTime(), 0.0f);
        EXPECT_FLOAT_EQ(protocol.JobRemainingTime(), -1.0f);
        ASSERT_TRUE(streamEnds(30000));
        responder->resetJob();
    }
}

TEST_F(GrblStream, StoppingTheThreadMidJobReportsAStopNotACompletion)
{
    responder->lineMicros = 300;
    ASSERT_EQ(protocol.SendJob(numberedJob(3000), 0, false), 0);
    ASSERT_TRUE(waitUntil([&] { return responder->jobLines().size() > 100; }));
    protocol.StopThread();
    EXPECT_TRUE(messages.has(ProtocolMsgCallback::MsgStatus, "Job stopped"));
    EXPECT_FALSE(messages.hasPrefix(ProtocolMsgCallback::MsgStatus, "Stream completed in "));
    EXPECT_FALSE(messages.has(ProtocolMsgCallback::MsgError, "Job halted"));
    EXPECT_FALSE(messages.has(ProtocolMsgCallback::MsgError, "Connection lost"));
}

TEST_F(GrblStream, ACommandWithoutAnswerTimesOut)
{
    // The answer comes late enough to leave a busy machine's time-out room before it.
    responder->lineMicros = 5000000;
    QElapsedTimer timer;
    timer.start();
    EXPECT_FALSE(protocol.SendCommand("G4 P1\n", true));
    // About a second without progress; well before the answer.
    EXPECT_GE(timer.elapsed(), 1000);
    EXPECT_LT(timer.elapsed(), 4500);
    // The thread stays busy until the answer comes, and refuses meanwhile.
    EXPECT_FALSE(protocol.SendCommand("G0 X1\n", false));
    EXPECT_TRUE(waitUntil([&] { return !protocol.IsBusy(); }));
}

// A board that leaves one line unanswered (an empty line it passes over, a lost "ok") used to
// hold the link busy for good: nothing else went out, and Stop's soft reset did not clear it.
TEST_F(GrblStream, AnUnansweredLineFailsItsCommandInBoundedTimeNamingIt)
{
    const struct
    {
        const char *what;
        QByteArray line;
        QByteArray before; // what the board says instead of "ok"
    } cases[] = {
        {"nothing at all", "G0 X7", ""},
        {"a message but no ok", "G0 X8", "[MSG:working]\r\n"},
    };
    protocol.streamThread->answerBoundMs = 400;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        responder->setSilentPrefix(c.line);
        if (!c.before.isEmpty())
            responder->setReply(c.line, c.before);
        QElapsedTimer timer;
        timer.start();
        EXPECT_FALSE(protocol.SendCommand(c.line + "\n", true));
        ASSERT_TRUE(waitUntil([&] { return !protocol.IsBusy(); }, 30000));
        EXPECT_GE(timer.elapsed(), 400);
        EXPECT_FALSE(protocol.transferOk);
        EXPECT_TRUE(messages.has(ProtocolMsgCallback::MsgError,
                                 QStringLiteral("No answer to \"%1\" within 0.4 s: the command failed")
                                     .arg(QString::fromLatin1(c.line))));
        // The link goes on: the next command goes out and is answered.
        EXPECT_TRUE(protocol.SendCommand("G0 X1\n", true));
        EXPECT_TRUE(responder->jobLines().endsWith("G0 X1"));
    }
}

TEST_F(GrblStream, ALongUnansweredLineIsNamedByItsStart)
{
    const QByteArray line = "G1 X1 Y2 ; " + QByteArray(200, 'c');
    responder->setSilentPrefix("G1 X1 Y2");
    protocol.streamThread->answerBoundMs = 300;
    EXPECT_FALSE(protocol.SendCommand(line + "\n", true));
    ASSERT_TRUE(waitUntil([&] { return !protocol.IsBusy(); }, 30000));
    EXPECT_TRUE(messages.has(ProtocolMsgCallback::MsgError,
                             QStringLiteral("No answer to \"%1...\" within 0.3 s: the command failed")
                                 .arg(QString::fromLatin1(line.left(77)))));
}

TEST_F(GrblStream, ALateAnswerRestartsTheWaitForTheNext)
{
    // Each line is answered within the bound, though the whole command takes longer.
    responder->lineMicros = 250000;
    protocol.streamThread->answerBoundMs = 400;
    EXPECT_TRUE(protocol.SendCommand("G0 X1\nG0 X2\nG0 X3\n", true));
    EXPECT_FALSE(messages.hasPrefix(ProtocolMsgCallback::MsgError, QStringLiteral("No answer to")));
}

TEST_F(GrblStream, HomingAndDwellsGetTheLongerWait)
{
    responder->lineMicros = 700000;
    protocol.streamThread->answerBoundMs = 300;
    protocol.streamThread->slowAnswerBoundMs = 5000;
    EXPECT_TRUE(protocol.SendCommand("G4 P0.5\n", true));
    EXPECT_TRUE(protocol.SendCommand("$H\n", true));
    EXPECT_FALSE(messages.hasPrefix(ProtocolMsgCallback::MsgError, QStringLiteral("No answer to")));
}

TEST_F(GrblStream, StopsSoftResetForgetsTheAnswersOwed)
{
    // No banner after the reset, so only the reset itself tells that nothing is owed any more.
    responder->bannerOnReset = false;
    responder->setSilentPrefix("G0 X7");
    EXPECT_TRUE(protocol.SendCommand("G0 X7\n", false));
    ASSERT_TRUE(waitUntil([&] { return protocol.IsBusy(); }));
    QThread::msleep(200);
    ASSERT_TRUE(protocol.IsBusy());
    EXPECT_TRUE(protocol.Stop());
    ASSERT_TRUE(waitUntil([&] { return responder->realtimeBytes().contains('\x18'); }));
    // Far sooner than the default bound of two minutes.
    ASSERT_TRUE(waitUntil([&] { return !protocol.IsBusy(); }, 30000));
    EXPECT_FALSE(protocol.transferOk);
    EXPECT_TRUE(protocol.SendCommand("G0 X1\n", true));
    EXPECT_TRUE(responder->jobLines().endsWith("G0 X1"));
}

// A Stop soft-resets the controller, which greets again; the laser-off sent after it must not
// take that greeting as its answer (it was then reported failed), and it goes out once the
// greeting is read, whichever GRBL build greets: a greeting not known as one held it for the
// whole wait. Line by line, with the line in hand never answered, no late answer to a job line
// can stand in for the laser-off's either.
struct ResetGreetingCase
{
    const char *name;
    const char *greeting;
};

const ResetGreetingCase resetGreetingCases[] = {
    {"Grbl", "Grbl 1.1h ['$' for help]"},
    {"GrblHAL", "GrblHAL 1.1f ['$' or '$HELP' for help]"},
    {"FluidNC", "Grbl 3.7 [FluidNC v3.7.12 (wifi) '$' for help]"},
};

class GrblStopGreeting : public StreamFixture<TestGrbl>,
                         public ::testing::WithParamInterface<ResetGreetingCase>
{
};

TEST_P(GrblStopGreeting, TheLaserOffAfterAStopGoesOutOnTheGreetingAndIsNotAnsweredByIt)
{
    profile.SetInt("TransferMode", 1);
    protocol.LoadDeviceSettings();
    responder->resetGreeting = GetParam().greeting;
    // Far longer than the time a read greeting takes, so a greeting not read shows.
    protocol.streamThread->resetGreetingBoundMs = 20000;
    responder->setSilentPrefix("G1 X40Y40F");
    ASSERT_EQ(protocol.SendJob(numberedJob(3000), 0, false), 0);
    ASSERT_TRUE(waitUntil([&] { return responder->jobLines().contains("G1 X40Y40F0000000000000000"); }));
    QElapsedTimer sinceStop;
    sinceStop.start();
    EXPECT_TRUE(protocol.Stop());
    ASSERT_TRUE(waitUntil([&] { return responder->jobLines().endsWith("M5"); }, 30000));
    EXPECT_LT(sinceStop.elapsed(), 10000);
    ASSERT_TRUE(streamEnds());
    EXPECT_EQ(responder->jobLines().size(), 42);
    EXPECT_EQ(responder->jobLines().last(), QByteArray("M5"));
    EXPECT_TRUE(protocol.transferOk);
}

INSTANTIATE_TEST_SUITE_P(Builds, GrblStopGreeting, ::testing::ValuesIn(resetGreetingCases),
                         [](const ::testing::TestParamInfo<ResetGreetingCase> &info) {
                             return std::string(info.param.name);
                         });

// A command above 1023 bytes goes out in pieces of at most 256 bytes, each moving the progress;
// one of 1023 bytes or fewer in one write. The rows either side of the bound catch it moved.
TEST_F(GrblStream, LongCommandsGoOutInPieces)
{
    const struct
    {
        int bytes;
        QList<int> writes; // the sizes of the writes, in order
    } rows[] = {
        {1023, {1023}},
        {1024, {256, 256, 256, 256}},
        {1025, {256, 256, 256, 256, 1}},
        {2000, {256, 256, 256, 256, 256, 256, 256, 208}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.bytes);
        // Short lines, the last one cut to the size.
        QByteArray command;
        while (command.size() < row.bytes)
            command += "G1 X" + QByteArray::number(command.size()) + "Y1.0000000000000000000000000000000000\n";
        command.truncate(row.bytes);
        command[row.bytes - 1] = '\n';
        responder->resetJob();
        serial.progress = &protocol.streamThread->progress;
        EXPECT_TRUE(protocol.SendCommand(command, false));
        ASSERT_TRUE(waitUntil([&] { return responder->jobLines().size() >= command.count('\n'); }));
        ASSERT_TRUE(streamEnds());
        serial.progress = nullptr;
        QByteArray received;
        for (const QByteArray &l : responder->jobLines())
            received += l + '\n';
        EXPECT_EQ(received, command);
        // Each piece after the first begins where the bytes before it put the progress
        // (k x 256 / bytes), the first after whatever the command before left.
        const QList<QPair<int, float>> pieces = serial.written();
        serial.clear();
        QList<int> sizes;
        for (const auto &p : pieces)
            sizes << p.first;
        EXPECT_EQ(sizes, row.writes);
        for (int k = 1; k < pieces.size(); ++k)
            EXPECT_FLOAT_EQ(pieces.at(k).second, float(k * 256) / float(row.bytes)) << "piece " << k;
        EXPECT_FLOAT_EQ(protocol.streamThread->progress, 1.0f);
    }
}

namespace {

// Stands in for the main window: counts the job-completed notifications (its sound).
class CompletionSounds : public QObject
{
public:
    CompletionSounds() { CurrentMainWindow = this; }
    ~CompletionSounds() override
    {
        if (CurrentMainWindow == this)
            CurrentMainWindow = nullptr;
    }
    bool event(QEvent *e) override
    {
        if (e->type() == QEvent::Type(LE_JobCompleted)) {
            ++count;
            return true;
        }
        return QObject::event(e);
    }
    int count = 0;
};

enum class EndBy { Nothing, UserStop, ErrorLine, Alarm, PortLoss };

struct StreamEndCase
{
    const char *name;
    bool lineByLine;
    EndBy by;
    int kind;         // of the end text
    const char *text; // the end text, or the completion text's start
};

// Every way a stream ends, in both senders: only a completed one says "Stream completed" and
// plays the completion sound.
const StreamEndCase streamEndCases[] = {
    {"BufferedCompleted", false, EndBy::Nothing, ProtocolMsgCallback::MsgStatus, "Stream completed in 0:0"},
    {"BufferedStopped", false, EndBy::UserStop, ProtocolMsgCallback::MsgStatus, "Job stopped"},
    {"BufferedErrorLine", false, EndBy::ErrorLine, ProtocolMsgCallback::MsgError, "Job halted"},
    {"BufferedAlarm", false, EndBy::Alarm, ProtocolMsgCallback::MsgError, "Job halted"},
    {"BufferedPortLost", false, EndBy::PortLoss, ProtocolMsgCallback::MsgError, "Connection lost"},
    {"LineByLineCompleted", true, EndBy::Nothing, ProtocolMsgCallback::MsgNormal, "Stream completed in 0:0"},
    {"LineByLineStopped", true, EndBy::UserStop, ProtocolMsgCallback::MsgStatus, "Job stopped"},
    {"LineByLineErrorLine", true, EndBy::ErrorLine, ProtocolMsgCallback::MsgError, "Job halted"},
    {"LineByLineAlarm", true, EndBy::Alarm, ProtocolMsgCallback::MsgError, "Job halted"},
    {"LineByLinePortLost", true, EndBy::PortLoss, ProtocolMsgCallback::MsgError, "Connection lost"},
};

class GrblStreamEnd : public StreamFixture<TestGrbl>, public ::testing::WithParamInterface<StreamEndCase>
{
};

} // namespace

TEST_P(GrblStreamEnd, TellsHowTheJobEnded)
{
    const StreamEndCase &c = GetParam();
    CompletionSounds sounds;
    if (c.lineByLine) {
        profile.SetInt("TransferMode", 1);
        protocol.LoadDeviceSettings();
    }
    const bool interrupted = c.by == EndBy::UserStop || c.by == EndBy::PortLoss;
    const int lines = c.by == EndBy::Nothing ? 300 : 3000;
    if (interrupted)
        responder->lineMicros = 500;
    if (c.by == EndBy::ErrorLine || c.by == EndBy::Alarm) {
        responder->errorAtLine = 40;
        responder->errorReply = c.by == EndBy::Alarm ? "ALARM:1" : "error:20";
    }
    ASSERT_EQ(protocol.SendJob(numberedJob(lines), 0, false), 0);
    if (interrupted) {
        ASSERT_TRUE(waitUntil([&] { return responder->jobLines().size() > 100; }));
        if (c.by == EndBy::UserStop) {
            EXPECT_TRUE(protocol.Stop());
        } else {
            responder->stop();
            pty.closeMaster();
        }
    }
    ASSERT_TRUE(streamEnds());
    const bool completed = c.by == EndBy::Nothing;
    // A stop counts as busy until its laser-off is answered: that answer is the last verdict, and
    // the job's own end is told by its message below.
    const bool stopped = c.by == EndBy::UserStop;
    EXPECT_EQ(bool(protocol.transferOk), completed || stopped);
    // The laser-off is written before the machine reads idle; a late job-line answer may be
    // taken as its answer, so the controller may still be taking it in.
    if (stopped)
        EXPECT_TRUE(waitUntil([&] { return responder->jobLines().endsWith("M5"); }));
    if (completed)
        EXPECT_EQ(responder->jobLines().size(), lines);
    EXPECT_TRUE(messages.hasPrefix(c.kind, QString::fromLatin1(c.text))) << messages.all().join('|').toStdString();
    // No other end text beside the right one.
    const QStringList ends = {QStringLiteral("Stream completed in "), QStringLiteral("Job stopped"),
                              QStringLiteral("Job halted"), QStringLiteral("Connection lost")};
    for (const QString &end : ends) {
        if (!QString::fromLatin1(c.text).startsWith(end))
            EXPECT_EQ(messages.count(end), 0) << end.toStdString();
    }
    QCoreApplication::sendPostedEvents(&sounds);
    EXPECT_EQ(sounds.count, completed ? 1 : 0);
}

// A frame or other command stream completes too, but plays no job sound.
TEST_F(GrblStream, ACommandStreamCompletesWithoutTheJobSound)
{
    CompletionSounds sounds;
    ASSERT_EQ(protocol.SendJob("G0 X1\nG0 X2\nG0 X0\n", 0, true), 0);
    ASSERT_TRUE(streamEnds());
    EXPECT_TRUE(protocol.transferOk);
    EXPECT_TRUE(messages.hasPrefix(ProtocolMsgCallback::MsgStatus, "Stream completed in 0:0"));
    QCoreApplication::sendPostedEvents(&sounds);
    EXPECT_EQ(sounds.count, 0);
}

INSTANTIATE_TEST_SUITE_P(Ends, GrblStreamEnd, ::testing::ValuesIn(streamEndCases),
                         [](const ::testing::TestParamInfo<StreamEndCase> &info) {
                             return std::string(info.param.name);
                         });

TEST(GCodeStreamText, EndOfAStream)
{
    using T = Protocol_GCode_Thread;
    struct Row
    {
        bool acknowledged, stopped, halted, lost;
        T::StreamEnd end;
    } rows[] = {
        {true, false, false, false, T::StreamEnd_Completed},
        // Every line written but not every answer back: no success.
        {false, false, false, false, T::StreamEnd_Halted},
        {false, true, false, false, T::StreamEnd_Stopped},
        // The error that came before the stop tells more.
        {false, true, true, false, T::StreamEnd_Halted},
        {false, false, true, true, T::StreamEnd_Halted},
        {false, true, false, true, T::StreamEnd_Lost},
        {true, true, false, false, T::StreamEnd_Stopped},
    };
    for (const Row &r : rows)
        EXPECT_EQ(T::ClassifyStreamEnd(r.acknowledged, r.stopped, r.halted, r.lost), r.end)
            << r.acknowledged << r.stopped << r.halted << r.lost;
}

TEST(GCodeStreamText, CompletionTimes)
{
    EXPECT_EQ(Protocol_GCode_Thread::CompletionText(0.0f, false), "Stream completed in 0:00");
    EXPECT_EQ(Protocol_GCode_Thread::CompletionText(75.4f, false), "Stream completed in 1:15");
    EXPECT_EQ(Protocol_GCode_Thread::CompletionText(3723.0f, false), "Stream completed in 1:02:03");
    EXPECT_EQ(Protocol_GCode_Thread::CompletionText(3723.0f, true), "Stream completed in 62:03");
}

TEST_F(GrblStream, HomingOnConnectWhenTheProfileAsks)
{
    protocol.StopThread();
    responder->resetJob();
    profile.HomeOnStartup = true;
    ASSERT_TRUE(protocol.Start());
    ASSERT_TRUE(waitUntil([&] { return responder->jobLines().contains("$H"); }));
    EXPECT_TRUE(messages.has(ProtocolMsgCallback::MsgNormal, "Homing"));
    EXPECT_TRUE(waitUntil([&] { return !protocol.IsBusy(); }));
}

TEST(GCodePortSetUp, IdentifiedBoardsGetTheirPortSpecification)
{
    Connection_Serial_Async named;
    named.SetPortName(QStringLiteral("/dev/ttyNamed"));
    Protocol_Gerbil_STM gerbil;
    gerbil.SetConnection(&named);
    EXPECT_EQ(named.PortName, QStringLiteral("/dev/ttyNamed"));
    EXPECT_EQ(named.BaudRate, 230400);
    named.Close();

    Connection_Serial_Async unnamed;
    Protocol_Gerbil_STM gerbil2;
    gerbil2.SetConnection(&unnamed);
    EXPECT_EQ(unnamed.AllowedIds, QVector<quint32>{(0x0483u << 16) | 0x5740u});
    unnamed.Close();

    Connection_Serial_Async smoothiePort;
    smoothiePort.SetPortName(QStringLiteral("/dev/ttyNamed"));
    Protocol_Smoothie smoothie;
    smoothie.SetConnection(&smoothiePort);
    EXPECT_EQ(smoothiePort.AllowedIds, QVector<quint32>{(0x1D50u << 16) | 0x6015u});
    EXPECT_TRUE(smoothiePort.UseHardwareFlow);
    smoothiePort.Close();
}

TEST(GCodePortSetUp, GenericBaseFlavourStartsNoThread)
{
    DeviceProfile profile;
    profile.SetString("GCodeFlavor", QStringLiteral("no such flavour"));
    Protocol_GCode_Generic generic;
    generic.SetDeviceProfile(&profile);
    Connection_Serial_Async port;
    port.SetPortName(QStringLiteral("/dev/pts/98765"));
    generic.SetConnection(&port);
    EXPECT_FALSE(generic.Start());
    EXPECT_EQ(generic.streamThread, nullptr);
    port.Close();
}

// The answer the controller gave just before it took the reset, and its greeting, are read
// before the link is free: a job sent at once must not take that answer for one of its own
// lines. The in-test controller reads the reset only after the 2 s line, so the wait for its
// greeting is made longer than that.
TEST_F(GrblStream, StopDuringACommandResetsAndDoesNotAbortTheNextJob)
{
    protocol.streamThread->resetGreetingBoundMs = 10000;
    // Long enough that a loaded machine still sees the command running.
    responder->lineMicros = 2000000;
    EXPECT_TRUE(protocol.SendCommand("G4 P0.5\n", false));
    ASSERT_TRUE(waitUntil([&] { return protocol.IsBusy(); }));
    EXPECT_TRUE(protocol.Stop());
    ASSERT_TRUE(waitUntil([&] { return responder->realtimeBytes().contains('\x18'); }));
    EXPECT_FALSE(protocol.streamThread->abortRequested);
    ASSERT_TRUE(waitUntil([&] { return !protocol.IsBusy(); }));
    responder->lineMicros = 30;
    ASSERT_EQ(protocol.SendJob("G0 X1\nG0 X2\n", 0, false), 0);
    ASSERT_TRUE(streamEnds());
    EXPECT_TRUE(protocol.transferOk);
    EXPECT_TRUE(responder->jobLines().endsWith("G0 X2"));
}

namespace {
} // namespace

using MarlinStream = StreamFixture<TestMarlin>;

TEST_F(MarlinStream, MarlinStreamsWithoutProbeOrHoming)
{
    EXPECT_EQ(protocol.streamThread->targetBufferSize, 127);
    const QByteArray job = numberedJob(800);
    ASSERT_EQ(protocol.SendJob(job, 0, false), 0);
    ASSERT_TRUE(streamEnds());
    EXPECT_TRUE(protocol.transferOk);
    EXPECT_EQ(responder->jobLines(), jobLinesOf(job));
    EXPECT_EQ(responder->overflows, 0);
    // Marlin has no abort text: Stop while idle sends nothing.
    EXPECT_TRUE(protocol.Stop());
    QThread::msleep(100);
    EXPECT_TRUE(responder->realtimeBytes().isEmpty());
}

TEST_F(GrblStream, EchoShowsWhatIsWrittenButNotRealtimeBytes)
{
    protocol.echoToConsole = true;
    ASSERT_EQ(protocol.SendJob("G0 X1\nG0 X2\n", 0, false), 0);
    ASSERT_TRUE(streamEnds());
    EXPECT_TRUE(messages.has(ProtocolMsgCallback::MsgNormal, "G0 X1\n"));
    EXPECT_TRUE(messages.has(ProtocolMsgCallback::MsgNormal, "G0 X2\n"));
    protocol.echoToConsole = false;
    ASSERT_EQ(protocol.SendJob("G0 X3\n", 0, false), 0);
    ASSERT_TRUE(streamEnds());
    EXPECT_FALSE(messages.has(ProtocolMsgCallback::MsgNormal, "G0 X3\n"));
}

TEST_F(GrblStream, LineByLinePauseAndResume)
{
    profile.SetInt("TransferMode", 1);
    protocol.LoadDeviceSettings();
    responder->lineMicros = 1000;
    const QByteArray job = numberedJob(600);
    ASSERT_EQ(protocol.SendJob(job, 0, false), 0);
    ASSERT_TRUE(waitUntil([&] { return responder->jobLines().size() > 100; }));
    ASSERT_TRUE(protocol.Pause());
    ASSERT_TRUE(waitUntil([&] { return responder->realtimeBytes().contains('!'); }));
    QThread::msleep(50);
    const int held = responder->jobLines().size();
    QThread::msleep(200);
    EXPECT_LE(responder->jobLines().size(), held + 1);
    ASSERT_TRUE(protocol.Resume());
    ASSERT_TRUE(streamEnds(30000));
    EXPECT_TRUE(protocol.transferOk);
    EXPECT_EQ(responder->jobLines(), jobLinesOf(job));
    EXPECT_TRUE(messages.hasPrefix(ProtocolMsgCallback::MsgNormal, "Stream completed in 0:0"));
}

namespace {
class TestSmoothie : public Protocol_Smoothie
{
public:
    using Protocol_Smoothie::StopThread;
};
} // namespace

TEST(SmoothieConsole, RawCommandsGetABlankLineAfterThem)
{
    PtyPair pty;
    ASSERT_TRUE(pty.valid());
    GrblResponder responder(pty.master);
    responder.start();
    DeviceProfile profile;
    profile.HomeOnStartup = false;
    TestSmoothie smoothie;
    smoothie.SetDeviceProfile(&profile);
    Connection_Serial_Async serial;
    serial.SetPortName(pty.path);
    // Attached by hand: the protocol's own set-up would look for its USB board instead.
    smoothie.connection = &serial;
    serial.OpenPort();
    ASSERT_TRUE(smoothie.Start());
    ASSERT_TRUE(waitUntil([&] {
        return smoothie.IsConnected() && !smoothie.IsBusy()
            && smoothie.streamThread->connectProbeStage == 2;
    }));
    responder.resetJob();
    EXPECT_TRUE(smoothie.SendRawCommand("$$\n", true));
    EXPECT_TRUE(waitUntil([&] { return responder.jobLines().size() >= 2; }));
    EXPECT_EQ(responder.jobLines(), (QList<QByteArray>{"$$", ""}));
    smoothie.StopThread();
    responder.stop();
    serial.Close();
}

namespace {

// A Smoothieware board on a pseudo-terminal, attached by hand: the protocol's own set-up looks
// for its USB board.
class SmoothieStream : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(pty.valid());
        responder = std::make_unique<GrblResponder>(pty.master, 248);
        responder->setSilentPrefix("fire ");
        responder->start();
        profile.HomeOnStartup = false;
        smoothie.SetDeviceProfile(&profile);
        serial.SetPortName(pty.path);
        smoothie.connection = &serial;
        serial.OpenPort();
        ASSERT_TRUE(smoothie.Start());
        ASSERT_TRUE(waitUntil([&] {
            return smoothie.IsConnected() && !smoothie.IsBusy()
                && smoothie.streamThread->connectProbeStage == 2
                && smoothie.streamThread->state == Protocol_GCode_Thread::Ready;
        }));
        responder->resetJob();
    }
    void TearDown() override
    {
        smoothie.StopThread();
        responder->stop();
        serial.Close();
    }
    bool streamEnds(int timeoutMs = 20000)
    {
        return waitUntil([&] { return smoothie.transferDone && !smoothie.IsBusy(); }, timeoutMs);
    }

    PtyPair pty;
    std::unique_ptr<GrblResponder> responder;
    DeviceProfile profile;
    TestSmoothie smoothie;
    Connection_Serial_Async serial;
};

} // namespace

TEST_F(SmoothieStream, FireLinesGoThroughWithoutAnAnswer)
{
    // Pulses between moves: the board never answers "fire", so counting them as lines in
    // flight would stall the stream for good.
    QByteArray job;
    for (int i = 0; i < 300; ++i) {
        job += "G1 X" + QByteArray::number(i) + " Y1 F600\n";
        if (i % 10 == 0)
            job += "fire 30\nG4 P0.25\nfire 0\n";
    }
    ASSERT_EQ(smoothie.SendJob(job, 0, false), 0);
    ASSERT_TRUE(streamEnds());
    EXPECT_TRUE(smoothie.transferOk);
    EXPECT_EQ(responder->jobLines(), jobLinesOf(job));
    // The counted lines keep within the board's 248 bytes; only unanswered fire lines come on
    // top: the 248 bytes reach into two groups, each "fire 30" and "fire 0" (15 bytes).
    EXPECT_EQ(smoothie.streamThread->targetBufferSize, 248);
    EXPECT_LE(responder->maxBuffered, 248 + 2 * 15);
}

TEST_F(SmoothieStream, PositionFromTheOlderStatusReport)
{
    responder->setStatusReport("<Idle,MPos:12.500,-3.250,4.000,WPos:2.500,6.750,1.000>");
    float x = 0, y = 0, z = 0, u = 0;
    ASSERT_TRUE(smoothie.GetPosition(x, y, z, u));
    // The first position word of the report counts.
    EXPECT_FLOAT_EQ(x, 12.5f);
    EXPECT_FLOAT_EQ(y, -3.25f);
    EXPECT_FLOAT_EQ(z, 4.0f);
    responder->setStatusReport("<Run|WPos:1.000,2.000,3.000|F:600>");
    ASSERT_TRUE(smoothie.GetPosition(x, y, z, u));
    EXPECT_FLOAT_EQ(x, 1.0f);
    EXPECT_FLOAT_EQ(y, 2.0f);
    // A garbled report leaves the position as it was.
    responder->setStatusReport("<Idle,MPos:abc,>");
    smoothie.GetPosition(x, y, z, u);
    EXPECT_FLOAT_EQ(x, 1.0f);
    EXPECT_FLOAT_EQ(y, 2.0f);
}

// The position query is two lines, "G21" and "?", each answered with an "ok"; a slow report
// holds both back. The second "ok", still on its way when the next command goes out, must not
// answer that one: the next position read is the new report, at the first try.
TEST_F(SmoothieStream, TheSecondAnswerOfAQueryIsNotTheNextAnswer)
{
    responder->setStatusReport("<Idle|WPos:5.000,6.000,0.000|F:0>");
    responder->statusDelayMs = 450;
    float x = 0, y = 0, z = 0, u = 0;
    ASSERT_TRUE(smoothie.GetPosition(x, y, z, u));
    EXPECT_FLOAT_EQ(x, 5.0f);
    responder->statusDelayMs = 0;
    responder->setStatusReport("<Idle|WPos:7.000,8.000,0.000|F:0>");
    ASSERT_TRUE(smoothie.GetPosition(x, y, z, u));
    EXPECT_FLOAT_EQ(x, 7.0f);
    EXPECT_FLOAT_EQ(y, 8.0f);
    // The next command is answered by its own "ok", after its own report.
    responder->setStatusReport("<Idle|WPos:9.000,1.000,0.000|F:0>");
    ASSERT_TRUE(smoothie.GetPosition(x, y, z, u));
    EXPECT_FLOAT_EQ(x, 9.0f);
}

// A board that answers the query in its turn: the "ok" of "G21" comes before the report, which
// comes with the "ok" of "?". The position read is the one of that report, not the one before.
TEST_F(SmoothieStream, ThePositionIsReadAtTheAnswerOfTheQueryLine)
{
    responder->queryInLine = true;
    const QByteArray reports[] = {"<Idle|WPos:5.000,6.000,0.000|F:0>", "<Idle|WPos:7.000,8.000,0.000|F:0>"};
    const float expected[][2] = {{5.0f, 6.0f}, {7.0f, 8.0f}};
    for (int i = 0; i < 2; ++i) {
        responder->setLateAnswer("?", reports[i] + "\r\n", 300);
        float x = 0, y = 0, z = 0, u = 0;
        ASSERT_TRUE(smoothie.GetPosition(x, y, z, u)) << i;
        EXPECT_EQ(responder->lateAnswers, i + 1);
        EXPECT_FLOAT_EQ(x, expected[i][0]) << i;
        EXPECT_FLOAT_EQ(y, expected[i][1]) << i;
    }
    EXPECT_EQ(responder->jobLines(), (QList<QByteArray>{"G21", "?", "G21", "?"}));
}

TEST(GCodeConnecting, APortThatWillNotOpenIsReportedOnce)
{
    RecordedMessages messages;
    DeviceProfile profile;
    TestGrbl grbl;
    grbl.msgCallback = &messages;
    grbl.SetDeviceProfile(&profile);
    // A port that is there but cannot be opened, as when another program holds it, for root
    // too: the terminal side of a pseudo-terminal that was never unlocked refuses every open.
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    const char *name = ::ptsname(master);
    ASSERT_NE(name, nullptr);
    const QString path = QString::fromLocal8Bit(name);
    ASSERT_EQ(::open(name, O_RDWR | O_NOCTTY), -1) << "the locked terminal opened";
    Connection_Serial_Async serial;
    serial.SetPortName(path);
    grbl.SetConnection(&serial);
    ASSERT_TRUE(grbl.Start());
    EXPECT_TRUE(waitUntil([&] { return messages.count("Port failed to open - already in use?") >= 2; }));
    QThread::msleep(300); // room for a repeat that must not come
    // Once in the console and once on the status line.
    EXPECT_EQ(messages.count("Port failed to open - already in use?"), 2);
    EXPECT_TRUE(messages.has(ProtocolMsgCallback::MsgStatus, "Port failed to open - already in use?"));
    EXPECT_TRUE(messages.has(ProtocolMsgCallback::MsgNormal, "Waiting for connection..."));
    EXPECT_FALSE(grbl.IsConnected());
    grbl.StopThread();
    serial.Close();
    ::close(master);
}

namespace {

// A GRBL device that homes at connect, on a board that answers the connect query "$I" or not.
struct SilentConnect
{
    explicit SilentConnect(int connectBoundMs, bool answers = false)
    {
        responder = std::make_unique<GrblResponder>(pty.master, 128);
        responder->answersBuildInfo = answers;
        responder->resetJob();
        responder->start();
        profile.HomeOnStartup = true;
        protocol.msgCallback = &messages;
        protocol.SetDeviceProfile(&profile);
        serial.SetPortName(pty.path);
        protocol.SetConnection(&serial);
        started = protocol.Start();
        if (protocol.streamThread)
            protocol.streamThread->connectAnswerBoundMs = connectBoundMs;
    }
    ~SilentConnect()
    {
        protocol.StopThread();
        responder->stop();
        serial.Close();
    }
    bool homeSent() const
    {
        for (const QByteArray &l : responder->jobLines())
            if (l.startsWith("$H"))
                return true;
        return false;
    }

    PtyPair pty;
    std::unique_ptr<GrblResponder> responder;
    DeviceProfile profile;
    TestGrbl protocol;
    Connection_Serial_Async serial;
    RecordedMessages messages;
    bool started = false;
};

} // namespace

// Stop while the connect query waits for its answer: the soft reset goes out and nothing after
// it. The homing queued behind the query used to follow the reset at once.
TEST(GrblConnect, StopDuringAnUnansweredConnectQuerySendsNothingAfterTheReset)
{
    SilentConnect link(60000);
    ASSERT_TRUE(link.pty.valid());
    ASSERT_TRUE(link.started);
    ASSERT_TRUE(waitUntil([&] { return link.responder->buildInfoQueries > 0 && link.protocol.IsBusy(); }));
    EXPECT_TRUE(link.protocol.Stop());
    ASSERT_TRUE(waitUntil([&] { return link.responder->realtimeBytes().contains('\x18'); }));
    ASSERT_TRUE(waitUntil([&] { return !link.protocol.IsBusy(); }, 30000));
    EXPECT_TRUE(waitUntil([&] { return link.protocol.streamThread->connectProbeStage == 2; }));
    // Long enough for a queued line to have gone out.
    QThread::msleep(500);
    EXPECT_FALSE(link.homeSent()) << link.responder->jobLines().join(' ').constData();
    EXPECT_TRUE(link.messages.has(ProtocolMsgCallback::MsgNormal,
                                  "Soft reset: the connect steps and homing after it were not sent"));
    // The link goes on.
    EXPECT_TRUE(link.protocol.SendCommand("G0 X1\n", true));
    EXPECT_TRUE(link.responder->jobLines().endsWith("G0 X1"));
}

// A connect query left unanswered is said within seconds, in the console and the status line,
// and the machine is not homed blindly; before, the panel stayed "Busy" for two minutes.
TEST(GrblConnect, AnUnansweredConnectQueryIsSaidAndSkipsHoming)
{
    SilentConnect link(500);
    ASSERT_TRUE(link.pty.valid());
    ASSERT_TRUE(link.started);
    ASSERT_TRUE(waitUntil([&] { return link.responder->buildInfoQueries > 0; }));
    ASSERT_TRUE(waitUntil([&] { return link.protocol.streamThread->connectProbeStage == 2 && !link.protocol.IsBusy(); },
                          10000));
    const QString text = QStringLiteral("The controller did not answer \"$I\" at connect within 0.5 s: check the "
                                        "device type and the baud rate. The connect steps and homing after it "
                                        "were left out.");
    EXPECT_TRUE(link.messages.has(ProtocolMsgCallback::MsgError, text));
    EXPECT_TRUE(link.messages.has(ProtocolMsgCallback::MsgStatus, text));
    QThread::msleep(300);
    EXPECT_FALSE(link.homeSent());
    EXPECT_TRUE(link.protocol.SendCommand("G0 X2\n", true));
}

// A controller that answers at once is homed after the query, as the device asks.
TEST(GrblConnect, AnAnsweredConnectQueryIsFollowedByHoming)
{
    SilentConnect link(60000, true);
    ASSERT_TRUE(link.pty.valid());
    ASSERT_TRUE(link.started);
    EXPECT_TRUE(waitUntil([&] { return link.homeSent(); }, 10000));
}

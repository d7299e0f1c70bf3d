// A new user's galvo road, in-process: an Mvk fiber device chosen at start-up, the built board
// library beside the program, and a simulated board behind the fake USB backend. Start marks a
// drawn square on the board and the window reports the job; the red-light preview traces a frame.
#include "ClickShown.h"
#include "DialogScript.h"
#include "DotPictureProject.h"
#include "FrameAdvanced.h"
#include "FrameOutlines.h"
#include "Heartbeat.h"
#include "LeftEdgeFraming.h"
#include "MainWindow.h"
#include "MvkBoardSandbox.h"
#include "MvkWindowRig.h"
#include "NextModal.h"
#include "PortSender.h"
#include "ProgramPointers.h"
#include "ProgramSandbox.h"
#include "QNumEntry.h"
#include "QXYControl.h"
#include "Protocol.h"
#include "DeviceProfile.h"
#include "Protocol_MvkFiber.h"
#include "QrxApi.h"
#include "SimGalvoBoard.h"
#include "Startup.h"
#include "UsbBackend.h"
#include "WaitFor.h"
#include "WindowTimerWatch.h"

#include <QAction>
#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QNetworkDatagram>
#include <QUdpSocket>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <tuple>
#include <optional>
#include <utility>
#include <vector>

namespace {

constexpr std::uint16_t MoveTo = 0x0241; // a jump
constexpr std::uint16_t LineTo = 0x0243; // a mark

// The same square marked in 100 passes: some 4100 moves of 12 bytes, three chunks of the board's
// 23040 bytes.
const QByteArray LongSquareProject = mvk_sandbox::squareProject(100);

using MvkRig = MvkWindowRig;

QString statusOf(MainWindow &window)
{
    auto *label = window.findChild<QLabel *>(QStringLiteral("messageLabel"));
    return label ? label->text() : QString();
}

// Until the window has opened the project and the device is connected.
void awaitConnected(MainWindow &window)
{
    ASSERT_TRUE(waitFor([&] { return window.windowTitle().startsWith(QLatin1String("Square")); }))
        << window.windowTitle().toStdString() << " / " << statusOf(window).toStdString();
    ASSERT_TRUE(waitFor([] { return CurrentProtocol && CurrentProtocol->IsConnected(); }));
}

// Start from its button, then until the job thread's report is in the status line.
void startAndAwaitCompletion(MainWindow &window)
{
    clickShown(window, "pbStart");
    ASSERT_TRUE(waitFor([&] { return statusOf(window).startsWith(QLatin1String("Job completed in 0:0")); }))
        << statusOf(window).toStdString();
}

// Start on a board without room that is busy for busyAfterDataUs after each chunk it takes,
// until the job thread has asked it for room again and again; the caller then gives it room.
void startOnABoardBusyAfterData(MvkRig &rig, MainWindow &window, int busyAfterDataUs)
{
    rig.board.configure([busyAfterDataUs](SimGalvoBoard::Knobs &k) {
        k.cacheKiB = 0;
        k.notReadyAfterDataUs = busyAfterDataUs;
    });
    rig.board.clearRecords();
    clickShown(window, "pbStart");
    const int reads = rig.stateReads();
    ASSERT_TRUE(waitFor([&] { return rig.stateReads() >= reads + 5; })) << "the job thread waits for room";
}

} // namespace

TEST(InProcessMvkJob, StartMarksTheSquareAndTheWindowReportsTheJob)
{
    MvkRig rig;
    int jumps = -1, marks = -1, listed = -1;
    QString status;
    bool idle = false;
    rig.run([&](MainWindow &window) {
        ASSERT_NO_FATAL_FAILURE(awaitConnected(window));
        rig.board.clearRecords();
        ASSERT_NO_FATAL_FAILURE(startAndAwaitCompletion(window));
        status = statusOf(window);
        idle = !CurrentProtocol->IsBusy();
        listed = int(rig.board.listCommands().size());
        jumps = rig.count(MoveTo);
        marks = rig.count(LineTo);
    });
    EXPECT_TRUE(idle);
    EXPECT_GT(listed, 0);
    // The jumps: to the centre at the list start, to the square's corner, to the rest position
    // at its end, and home once the list has run.
    EXPECT_EQ(jumps, 4);
    // One mark a side, each 20 mm side cut by the library into ten marks of its longest, 2 mm.
    EXPECT_EQ(marks, 40);
    EXPECT_TRUE(status.startsWith(QLatin1String("Job completed in 0:0"))) << status.toStdString();
}

// A board that marks slower than the list arrives: its cache is full once it has taken the job's
// first chunk, and the job waits for room. Stop ends it in seconds through the same report as a
// normal end, the board still full; once it has room again the next Start marks every pass.
TEST(InProcessMvkJob, StopOnASlowedBoardEndsTheJobThroughTheSameReport)
{
    MvkRig rig(LongSquareProject);
    QString stoppedStatus;
    qint64 stopMs = -1;
    bool idleAfterStop = false;
    int marksBeforeStop = -1, marksAfterRestart = -1;
    rig.run([&](MainWindow &window) {
        ASSERT_NO_FATAL_FAILURE(awaitConnected(window));
        // Marking: the first chunk is on the board and the worker asks for room again and again.
        ASSERT_NO_FATAL_FAILURE(rig.startOnAFullBoard([&] { clickShown(window, "pbStart"); }));
        ASSERT_TRUE(CurrentProtocol->IsBusy());
        ASSERT_GE(CurrentProtocol->JobProgress(), 0.0f);
        ASSERT_FALSE(statusOf(window).startsWith(QLatin1String("Job completed")));
        marksBeforeStop = rig.count(LineTo);

        QElapsedTimer stopping;
        stopping.start();
        clickShown(window, "pbStop");
        ASSERT_TRUE(waitFor([&] { return statusOf(window).startsWith(QLatin1String("Job completed in 0:0")); }))
            << statusOf(window).toStdString();
        stopMs = stopping.elapsed();
        stoppedStatus = statusOf(window);
        idleAfterStop = !CurrentProtocol->IsBusy();

        rig.board.configure([](SimGalvoBoard::Knobs &k) { k.fullAfterCommands = -1; });
        rig.board.clearRecords();
        clickShown(window, "pbStart");
        ASSERT_TRUE(waitFor([&] {
            return rig.count(LineTo) == 4000 && !CurrentProtocol->IsBusy()
                && statusOf(window).startsWith(QLatin1String("Job completed in 0:0"));
        })) << rig.count(LineTo) << " / " << statusOf(window).toStdString();
        marksAfterRestart = rig.count(LineTo);
    });
    // The first chunk: 23040 / 12 = 1920 commands, fewer marks than the 4000 of the job.
    EXPECT_GT(marksBeforeStop, 0);
    EXPECT_LT(marksBeforeStop, 1920);
    EXPECT_TRUE(stoppedStatus.startsWith(QLatin1String("Job completed in 0:0"))) << stoppedStatus.toStdString();
    EXPECT_TRUE(idleAfterStop);
    EXPECT_GE(stopMs, 0);
    EXPECT_LT(stopMs, 20000) << "each of the executor's waits for room lasts a minute";
    // 100 passes of four sides, each side ten marks of 2 mm.
    EXPECT_EQ(marksAfterRestart, 4000);
}

namespace {

// The board's pause (true) or resume (false) of its list: 0x0125 with 0x55 or 0 on board protocol
// 0, 0xAA2C with 0x0500 or 0 on board protocol 1.
bool isPause(const SimGalvoBoard::Command &c, int protocol, bool pause)
{
    if (c.fromList || c.bytes.size() < 4)
        return false;
    if (protocol == 0)
        return c.code == 0x0125 && c.bytes[2] == (pause ? 0x55 : 0);
    return c.code == 0xAA2C && (c.bytes[2] << 8 | c.bytes[3]) == (pause ? 0x0500 : 0);
}

// The board's reset: 0x0105, or 0xAA10 on board protocol 1.
bool isReset(const SimGalvoBoard::Command &c, int protocol)
{
    return !c.fromList && c.code == (protocol == 0 ? 0x0105 : 0xAA10);
}

// Pause from its button, then until the board has paused its list.
void pauseOnTheBoard(MainWindow &window, SimGalvoBoard &board, int protocol)
{
    clickShown(window, "pbPause");
    ASSERT_TRUE(waitFor([&] {
        const auto taken = board.commands();
        return std::any_of(taken.begin(), taken.end(), [&](const auto &c) { return isPause(c, protocol, true); });
    }));
}

// What the board took from the restart of its paused list to the reset after it.
struct RestartToReset
{
    bool found = false;
    double gapMs = -1;
    int listCommands = -1;
};

RestartToReset restartToReset(SimGalvoBoard &board, int protocol)
{
    const std::vector<SimGalvoBoard::Command> taken = board.taken();
    RestartToReset span;
    const auto paused = std::find_if(taken.begin(), taken.end(), [&](const auto &c) { return isPause(c, protocol, true); });
    const auto reset = std::find_if(paused, taken.end(), [&](const auto &c) { return isReset(c, protocol); });
    if (reset == taken.end())
        return span;
    // The last restart before the reset.
    auto restart = reset;
    while (restart != paused && !isPause(*restart, protocol, false))
        --restart;
    if (restart == paused)
        return span;
    span.found = true;
    span.gapMs = std::chrono::duration<double, std::milli>(reset->at - restart->at).count();
    span.listCommands = int(std::count_if(restart, reset, [](const auto &c) { return c.fromList; }));
    return span;
}

} // namespace

// Stop on a paused job, for both board protocols: the list is restarted, then the board reset at
// once, and the board takes nothing of the job between the two (a resumed board marks until its
// reset). The paused board is full; resumed, it has room for the job's next chunk. The fault:
// the library's worker, waiting for room, held the board, the job thread's status read waited on
// it under the protocol's lock, and the stop's reset waited behind that read; or the worker went
// on through the rest of a long polyline before it let go. The reset came 20 to 110 ms after the
// restart, the next chunk of the job sent in between. On a loaded machine the window's thread
// may be held between the two library calls: the rows that hold it 30 ms after the restart catch
// a worker that does not wait for the stop (without the hold the next chunk went out at once).
class PausedMvkStop : public ::testing::TestWithParam<std::tuple<int, bool>>
{
};

namespace {

// The window's thread held 30 ms once the list's restart has returned, as a loaded machine's
// scheduler may hold it, for as long as it lives: the protocol's table entry restarts, then
// sleeps. It stands for the machine, not for anything the window or the job sets: the call the
// protocol makes, its order and its lock are left as they are.
class HeldAfterTheRestart
{
public:
    static constexpr int HeldMs = 30;
    HeldAfterTheRestart() : m_real(qrxApi().restart_list)
    {
        s_real = m_real;
        qrxApi().restart_list = &restartThenHold;
    }
    ~HeldAfterTheRestart() { qrxApi().restart_list = m_real; }
    HeldAfterTheRestart(const HeldAfterTheRestart &) = delete;
    HeldAfterTheRestart &operator=(const HeldAfterTheRestart &) = delete;

private:
    using Entry = decltype(QrxApi::restart_list);
    static int restartThenHold()
    {
        const int r = s_real();
        QThread::msleep(HeldMs);
        return r;
    }
    static inline Entry s_real = nullptr;
    Entry m_real;
};

} // namespace

TEST_P(PausedMvkStop, ResetsTheBoardRightAfterItsRestart)
{
    const int protocol = std::get<0>(GetParam());
    const bool held = std::get<1>(GetParam());
    MvkRig rig(LongSquareProject);
    rig.board.configure([&](SimGalvoBoard::Knobs &k) {
        k.protocol = protocol;
        k.fullWhilePaused = true;
    });
    RestartToReset span;
    QString status;
    rig.run([&](MainWindow &window) {
        ASSERT_NO_FATAL_FAILURE(awaitConnected(window));
        ASSERT_NO_FATAL_FAILURE(rig.startOnAFullBoard([&] { clickShown(window, "pbStart"); }));
        ASSERT_NO_FATAL_FAILURE(pauseOnTheBoard(window, rig.board, protocol));
        // Full now only because it is paused; the worker still asks for room.
        rig.board.configure([](SimGalvoBoard::Knobs &k) { k.fullAfterCommands = -1; });
        const int reads = rig.stateReads();
        ASSERT_TRUE(waitFor([&] { return rig.stateReads() >= reads + 5; }));
        {
            std::optional<HeldAfterTheRestart> loaded;
            if (held)
                loaded.emplace();
            clickShown(window, "pbStop");
        }
        ASSERT_TRUE(waitFor([&] { return statusOf(window).startsWith(QLatin1String("Job completed in 0:0")); }))
            << statusOf(window).toStdString();
        status = statusOf(window);
        span = restartToReset(rig.board, protocol);
    });
    ASSERT_TRUE(span.found) << "a restart, then a reset";
    EXPECT_EQ(span.listCommands, 0) << "nothing of the job between the restart and the reset";
    EXPECT_GE(span.gapMs, 0.0);
    // About 1 ms here, and the thread's hold; the bound leaves room for a loaded machine's late
    // packets (the count above is the proof that nothing was marked).
    EXPECT_LT(span.gapMs, 50.0 + (held ? HeldAfterTheRestart::HeldMs : 0)) << "the fault: 65 to 115 ms";
    EXPECT_TRUE(status.startsWith(QLatin1String("Job completed in 0:0"))) << status.toStdString();
}

INSTANTIATE_TEST_SUITE_P(BoardProtocols, PausedMvkStop, ::testing::Combine(::testing::Values(0, 1), ::testing::Bool()),
                         [](const ::testing::TestParamInfo<std::tuple<int, bool>> &info) {
                             return "Protocol" + std::to_string(std::get<0>(info.param))
                                 + (std::get<1>(info.param) ? "OnALoadedMachine" : "");
                         });

namespace {

using Clock = std::chrono::steady_clock;

double msBetween(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double, std::milli>(to - from).count();
}

// When the board took the first command after `from` that `is` picks, and how many state reads
// it answered from `from` until then; not found: a negative time.
struct BoardEvent
{
    double afterMs = -1;
    int stateReads = -1;
};

template <class Pick>
BoardEvent boardEventAfter(SimGalvoBoard &board, Clock::time_point from, Pick is)
{
    BoardEvent e;
    int reads = 0;
    for (const SimGalvoBoard::Command &c : board.taken()) {
        if (c.at < from)
            continue;
        if (is(c)) {
            e.afterMs = msBetween(from, c.at);
            e.stateReads = reads;
            return e;
        }
        reads += !c.fromList && (c.code == 0x0101 || c.code == 0xAA05);
    }
    return e;
}

} // namespace

// Pause, and a Stop clicked 20 ms after it, on a running job, both board protocols, in every phase
// of the job: each reaches the board within a tenth of a second. The proof that nothing waited is
// what the board took meanwhile: the state reads it answered between the click's handling and the
// command stay below what it answers in a tenth of a second. The Stop's time runs from 20 ms after
// the Pause: it waits for the window to be free.
// - Room wait: on a full board (a long job's usual state) the library's worker waits for room and
//   reads the board every 10 ms, ten reads a tenth.
// - Finish wait: every chunk is on a board that marks them (1000 KiB holds the whole job, marked
//   at 20 kB/s, some 2.5 s) and reports its list running meanwhile; the worker waits for the
//   list's end and reads the board every 5 ms, twenty reads a tenth. The fault: that wait held the
//   card, each status read of the window and of the job thread waited up to 100 ms for it, and
//   the pause reached the board 530 to 560 ms after the click, the reset 1.6 to 1.8 s after the
//   Stop's, some 100 and 80 reads; after a restart the resume 740 ms after its click.
// - After a restart: the job was paused and resumed first, and the Resume is held to the same
//   bound. On the full board the resumed board has room for more of the job, which the worker
//   sends once the Resume's call has ended, then it waits for room again (while it sends, it
//   reads the board before each chunk, on protocol 1 every half millisecond).
// - With the start input: the device reads its start button on the board, so the window reads
//   the board's inputs every 50 ms while the job runs. Such a read waited for the card as long
//   as the worker held it, the whole finish wait.
// - Sending: a board with room for the whole job (it marks what it gets at once) that acks each
//   data packet late, as over a link slower than loopback: 2 ms on protocol 1 (500-byte chunks),
//   30 ms on protocol 0 (chunks 46 times as large), so that the 3000 passes' 1.5 to 2.2 MB of list
//   take seconds to send. The worker holds the card nearly all the time, with no wait on the
//   board, and reads the board before each chunk. The fault: each status and input read of the
//   window and of the job thread waited up to 100 ms for the card, the pause reached the board
//   0.67 to 1 s after the click, the reset 0.46 to 0.82 s after the Stop's, and thousands of list
//   commands went out after the Stop's click. After the board took the pause, at most the chunk
//   on its way when it came reaches it, and nothing after the reset; the window's 100 ms timer is
//   never more than 0.25 s late through the whole sending.
// The road's own status reads answer from the worker's last read and reach the board not at all.
// The time bounds leave a loaded machine a hundred times what is seen here (under 1 ms to the
// pause, 2 to 4 ms to the reset) and stay below the fault: on such a machine the reads slow down
// with the rest, so the count is the bound that holds.
namespace {

enum class JobPhase { RoomWait, FinishWait, Sending };

// The list commands of one chunk of the board's protocol: 23040 bytes of 12, 500 of 18.
int chunkCommands(int protocol)
{
    return protocol == 0 ? 23040 / 12 : 500 / 18;
}

// The list commands the board took after the first command from `from` on that `is` picks;
// -1: none such.
template <class Pick>
int listCommandsAfter(SimGalvoBoard &board, Clock::time_point from, Pick is)
{
    int n = -1;
    for (const SimGalvoBoard::Command &c : board.taken()) {
        if (c.at < from)
            continue;
        if (n < 0 && is(c))
            n = 0;
        else if (n >= 0 && c.fromList)
            ++n;
    }
    return n;
}

int listCommandsFrom(SimGalvoBoard &board, Clock::time_point from)
{
    int n = 0;
    for (const SimGalvoBoard::Command &c : board.taken())
        n += c.fromList && c.at >= from;
    return n;
}

struct PauseAndStopCase
{
    int protocol;
    JobPhase phase;
    bool afterARestart;
    bool startInput;
    // The reads the board answers in a tenth of a second meanwhile.
    int readsATenth;
};

std::string nameOf(const PauseAndStopCase &row)
{
    return "Protocol" + std::to_string(row.protocol)
        + (row.phase == JobPhase::RoomWait     ? "InTheRoomWait"
               : row.phase == JobPhase::Sending ? "WhileTheChunksGoOut"
                                                : "InTheFinishWait")
        + (row.afterARestart ? "AfterARestart" : "") + (row.startInput ? "WithTheStartInput" : "");
}

void PrintTo(const PauseAndStopCase &row, std::ostream *out)
{
    *out << nameOf(row);
}

} // namespace

class PauseAndStop : public ::testing::TestWithParam<PauseAndStopCase>
{
};

TEST_P(PauseAndStop, ReachTheBoardAtOnce)
{
    const PauseAndStopCase row = GetParam();
    const int protocol = row.protocol;
    MvkRig rig(row.phase == JobPhase::Sending ? mvk_sandbox::squareProject(3000) : LongSquareProject);
    if (row.startInput)
        ASSERT_TRUE(rig.box.writeFile(QStringLiteral("prefs/prefs.ini"), R"({"AutoCheckForUpdates": false,
            "DefaultDevice": 0, "DeviceList": [{"Name": "MvkFiber", "Type": "None", "DisplayName": "Shop galvo",
            "Width": 110, "Height": 110, "HomeOnStartup": false, "Settings": {"RequireFrameBeforeStart": false,
            "StartMarkPortBit": 2}}]})"));
    rig.board.configure([&](SimGalvoBoard::Knobs &k) { k.protocol = protocol; });
    BoardEvent resume, pause, reset;
    int resetReads = -1;
    // While the chunks go out: the list commands after the board took the pause, after the reset,
    // from the Pause's click and from the Stop's handling on; the window timer's worst lateness.
    int afterPause = -1, afterReset = -1, marksAfterReset = -1, fromPauseClick = -1, fromStopHandled = -1;
    qint64 worstLate = -1;
    std::optional<WindowTimerWatch> watch;
    QString status;
    rig.run([&](MainWindow &window) {
        ASSERT_NO_FATAL_FAILURE(awaitConnected(window));
        if (row.phase == JobPhase::RoomWait) {
            ASSERT_NO_FATAL_FAILURE(rig.startOnAFullBoard([&] { clickShown(window, "pbStart"); }));
        } else if (row.phase == JobPhase::Sending) {
            rig.board.clearRecords();
            rig.board.configure([&](SimGalvoBoard::Knobs &k) { k.dataAckDelayUs = protocol == 0 ? 30000 : 2000; });
            watch.emplace();
            clickShown(window, "pbStart");
            // Ten chunks on the board of the job's 64 (protocol 0) or 4400 (protocol 1).
            ASSERT_TRUE(waitFor([&] { return int(rig.board.listCommands().size()) >= 10 * chunkCommands(protocol); }));
            ASSERT_TRUE(CurrentProtocol->IsBusy());
        } else {
            rig.board.clearRecords();
            rig.board.configure([](SimGalvoBoard::Knobs &k) { k.marksBytesPerSecond = 20000; });
            clickShown(window, "pbStart");
            // Every chunk on the board, which marks it, and the worker waiting for the list's end.
            ASSERT_TRUE(waitFor([&] { return rig.count(LineTo) + rig.count(0x0245) >= 4000; }));
            const int reads = rig.stateReads();
            ASSERT_TRUE(waitFor([&] { return rig.stateReads() >= reads + 5; }));
            ASSERT_TRUE(CurrentProtocol->IsBusy()) << "the window was held until the job's end: " << statusOf(window).toStdString();
        }
        if (row.afterARestart) {
            ASSERT_NO_FATAL_FAILURE(pauseOnTheBoard(window, rig.board, protocol));
            // Full now only because it is paused: resumed, it takes more of the job until it
            // holds 3000 commands (protocol 0: one chunk; protocol 1: many small ones).
            constexpr int FullAgainAt = 3000;
            if (row.phase == JobPhase::RoomWait)
                rig.board.configure([](SimGalvoBoard::Knobs &k) {
                    k.fullWhilePaused = true;
                    k.fullAfterCommands = FullAgainAt;
                });
            const Clock::time_point resumeClick = Clock::now();
            clickShown(window, "pbPause");
            ASSERT_TRUE(waitFor([&] {
                const auto taken = rig.board.commands();
                return std::any_of(taken.begin(), taken.end(), [&](const auto &c) { return isPause(c, protocol, false); });
            }));
            resume = boardEventAfter(rig.board, resumeClick, [&](const auto &c) { return isPause(c, protocol, false); });
            if (row.phase == JobPhase::RoomWait)
                ASSERT_TRUE(waitFor([&] { return rig.board.executedCount() >= FullAgainAt; }))
                    << "the resumed board took more of the job";
            const int reads = rig.stateReads();
            ASSERT_TRUE(waitFor([&] { return rig.stateReads() >= reads + 5; })) << "the worker waits again";
        }
        const Clock::time_point pauseClick = Clock::now();
        // The user's Stop, 20 ms after the Pause: handled as soon as the window is free.
        const Clock::time_point stopClick = pauseClick + std::chrono::milliseconds(20);
        // Its reads are counted from its handling: the window's own poll may read the board before.
        Clock::time_point stopHandled = Clock::time_point::max();
        QTimer::singleShot(20, &window, [&] {
            stopHandled = Clock::now();
            clickShown(window, "pbStop");
        });
        clickShown(window, "pbPause");
        ASSERT_TRUE(waitFor([&] { return statusOf(window).startsWith(QLatin1String("Job completed in 0:0")); }))
            << statusOf(window).toStdString();
        status = statusOf(window);
        pause = boardEventAfter(rig.board, pauseClick, [&](const auto &c) { return isPause(c, protocol, true); });
        reset = boardEventAfter(rig.board, stopClick, [&](const auto &c) { return isReset(c, protocol); });
        resetReads = boardEventAfter(rig.board, stopHandled, [&](const auto &c) { return isReset(c, protocol); }).stateReads;
        if (watch)
            worstLate = watch->worstLateMs();
        afterPause = listCommandsAfter(rig.board, pauseClick, [&](const auto &c) { return isPause(c, protocol, true); });
        afterReset = listCommandsAfter(rig.board, stopClick, [&](const auto &c) { return isReset(c, protocol); });
        marksAfterReset = 0;
        bool wasReset = false;
        for (const SimGalvoBoard::Command &c : rig.board.taken()) {
            wasReset = wasReset || (c.at >= stopClick && isReset(c, protocol));
            marksAfterReset += wasReset && c.fromList && (c.code == LineTo || c.code == 0x0245);
        }
        fromPauseClick = listCommandsFrom(rig.board, pauseClick);
        fromStopHandled = listCommandsFrom(rig.board, stopHandled);
    });
    if (row.afterARestart) {
        ASSERT_GE(resume.afterMs, 0.0) << "the resume reached the board";
        EXPECT_LT(resume.stateReads, row.readsATenth) << "the fault in the finish wait: some 140";
        EXPECT_LT(resume.afterMs, 300.0) << "the fault: 740 ms";
    }
    ASSERT_GE(pause.afterMs, 0.0) << "the pause reached the board";
    ASSERT_GE(reset.afterMs, 0.0) << "the reset reached the board";
    EXPECT_LT(pause.stateReads, row.readsATenth) << "the fault in the finish wait: some 100";
    EXPECT_LT(pause.afterMs, 300.0) << "the fault: 530 ms and more";
    ASSERT_GE(resetReads, 0) << "the reset came after the Stop's handling";
    EXPECT_LT(resetReads, row.readsATenth) << "the fault in the finish wait: some 80";
    EXPECT_LT(reset.afterMs, 300.0) << "the fault: 1.6 s and more";
    EXPECT_TRUE(status.startsWith(QLatin1String("Job completed in 0:0"))) << status.toStdString();
    if (row.phase == JobPhase::Sending) {
        const int chunk = chunkCommands(protocol);
        EXPECT_LE(afterPause, chunk) << "only the chunk on its way when the pause came";
        // The home jump and its delay that end every run, stopped or not: nothing of the job.
        EXPECT_LE(afterReset, 2) << "nothing of the job after the reset";
        EXPECT_EQ(marksAfterReset, 0);
        EXPECT_LE(fromStopHandled, chunk) << "the fault: 14337 to 33033 after the Stop's click";
        // What the board takes in a tenth of a second of sending: 4 chunks of protocol 0, 50 of 1.
        EXPECT_LE(fromPauseClick, (protocol == 0 ? 4 : 50) * chunk);
        EXPECT_GE(worstLate, 0);
        EXPECT_LT(worstLate, 250) << "the fault: 0.82 s";
    }
}

INSTANTIATE_TEST_SUITE_P(BoardProtocols, PauseAndStop,
                         ::testing::Values(PauseAndStopCase{0, JobPhase::RoomWait, false, false, 10},
                                           PauseAndStopCase{1, JobPhase::RoomWait, false, false, 10},
                                           PauseAndStopCase{0, JobPhase::FinishWait, false, false, 20},
                                           PauseAndStopCase{1, JobPhase::FinishWait, false, false, 20},
                                           PauseAndStopCase{0, JobPhase::RoomWait, true, false, 10},
                                           PauseAndStopCase{1, JobPhase::RoomWait, true, false, 10},
                                           PauseAndStopCase{0, JobPhase::FinishWait, true, false, 20},
                                           PauseAndStopCase{1, JobPhase::FinishWait, true, false, 20},
                                           PauseAndStopCase{0, JobPhase::FinishWait, false, true, 20},
                                           PauseAndStopCase{1, JobPhase::FinishWait, false, true, 20},
                                           // A state read before each chunk: 30 ms, 2 ms.
                                           PauseAndStopCase{0, JobPhase::Sending, false, false, 10},
                                           PauseAndStopCase{1, JobPhase::Sending, false, false, 50}),
                         [](const ::testing::TestParamInfo<PauseAndStopCase> &info) { return nameOf(info.param); });

// Pause and Resume from the window on a board that marks its 64 KiB cache at 150 kB/s (a board
// that holds less than a quarter of a second of marking, on board protocol 0): the job marks on
// from the Resume with nothing idle on the board, every pass of it, as a job never paused. The
// worker waits for room for twice a chunk of 23040 bytes and 10000 more, so it sends its next
// chunk when 9 KiB are left, some 60 ms of marking. The fault: the 250 ms hold after the restart
// let the board run dry for some 130 ms (nothing left to mark, the job not done).
TEST(InProcessMvkJob, AResumeMarksOnWithoutAGap)
{
    MvkRig rig(LongSquareProject);
    rig.board.configure([](SimGalvoBoard::Knobs &k) {
        k.cacheKiB = 64;
        k.marksBytesPerSecond = 150000;
    });
    double idleAfterResume = -1;
    int marks = -1;
    QString status;
    rig.run([&](MainWindow &window) {
        ASSERT_NO_FATAL_FAILURE(awaitConnected(window));
        rig.board.clearRecords();
        clickShown(window, "pbStart");
        // The first chunk is on the board and the worker waits for room.
        ASSERT_TRUE(waitFor([&] { return rig.count(LineTo) > 0; }));
        int reads = rig.stateReads();
        ASSERT_TRUE(waitFor([&] { return rig.stateReads() >= reads + 2; }));
        ASSERT_NO_FATAL_FAILURE(pauseOnTheBoard(window, rig.board, 0));
        // Paused for a while: the worker asks for room again and again.
        reads = rig.stateReads();
        ASSERT_TRUE(waitFor([&] { return rig.stateReads() >= reads + 10; }));
        const Clock::time_point resumed = Clock::now();
        clickShown(window, "pbPause");
        ASSERT_TRUE(waitFor([&] { return statusOf(window).startsWith(QLatin1String("Job completed in 0:0")); }))
            << statusOf(window).toStdString();
        status = statusOf(window);
        marks = rig.count(LineTo);
        idleAfterResume = 0;
        for (const SimGalvoBoard::Idle &idle : rig.board.idleSpans())
            if (idle.from >= resumed)
                idleAfterResume += idle.ms;
    });
    EXPECT_EQ(marks, 4000) << "every pass";
    // None here; the bound leaves a loaded machine's late worker some room.
    EXPECT_LT(idleAfterResume, 50.0) << "the fault: some 130 ms";
    EXPECT_TRUE(status.startsWith(QLatin1String("Job completed in 0:0"))) << status.toStdString();
}

// A paused job stopped on a board that is full and not ready: when the board comes back ready
// within the protocol's wait for the board, the job ends through the report; when it stays busy,
// it ends past that wait as failed and the window says so, as when the board does not take the
// job's commands (it stayed on "Busy" without a word).
class StoppedOnABusyBoard : public ::testing::TestWithParam<bool>
{
};

TEST_P(StoppedOnABusyBoard, EndsThroughTheReportOrAsFailedPastTheWait)
{
    const bool readyAgain = GetParam();
    // The protocol waits 10 s for the board. A board ready again within it keeps that wait, a
    // bound no loaded machine reaches; the row that waits it out shortens it, as the framing tests
    // do.
    const int WaitMs = readyAgain ? 10000 : 1500;
    MvkRig rig(LongSquareProject);
    QString status;
    qint64 endedMs = -1;
    bool active = true;
    rig.run([&](MainWindow &window) {
        ASSERT_NO_FATAL_FAILURE(awaitConnected(window));
        auto *mvk = dynamic_cast<Protocol_MvkFiber *>(CurrentProtocol);
        ASSERT_TRUE(mvk);
        mvk->boardWaitMs = WaitMs;
        ASSERT_NO_FATAL_FAILURE(rig.startOnAFullBoard([&] { clickShown(window, "pbStart"); }));
        ASSERT_NO_FATAL_FAILURE(pauseOnTheBoard(window, rig.board, 0));
        rig.board.configure([](SimGalvoBoard::Knobs &k) {
            k.cacheKiB = 0;
            k.ready = false;
        });
        QElapsedTimer stopping;
        stopping.start();
        clickShown(window, "pbStop");
        if (readyAgain) {
            const int reads = rig.stateReads();
            ASSERT_TRUE(waitFor([&] { return rig.stateReads() >= reads + 5; }));
            rig.board.configure([](SimGalvoBoard::Knobs &k) {
                k.cacheKiB = 1000;
                k.ready = true;
            });
        }
        ASSERT_TRUE(waitFor([&] {
            return statusOf(window).startsWith(QLatin1String("Job completed in 0:0"))
                || statusOf(window) == Protocol_MvkFiber::jobFailedText();
        })) << statusOf(window).toStdString();
        endedMs = stopping.elapsed();
        status = statusOf(window);
        active = CurrentProtocol->JobElapsedTime() >= 0.0f;
    });
    EXPECT_FALSE(active) << "the job has ended";
    if (readyAgain) {
        EXPECT_TRUE(status.startsWith(QLatin1String("Job completed in 0:0"))) << status.toStdString();
        EXPECT_LT(endedMs, WaitMs);
    } else {
        EXPECT_EQ(status.toStdString(), Protocol_MvkFiber::jobFailedText().toStdString());
        EXPECT_GE(endedMs, WaitMs);
        EXPECT_LT(endedMs, WaitMs + 5000);
    }
}

INSTANTIATE_TEST_SUITE_P(Boards, StoppedOnABusyBoard, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool> &info) {
                             return std::string(info.param ? "ReadyAgainWithinTheWait" : "BusyForGood");
                         });

// A board that stops taking the job's list once it has the first chunk (it marks slower than the
// list arrives, then loses every send of the next chunk) ends the job as failed, and the window
// says so: the board did not take the job's commands. Nothing of the job after the lost chunk
// reaches the board when it answers again, so the part it marked has no gap; the next Start
// marks every pass and is reported as completed. The lost chunk was dropped, the rest of the
// list sent, and the job reported as completed.
TEST(InProcessMvkJob, ABoardThatDoesNotTakeTheListEndsTheJobAsFailed)
{
    MvkRig rig(LongSquareProject);
    QString failedStatus;
    bool idleAfterFailure = false;
    int marksAtFailure = -1, marksLater = -1, marksAfterRestart = -1;
    rig.run([&](MainWindow &window) {
        ASSERT_NO_FATAL_FAILURE(awaitConnected(window));
        // The first chunk is on the board and the worker waits for room for the second.
        ASSERT_NO_FATAL_FAILURE(rig.startOnAFullBoard([&] { clickShown(window, "pbStart"); }));
        // Room, but every send of the chunk is lost.
        rig.loseTheNextChunk();
        ASSERT_TRUE(waitFor([&] { return statusOf(window) == Protocol_MvkFiber::jobFailedText(); }))
            << statusOf(window).toStdString();
        ASSERT_TRUE(waitFor([] { return !CurrentProtocol->IsBusy(); }));
        failedStatus = statusOf(window);
        idleAfterFailure = true;
        marksAtFailure = rig.count(LineTo);
        QTest::qWait(500);
        marksLater = rig.count(LineTo);

        rig.board.clearRecords();
        startAndAwaitCompletion(window);
        marksAfterRestart = rig.count(LineTo);
    });
    EXPECT_EQ(failedStatus, Protocol_MvkFiber::jobFailedText());
    EXPECT_TRUE(idleAfterFailure);
    // The first chunk: 23040 / 12 = 1920 commands, fewer marks than the 4000 of the job.
    EXPECT_GT(marksAtFailure, 0);
    EXPECT_LT(marksAtFailure, 1920);
    EXPECT_EQ(marksLater, marksAtFailure) << "nothing after the lost chunk";
    EXPECT_EQ(marksAfterRestart, 4000);
}

// The board library ends the run itself (every send of the job's next chunk is lost) and the board
// then hangs, full and not ready after the library's reset, on both board protocols: the job ends
// past the protocol's wait for the board as failed, and the window says so, as for a Stop on such
// a board (the rows of StoppedOnABusyBoard). The wait started only with a Stop: the window stayed
// on "Busy" without a word (31 s watched). Then the window shows the board's state: the Laser panel
// reads "Busy" and the command port's STATUS answers "!" while the board stays not ready, with the
// failed job's words in the status line; once the board is ready again "Ready" and "OK", the words
// kept. The panel read "Framing" though nothing framed.
class ABoardThatHangsAfterTheLibraryEndsTheRun : public ::testing::TestWithParam<int>
{
};

namespace {

QString laserPanelOf(MainWindow &window)
{
    auto *panel = window.findChild<QWidget *>(QStringLiteral("lsLaserStatus"));
    auto *line = panel ? panel->findChild<QLabel *>(QStringLiteral("lblStatus")) : nullptr;
    return line ? line->text() : QString();
}

} // namespace

TEST_P(ABoardThatHangsAfterTheLibraryEndsTheRun, EndsTheJobAsFailedAndShowsTheBoardsState)
{
    const int protocol = GetParam();
    // The protocol waits 10 s for the board; shortened as in StoppedOnABusyBoard.
    constexpr int WaitMs = 1500;
    MvkRig rig(LongSquareProject);
    rig.board.configure([&](SimGalvoBoard::Knobs &k) { k.protocol = protocol; });
    PortSender port;
    ASSERT_TRUE(port.bind());
    qputenv("ZT_COMMAND_PORT", QByteArray::number(port.port));
    QString status, panelNotReady, panelReady, statusReady;
    QByteArray answerNotReady, answerReady;
    qint64 endedMs = -1;
    bool active = true;
    rig.run([&](MainWindow &window) {
        ASSERT_NO_FATAL_FAILURE(awaitConnected(window));
        auto *mvk = dynamic_cast<Protocol_MvkFiber *>(CurrentProtocol);
        ASSERT_TRUE(mvk);
        mvk->boardWaitMs = WaitMs;
        ASSERT_NO_FATAL_FAILURE(rig.startOnAFullBoard([&] { clickShown(window, "pbStart"); }));
        QElapsedTimer lost;
        lost.start();
        rig.board.configure([](SimGalvoBoard::Knobs &k) { k.busyOnceDataDropped = true; });
        rig.loseTheNextChunk();
        ASSERT_TRUE(waitFor([&] { return statusOf(window) == Protocol_MvkFiber::jobFailedText(); }))
            << statusOf(window).toStdString();
        endedMs = lost.elapsed();
        status = statusOf(window);
        active = CurrentProtocol->JobElapsedTime() >= 0.0f;
        // Two of the window's status ticks on the board that stays not ready.
        ASSERT_TRUE(runEventsPast(2 * Heartbeat::StatusTickMs));
        panelNotReady = laserPanelOf(window);
        answerNotReady = port.ask("STATUS");

        rig.board.configure([](SimGalvoBoard::Knobs &k) {
            k.cacheKiB = 1000;
            k.ready = true;
        });
        ASSERT_TRUE(waitFor([&] { return laserPanelOf(window) == QLatin1String("Ready"); }))
            << laserPanelOf(window).toStdString();
        panelReady = laserPanelOf(window);
        answerReady = port.ask("STATUS");
        statusReady = statusOf(window);
    });
    qunsetenv("ZT_COMMAND_PORT");
    EXPECT_EQ(status.toStdString(), Protocol_MvkFiber::jobFailedText().toStdString());
    EXPECT_FALSE(active) << "the job has ended";
    EXPECT_GE(endedMs, WaitMs) << "the board is waited for";
    EXPECT_EQ(panelNotReady.toStdString(), "Busy") << "the fault: Framing";
    EXPECT_EQ(answerNotReady, QByteArray("!")) << "not ready for a job";
    EXPECT_EQ(panelReady.toStdString(), "Ready");
    EXPECT_EQ(answerReady, QByteArray("OK"));
    EXPECT_EQ(statusReady.toStdString(), Protocol_MvkFiber::jobFailedText().toStdString());
}

INSTANTIATE_TEST_SUITE_P(BoardProtocols, ABoardThatHangsAfterTheLibraryEndsTheRun, ::testing::Values(0, 1),
                         [](const ::testing::TestParamInfo<int> &info) {
                             return "Protocol" + std::to_string(info.param);
                         });

// A picture in Dot Mode started from the window burns each dot by its shade: the board's pen power
// (byte 9 of 0x0210, percent x 255 / 100 of the whole percent) and the dwell (0x0244, µs) of each
// dot follow Min + (Max - Min) x shade and 100 + 400 x shade. White pixels are left out at a Min
// Power of 0; above it they are dots at the Min Power (the fault: the Max Power, for every dot).
TEST(InProcessMvkJob, ADotModePictureBurnsEachDotByItsShade)
{
    struct Case
    {
        int minPower, maxPower;
        std::map<std::pair<int, int>, int> dots; // (power byte, dwell µs) -> count
    } cases[] = {
        // 60 % is 153, the half 30 % is 76 (7650 / 100).
        {0, 60, {{{153, 500}, 100}, {{76, 300}, 100}}},
        // 20 + 40 x 0.5 = 40 % is 102, 20 % is 51.
        {20, 60, {{{153, 500}, 100}, {{102, 300}, 100}, {{51, 100}, 100}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.minPower);
        MvkRig rig(dotPictureProject(c.minPower, c.maxPower));
        std::map<std::pair<int, int>, int> dots;
        int marks = -1;
        rig.run([&](MainWindow &window) {
            ASSERT_NO_FATAL_FAILURE(awaitConnected(window));
            rig.board.clearRecords();
            ASSERT_NO_FATAL_FAILURE(startAndAwaitCompletion(window));
            int power = -1;
            for (const SimGalvoBoard::Command &cmd : rig.board.listCommands()) {
                if (cmd.code == 0x0210 && cmd.bytes.size() > 9)
                    power = cmd.bytes[9];
                else if (cmd.code == 0x0244 && cmd.bytes.size() > 11)
                    ++dots[{power, cmd.bytes[10] << 8 | cmd.bytes[11]}];
            }
            marks = rig.count(LineTo);
        });
        EXPECT_EQ(dots, c.dots);
        EXPECT_EQ(marks, 0) << "dots are fired where the beam stands";
    }
}

namespace {

// The codes of the commands the board took into its list, in order.
std::vector<std::uint16_t> listCodes(SimGalvoBoard &board)
{
    std::vector<std::uint16_t> codes;
    for (const SimGalvoBoard::Command &c : board.listCommands())
        codes.push_back(c.code);
    return codes;
}

} // namespace

// A board with no room before Start (still busy, or slower than the list): Start returns to the
// window at once and the job waits on its thread. Stop ends it through the report, nothing run;
// room coming back starts it. Either way the board takes the same commands in the same order as
// from a Start on a board with room.
TEST(InProcessMvkJob, StartOnAFullBoardNeverFreezesTheWindow)
{
    MvkRig rig;
    std::vector<std::uint16_t> reference, afterStop, afterRoom;
    qint64 startMs[2] = {-1, -1};
    int ticksWhileWaiting[2] = {-1, -1};
    bool busyWhileWaiting[2] = {false, false};
    int takenWhileWaiting[2] = {-1, -1};
    int reportsWhileWaiting[2] = {-1, -1};
    int reportsAfterStop = -1, takenAfterStop = -1, reportsAfterRoom = -1;
    bool idleAfterStop = false, idleAfterRoom = false;
    int marksAfterStop = -1, marksAfterRoom = -1;
    rig.run([&](MainWindow &window) {
        ASSERT_NO_FATAL_FAILURE(awaitConnected(window));
        mvk_sandbox::ReportCounter reports(CurrentProtocol);
        auto startAndRun = [&](std::vector<std::uint16_t> &codes) {
            rig.board.clearRecords();
            const int before = reports.completed;
            clickShown(window, "pbStart");
            ASSERT_TRUE(waitFor([&] { return reports.completed == before + 1 && !CurrentProtocol->IsBusy(); }));
            codes = listCodes(rig.board);
        };
        // Start on a full board; the window's own timer runs while the job waits.
        auto startOnAFullBoard = [&](int i) {
            rig.board.configure([](SimGalvoBoard::Knobs &k) { k.cacheKiB = 0; });
            rig.board.clearRecords();
            const int before = reports.completed;
            int ticks = 0;
            QTimer tick;
            QObject::connect(&tick, &QTimer::timeout, [&] { ++ticks; });
            tick.start(50);
            QElapsedTimer clicked;
            clicked.start();
            clickShown(window, "pbStart");
            startMs[i] = clicked.elapsed();
            // The job thread asks the board for room again and again.
            const int reads = rig.stateReads();
            ASSERT_TRUE(waitFor([&] { return rig.stateReads() >= reads + 10 && ticks >= 10; }));
            ticksWhileWaiting[i] = ticks;
            busyWhileWaiting[i] = CurrentProtocol->IsBusy();
            takenWhileWaiting[i] = int(rig.board.listCommands().size());
            reportsWhileWaiting[i] = reports.completed - before;
        };

        ASSERT_NO_FATAL_FAILURE(startAndRun(reference));

        ASSERT_NO_FATAL_FAILURE(startOnAFullBoard(0));
        const int before = reports.completed;
        clickShown(window, "pbStop");
        ASSERT_TRUE(waitFor([&] { return reports.completed == before + 1; }));
        ASSERT_TRUE(waitFor([] { return !CurrentProtocol->IsBusy(); }));
        reportsAfterStop = reports.completed - before;
        idleAfterStop = !CurrentProtocol->IsBusy();
        takenAfterStop = int(rig.board.listCommands().size());
        rig.board.configure([](SimGalvoBoard::Knobs &k) { k.cacheKiB = 1000; });
        ASSERT_NO_FATAL_FAILURE(startAndRun(afterStop));
        marksAfterStop = rig.count(LineTo);

        ASSERT_NO_FATAL_FAILURE(startOnAFullBoard(1));
        const int waiting = reports.completed;
        rig.board.configure([](SimGalvoBoard::Knobs &k) { k.cacheKiB = 1000; });
        ASSERT_TRUE(waitFor([&] { return reports.completed == waiting + 1 && !CurrentProtocol->IsBusy(); }));
        reportsAfterRoom = reports.completed - waiting;
        idleAfterRoom = !CurrentProtocol->IsBusy();
        afterRoom = listCodes(rig.board);
        marksAfterRoom = rig.count(LineTo);
    });
    ASSERT_FALSE(reference.empty());
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        // Each of the library's waits for room lasts a minute.
        EXPECT_GE(startMs[i], 0);
        EXPECT_LT(startMs[i], 20000);
        EXPECT_GE(ticksWhileWaiting[i], 10);
        EXPECT_TRUE(busyWhileWaiting[i]);
        EXPECT_EQ(takenWhileWaiting[i], 0) << "the settings wait for room too";
        EXPECT_EQ(reportsWhileWaiting[i], 0);
    }
    EXPECT_EQ(reportsAfterStop, 1);
    EXPECT_TRUE(idleAfterStop);
    EXPECT_EQ(takenAfterStop, 0) << "a withdrawn job runs nothing";
    EXPECT_EQ(afterStop, reference);
    EXPECT_EQ(marksAfterStop, 40);
    EXPECT_EQ(reportsAfterRoom, 1);
    EXPECT_TRUE(idleAfterRoom);
    EXPECT_EQ(afterRoom, reference);
    EXPECT_EQ(marksAfterRoom, 40);
}

// Start on a board without room, which then has room but reports busy for 2 ms after each chunk
// it takes: the job's settings, sent by the job thread once there is room, leave it so just before
// the list's start, which waits for it. The start was refused and the job reported as completed,
// nothing marked.
TEST(InProcessMvkJob, AJobWhoseSettingsLeaveTheBoardBusyStartsOnceItIsReady)
{
    MvkRig rig;
    int marks = -1;
    rig.run([&](MainWindow &window) {
        ASSERT_NO_FATAL_FAILURE(awaitConnected(window));
        ASSERT_NO_FATAL_FAILURE(startOnABoardBusyAfterData(rig, window, 2000));
        rig.board.configure([](SimGalvoBoard::Knobs &k) { k.cacheKiB = 1000; });
        ASSERT_TRUE(waitFor([&] { return statusOf(window).startsWith(QLatin1String("Job completed in 0:0")); }))
            << statusOf(window).toStdString();
        ASSERT_TRUE(waitFor([] { return !CurrentProtocol->IsBusy(); }));
        marks = rig.count(LineTo);
    });
    EXPECT_EQ(marks, 40);
}

// The same board busy for 3 s after the job's settings: a Stop clicked while the list's start
// waits for it ends the job at once, through the report, nothing marked. The start's wait held
// the thread's lock that the Stop takes to withdraw the job (up to the 10 s wait for the board).
TEST(InProcessMvkJob, StopWhileTheListStartWaitsForTheBoardEndsTheJobAtOnce)
{
    MvkRig rig;
    int marks = -1;
    qint64 stopMs = -1;
    rig.run([&](MainWindow &window) {
        ASSERT_NO_FATAL_FAILURE(awaitConnected(window));
        ASSERT_NO_FATAL_FAILURE(startOnABoardBusyAfterData(rig, window, 3000000));
        const std::size_t before = rig.board.listCommands().size();
        rig.board.configure([](SimGalvoBoard::Knobs &k) { k.cacheKiB = 1000; });
        // The settings are on the board, and the start asks again and again.
        ASSERT_TRUE(waitFor([&] { return rig.board.listCommands().size() > before; }));
        const int reads = rig.stateReads();
        ASSERT_TRUE(waitFor([&] { return rig.stateReads() >= reads + 5; }));
        QElapsedTimer stopping;
        stopping.start();
        clickShown(window, "pbStop");
        ASSERT_TRUE(waitFor([&] { return statusOf(window).startsWith(QLatin1String("Job completed in 0:0")); }))
            << statusOf(window).toStdString();
        stopMs = stopping.elapsed();
        marks = rig.count(LineTo);
    });
    EXPECT_EQ(marks, 0);
    // Some milliseconds here; the board stays busy for 3 s.
    EXPECT_LT(stopMs, 2000);
}

// The same board busy after the job's settings for longer than the protocol waits for it: the
// list's start is still refused past the wait, and the job ends as failed and says so, nothing
// marked. Taken as started, it ran on as if marking and was reported as completed ("Job completed
// in 0:03"), nothing marked.
TEST(InProcessMvkJob, AStartTheBoardStillRefusesAfterTheWaitEndsTheJobAsFailed)
{
    // The protocol waits 10 s for the board; shortened, and the board busy well past it.
    constexpr int WaitMs = 500;
    MvkRig rig;
    int marks = -1;
    QString ended;
    rig.run([&](MainWindow &window) {
        ASSERT_NO_FATAL_FAILURE(awaitConnected(window));
        auto *mvk = dynamic_cast<Protocol_MvkFiber *>(CurrentProtocol);
        ASSERT_TRUE(mvk);
        mvk->boardWaitMs = WaitMs;
        ASSERT_NO_FATAL_FAILURE(startOnABoardBusyAfterData(rig, window, 4000000));
        rig.board.configure([](SimGalvoBoard::Knobs &k) { k.cacheKiB = 1000; });
        // Either end of the job, whichever the window reports.
        ASSERT_TRUE(waitFor([&] {
            const QString s = statusOf(window);
            return s == Protocol_MvkFiber::jobFailedText() || s.startsWith(QLatin1String("Job completed in"));
        })) << statusOf(window).toStdString();
        ended = statusOf(window);
        marks = rig.count(LineTo);
    });
    EXPECT_EQ(ended.toStdString(), Protocol_MvkFiber::jobFailedText().toStdString());
    EXPECT_EQ(marks, 0);
}

// Live framing's red light on the board: the bounds outline, traced in a loop, reaches the board
// as one jump and the four sides until the preview stops.
TEST(InProcessMvkJob, RedLightPreviewTracesTheBoundsOnTheBoard)
{
    MvkRig rig;
    int argc = 1;
    char name[] = "test_app_mvk";
    char *args[] = {name, nullptr};
    QCoreApplication app(argc, args);
    DeviceProfile profile;
    profile.Width = profile.Height = 110.0f;
    Protocol_MvkFiber mvk;
    mvk.SetDeviceProfile(&profile);
    ASSERT_TRUE(mvk.Start()) << "the library beside the program, the board behind USB";
    mvk.BeginRedLightPreview();
    // A 20 x 10 mm frame at (45, 45), closed.
    mvk.SetRedLightShapes({{{45, 45}, {65, 45}, {65, 55}, {45, 55}, {45, 45}}}, 0, 0, true);
    rig.board.clearRecords();
    mvk.StartRedLightLoop();
    ASSERT_TRUE(waitUntil([&] { return rig.count(MoveTo) >= 3; }));
    mvk.StopRedLightLoop();
    // The stop runs on the light's own thread.
    EXPECT_TRUE(waitUntil([&] { return !mvk.IsBusy(); })) << "the preview stopped";
    // Between two rounds' jumps: the four sides, 20 + 10 + 20 + 10 mm in marks of 2 mm.
    std::vector<int> marksPerRound;
    int marks = -1;
    for (const SimGalvoBoard::Command &c : rig.board.listCommands()) {
        if (c.code == MoveTo) {
            if (marks >= 0)
                marksPerRound.push_back(marks);
            marks = 0;
        } else if (c.code == LineTo && marks >= 0) {
            ++marks;
        }
    }
    ASSERT_GE(marksPerRound.size(), 2u);
    EXPECT_EQ(marksPerRound.at(0), 30);
    EXPECT_EQ(marksPerRound.at(1), 30);
}

// Enable Red Light in the Laser dock: shown for a device with a red-light output, checked as the
// device keeps it, and a click keeps the pointer on or not (the protocol sets the output so at
// the next preview stop) and stores it in the device.
TEST(InProcessMvkJob, EnableRedLightFollowsAndSetsTheDevice)
{
    MvkRig rig;
    ASSERT_TRUE(rig.box.writeFile(QStringLiteral("prefs/prefs.ini"), R"({"AutoCheckForUpdates": false,
        "DefaultDevice": 0, "DeviceList": [{"Name": "MvkFiber", "Type": "None", "DisplayName": "Shop galvo",
        "Width": 110, "Height": 110, "HomeOnStartup": false, "Settings": {"RequireFrameBeforeStart": false,
        "RedLightPortBit": 4, "RedLightAlways": true}}]})"));
    bool shown = false, checkedAtStart = false;
    struct Seen
    {
        bool checked = false, stored = false, kept = false;
    } seen[2];
    rig.run([&](MainWindow &window) {
        ASSERT_NO_FATAL_FAILURE(awaitConnected(window));
        auto *box = window.findChild<QCheckBox *>(QStringLiteral("cbRedLight"));
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->text(), QLatin1String("Enable Red Light"));
        shown = box->isVisibleTo(&window);
        checkedAtStart = box->isChecked();
        auto *mvk = qobject_cast<Protocol_MvkFiber *>(CurrentProtocol);
        ASSERT_NE(mvk, nullptr);
        for (Seen &s : seen) {
            box->click();
            s.checked = box->isChecked();
            s.stored = !s.checked;
            CurrentDevice->GetBool("RedLightAlways", s.stored);
            s.kept = mvk->RedLightAlways;
        }
    });
    EXPECT_TRUE(shown);
    EXPECT_TRUE(checkedAtStart);
    EXPECT_FALSE(seen[0].checked);
    EXPECT_FALSE(seen[0].stored);
    EXPECT_FALSE(seen[0].kept);
    EXPECT_TRUE(seen[1].checked);
    EXPECT_TRUE(seen[1].stored);
    EXPECT_TRUE(seen[1].kept);
}

// F1 on a galvo head frames the job as it will burn: a width typed into the tool bar and not
// confirmed is committed first, and the window's focus stays with the box. 60 typed over the square's 20,
// the aspect locked as for a new user, about its centre on the field's: the framing dialog and
// the red light on the board span 60 mm across, from 30 mm left of the lens centre to 30 right.
TEST(InProcessMvkJob, F1FramesTheWidthBeingTyped)
{
    MvkRig rig;
    bool opened = false, traced = false, focusKept = false;
    float framedWidth = 0.0f;
    std::vector<SimGalvoBoard::Command> list;
    rig.run([&](MainWindow &window) {
        ASSERT_NO_FATAL_FAILURE(awaitConnected(window));
        QNumEntry *width = nullptr;
        ASSERT_NO_FATAL_FAILURE(typeOverTheWidth(window, QStringLiteral("20.000"), QStringLiteral("60"), width));
        rig.board.clearRecords();
        onNextModal<FrameAdvanced>([&](FrameAdvanced *d) {
            opened = true;
            framedWidth = d->outlines().unionBounds.width;
            traced = waitFor([&] { return rig.count(MoveTo) >= 3; });
            list = rig.board.listCommands();
            d->reject();
        });
        QTest::keyClick(width, Qt::Key_F1);
        ASSERT_TRUE(waitFor([] { return !CurrentProtocol->IsBusy(); }));
        // The window's focus stays with the box: it has it again once the window is active.
        focusKept = window.focusWidget() == width;
    });
    ASSERT_TRUE(opened);
    EXPECT_NEAR(framedWidth, 60.0f, 0.01f);
    ASSERT_TRUE(traced);
    double lo = 1e9, hi = -1e9;
    for (const mvk_sandbox::Move &m : mvk_sandbox::movesOf(list, 0, 110.0))
        if (m.mark) {
            lo = std::min(lo, m.xMm);
            hi = std::max(hi, m.xMm);
        }
    EXPECT_NEAR(lo, -30.0, 0.05);
    EXPECT_NEAR(hi, 30.0, 0.05);
    EXPECT_TRUE(focusKept) << "the box typed in keeps the window's focus";
}

namespace {

// Live framing of a design on the field's left edge, every frame kind, on a board that reports
// not ready for notReadyUs after each chunk it takes: what the board traced in each.
void frameTheLeftEdgeDesign(int notReadyUs)
{
    MvkRig rig(left_edge::Project);
    rig.board.configure([&](SimGalvoBoard::Knobs &k) { k.notReadyAfterDataUs = notReadyUs; });
    ASSERT_TRUE(rig.box.writeFile(QStringLiteral("prefs/prefs.ini"), QByteArray(R"({"AutoCheckForUpdates": false,
        "DefaultDevice": 0, "DeviceList": [{"Name": "MvkFiber", "Type": "None", "DisplayName": "Shop galvo",
        "Width": 110, "Height": 110, "HomeOnStartup": false, "Settings": {"RequireFrameBeforeStart": false, )")
                                                                          + left_edge::RedDotSettings + "}}]}"));
    const std::vector<left_edge::Frame> frames = left_edge::frames();
    // Each jump the board took begins a contour; the reset 0x0105 drops the list in hand, so
    // only the list taken after the last one counts.
    const auto record = [&] {
        left_edge::BoardRecord taken;
        std::vector<SimGalvoBoard::Command> list;
        for (const SimGalvoBoard::Command &c : rig.board.taken()) {
            if (c.fromList) {
                list.push_back(c);
            } else if (c.code == 0x0105) {
                ++taken.drops;
                list.clear();
            }
        }
        for (const mvk_sandbox::Move &m : mvk_sandbox::movesOf(list, 0, 110.0)) {
            if (!m.mark)
                taken.contours.emplace_back();
            if (!taken.contours.empty())
                taken.contours.back().push_back({m.xMm, m.yMm});
        }
        if (!taken.contours.empty())
            taken.contours.pop_back();
        return taken;
    };
    bool opened = false;
    std::vector<std::vector<left_edge::BoardContour>> seen;
    rig.run([&](MainWindow &window) {
        ASSERT_NO_FATAL_FAILURE(awaitConnected(window));
        onNextModal<FrameAdvanced>([&](FrameAdvanced *d) {
            opened = true;
            seen = left_edge::frameEach(d, frames, [&] { rig.board.clearRecords(); }, record);
            d->reject();
        });
        clickShown(window, "pbFrame");
        ASSERT_TRUE(waitFor([] { return !CurrentProtocol->IsBusy(); }));
    });
    ASSERT_TRUE(opened);
    left_edge::expectTheRounds(frames, seen);
}

} // namespace

// The red light jumps to the real corner of each shape and traces nothing else (the rows and the
// arithmetic in LeftEdgeFraming.h).
TEST(InProcessMvkJob, LiveFramingOfADesignOnTheLeftEdgeJumpsToEveryCorner)
{
    frameTheLeftEdgeDesign(0);
}

// The same on a board busy for 150 µs after each chunk, as the settings sent before each loop
// leave it: the loop's start waits for it. The start was refused (the service is running) and
// the dialog showed framing: after the first change of frame kind nothing was traced for the rest
// of the dialog, and some dialogs traced nothing at all.
TEST(InProcessMvkJob, LiveFramingOnABoardBusyAfterEachChunkTracesEveryFrame)
{
    frameTheLeftEdgeDesign(150);
}

// Live framing on a board that stays busy when the frame kind changes: the loop's start waits for
// it as long as the protocol waits for the board, then the dialog says the red light did not
// start, and nothing is traced. Once the board is ready again, the next frame kind is traced and
// the words go. The dialog showed framing while the board traced nothing.
TEST(InProcessMvkJob, LiveFramingOnABoardThatStaysBusySaysTheLightDidNotStart)
{
    MvkRig rig;
    // Marks the board took after its last reset: a loop stopped for the next outline streams
    // until its reset.
    const auto marksAfterReset = [&] {
        int marks = 0;
        for (const SimGalvoBoard::Command &c : rig.board.taken()) {
            if (!c.fromList && c.code == 0x0105)
                marks = 0;
            else if (c.fromList && c.code == LineTo)
                ++marks;
        }
        return marks;
    };
    bool opened = false, tracedFirst = false, refusedShown = false, tracedAfter = false, refusalGone = false;
    int marksWhileRefused = -1;
    rig.run([&](MainWindow &window) {
        ASSERT_NO_FATAL_FAILURE(awaitConnected(window));
        auto *mvk = dynamic_cast<Protocol_MvkFiber *>(CurrentProtocol);
        ASSERT_TRUE(mvk);
        // The protocol waits 10 s for the board; shortened as in StoppedOnABusyBoard.
        mvk->boardWaitMs = 500;
        window.findChild<QAction *>(QStringLiteral("actionSelect_All"))->trigger();
        onNextModal<FrameAdvanced>([&](FrameAdvanced *d) {
            opened = true;
            auto *refusal = d->findChild<QLabel *>(QStringLiteral("lblRedLightStatus"));
            if (!refusal) {
                d->reject();
                return;
            }
            tracedFirst = waitFor([&] { return rig.count(LineTo) > 0; });
            rig.board.configure([](SimGalvoBoard::Knobs &k) { k.ready = false; });
            rig.board.clearRecords();
            d->findChild<QPushButton *>(QStringLiteral("pbOFrame"))->click();
            refusedShown = waitFor([&] { return refusal->isVisible(); });
            QTest::qWait(100);
            marksWhileRefused = marksAfterReset();
            rig.board.configure([](SimGalvoBoard::Knobs &k) { k.ready = true; });
            d->findChild<QPushButton *>(QStringLiteral("pbCFrame"))->click();
            tracedAfter = waitFor([&] { return marksAfterReset() > 0; });
            refusalGone = waitFor([&] { return !refusal->isVisible(); });
            d->reject();
        });
        clickShown(window, "pbFrame");
        ASSERT_TRUE(waitFor([] { return !CurrentProtocol->IsBusy(); }));
    });
    ASSERT_TRUE(opened);
    EXPECT_TRUE(tracedFirst);
    EXPECT_TRUE(refusedShown) << "the dialog says the light did not start";
    EXPECT_EQ(marksWhileRefused, 0);
    EXPECT_TRUE(tracedAfter);
    EXPECT_TRUE(refusalGone);
}

namespace {

// The board's marks of either board protocol since its last reset.
int marksAfterReset(SimGalvoBoard &board, int protocol)
{
    const std::uint16_t reset = protocol == 0 ? 0x0105 : 0xAA10;
    const std::uint16_t mark = protocol == 0 ? 0x0243 : 0x0245;
    int marks = 0;
    for (const SimGalvoBoard::Command &c : board.taken()) {
        if (!c.fromList && c.code == reset)
            marks = 0;
        else if (c.fromList && c.code == mark)
            ++marks;
    }
    return marks;
}

int marksOf(MvkRig &rig, int protocol)
{
    return rig.count(protocol == 0 ? 0x0243 : 0x0245);
}

bool redLightIdle()
{
    auto *mvk = dynamic_cast<Protocol_MvkFiber *>(CurrentProtocol);
    return mvk && !mvk->redLightWorkPending();
}

// The square selected on a connected board whose records start afresh.
void selectTheSquare(MainWindow &window, MvkRig &rig)
{
    ASSERT_NO_FATAL_FAILURE(awaitConnected(window));
    window.findChild<QAction *>(QStringLiteral("actionSelect_All"))->trigger();
    rig.board.clearRecords();
}

// How late a timer of the window may come, and how long a click it answers may take.
constexpr qint64 WindowLateMs = 250;

} // namespace

class LiveFramingOnABusyBoard : public ::testing::TestWithParam<int>
{
};

// Live framing on a board busy for longer than the protocol waits for it (for 14 s after each
// chunk it takes, as the loop's settings): the loop's start waits the protocol's whole 10 s, then
// the dialog says the light did not start, nothing traced, nothing parked. Meanwhile the window
// goes on: its 100 ms timer is never more than 0.25 s late, the dialog paints, and a change of
// frame kind and Close return at once. The window froze for each 10 s attempt.
TEST_P(LiveFramingOnABusyBoard, ForGoodWaitsTheWholeWaitWhileTheWindowGoesOn)
{
    const int protocol = GetParam();
    MvkRig rig;
    rig.board.configure([&](SimGalvoBoard::Knobs &k) { k.protocol = protocol; });
    bool opened = false, painted = false, refused = false, idleAfterClose = false;
    qint64 kindMs = -1, refusedMs = -1, closeMs = -1, worstLate = -1;
    int moves = -1;
    QString refusalText;
    rig.run([&](MainWindow &window) {
        ASSERT_NO_FATAL_FAILURE(awaitConnected(window));
        window.findChild<QAction *>(QStringLiteral("actionSelect_All"))->trigger();
        rig.board.configure([](SimGalvoBoard::Knobs &k) { k.notReadyAfterDataUs = 14000000; });
        rig.board.clearRecords();
        WindowTimerWatch watch;
        onNextModal<FrameAdvanced>([&](FrameAdvanced *d) {
            opened = true;
            auto *refusal = d->findChild<QLabel *>(QStringLiteral("lblRedLightStatus"));
            ASSERT_TRUE(refusal);
            PaintCount paints(d);
            ASSERT_TRUE(runEventsPast(1000));
            kindMs = msTaken([&] { d->findChild<QPushButton *>(QStringLiteral("pbOFrame"))->click(); });
            QElapsedTimer since;
            since.start();
            ASSERT_TRUE(runEventsPast(2000));
            const int before = paints.paints;
            d->update();
            painted = waitFor([&] { return paints.paints > before; }, 2000);
            refused = waitFor([&] { return refusal->isVisible(); });
            refusedMs = since.elapsed();
            refusalText = refusal->text();
            closeMs = msTaken([&] { d->reject(); });
        });
        clickShown(window, "pbFrame");
        idleAfterClose = waitFor(redLightIdle, 2000);
        worstLate = watch.worstLateMs();
        ASSERT_TRUE(waitFor([] { return !CurrentProtocol->IsBusy(); }));
        moves = rig.count(MoveTo) + marksOf(rig, protocol);
    });
    ASSERT_TRUE(opened);
    EXPECT_TRUE(painted);
    EXPECT_LT(kindMs, WindowLateMs);
    EXPECT_TRUE(refused) << "the dialog says the light did not start";
    EXPECT_EQ(refusalText.toStdString(), "The red light did not start: the laser stayed busy.");
    // The protocol's 10 s from the change of kind, and some ticks.
    EXPECT_GE(refusedMs, 9900);
    EXPECT_LT(refusedMs, 16000);
    EXPECT_LT(closeMs, WindowLateMs);
    EXPECT_TRUE(idleAfterClose) << "the stop of a loop that never ran waits for nothing";
    EXPECT_LT(worstLate, WindowLateMs);
    EXPECT_EQ(moves, 0) << "nothing traced, nothing parked";
}

// Live framing on a board that turns busy while the light runs, reporting its list running (the
// library's finish wait for the park would then last an hour): a change of frame kind returns at
// once; the light's stop waits the protocol's 10 s and the window says the light did not stop,
// with no park; the next start waits its 10 s and the dialog says the light did not start. Close
// returns at once, and the window's 100 ms timer is never more than 0.25 s late. The window hung
// in the park: no words, no paint, the command port unanswered.
TEST_P(LiveFramingOnABusyBoard, TurnedBusyMidLoopEndsEachWaitInWords)
{
    const int protocol = GetParam();
    MvkRig rig;
    rig.board.configure([&](SimGalvoBoard::Knobs &k) { k.protocol = protocol; });
    bool opened = false, traced = false, stopSaid = false, refused = false, idleAfterClose = false;
    qint64 kindMs = -1, stopSaidMs = -1, refusedMs = -1, closeMs = -1, worstLate = -1, statusMs = -1;
    int marksAfterTheStop = -1;
    QByteArray statusAnswer;
    rig.run([&](MainWindow &window) {
        ASSERT_NO_FATAL_FAILURE(selectTheSquare(window, rig));
        onNextModal<FrameAdvanced>([&](FrameAdvanced *d) {
            opened = true;
            auto *refusal = d->findChild<QLabel *>(QStringLiteral("lblRedLightStatus"));
            ASSERT_TRUE(refusal);
            traced = waitFor([&] { return marksOf(rig, protocol) > 0; });
            WindowTimerWatch watch;
            rig.board.configure([](SimGalvoBoard::Knobs &k) {
                k.ready = false;
                k.running = true;
            });
            kindMs = msTaken([&] { d->findChild<QPushButton *>(QStringLiteral("pbCFrame"))->click(); });
            QElapsedTimer since;
            since.start();
            // The command port's STATUS, asked while the stop waits, answered from the window's tick.
            ASSERT_TRUE(runEventsPast(2000));
            QUdpSocket replies;
            if (replies.bind(QHostAddress(QHostAddress::LocalHost), quint16(window.commandPort() + 1))) {
                QUdpSocket sender;
                sender.writeDatagram("STATUS", QHostAddress(QHostAddress::LocalHost), window.commandPort());
                QElapsedTimer asked;
                asked.start();
                if (waitFor([&] { return replies.hasPendingDatagrams(); }, 5000)) {
                    statusMs = asked.elapsed();
                    statusAnswer = replies.receiveDatagram().data();
                }
            } else {
                statusMs = 0; // the answer's port is another program's; its answer is not read
                statusAnswer = "!";
            }
            stopSaid = waitFor([&] {
                return statusOf(window) == QLatin1String("The red light did not stop: the laser stayed busy.");
            });
            stopSaidMs = since.elapsed();
            marksAfterTheStop = marksAfterReset(rig.board, protocol);
            refused = waitFor([&] { return refusal->isVisible(); });
            refusedMs = since.elapsed();
            closeMs = msTaken([&] { d->reject(); });
            idleAfterClose = waitFor(redLightIdle, 2000);
            worstLate = watch.worstLateMs();
        });
        clickShown(window, "pbFrame");
        rig.board.configure([](SimGalvoBoard::Knobs &k) {
            k.ready = true;
            k.running = false;
        });
        ASSERT_TRUE(waitFor([] { return !CurrentProtocol->IsBusy(); }));
    });
    ASSERT_TRUE(opened);
    ASSERT_TRUE(traced);
    EXPECT_LT(kindMs, WindowLateMs);
    EXPECT_GE(statusMs, 0) << "STATUS unanswered";
    EXPECT_LT(statusMs, 2000);
    EXPECT_EQ(statusAnswer.toStdString(), "!") << "busy";
    EXPECT_TRUE(stopSaid) << "the window says the light did not stop";
    EXPECT_GE(stopSaidMs, 9900);
    EXPECT_LT(stopSaidMs, 16000);
    // The loop ended with the reset. (The library's stopped run jumps home after it, as the park
    // would: the park's hour-long wait is what the words and the times above rule out.)
    EXPECT_EQ(marksAfterTheStop, 0) << "the loop ended with the reset";
    EXPECT_TRUE(refused) << "the dialog says the light did not start";
    EXPECT_GE(refusedMs - stopSaidMs, 9000);
    EXPECT_LT(refusedMs - stopSaidMs, 16000);
    EXPECT_LT(closeMs, WindowLateMs);
    EXPECT_TRUE(idleAfterClose);
    EXPECT_LT(worstLate, WindowLateMs);
}

// Start in Live Framing while the light's stop waits for a board turned busy mid-loop: the click
// returns at once and the dialog waits for the stop from its timer, the window going on; past its
// 5 s it says so and frames again, no job started. The wait ran on the window's thread: the window
// froze for the 5 s.
TEST_P(LiveFramingOnABusyBoard, StartWhileTheStopWaitsLeavesTheWindowGoing)
{
    const int protocol = GetParam();
    MvkRig rig;
    rig.board.configure([&](SimGalvoBoard::Knobs &k) { k.protocol = protocol; });
    bool opened = false, traced = false, said = false, jobStarted = true;
    qint64 startMs = -1, saidMs = -1, worstLate = -1;
    const QString timeOut = QStringLiteral("The red light did not stop within 5 seconds; framing resumes.");
    rig.run([&](MainWindow &window) {
        ASSERT_NO_FATAL_FAILURE(selectTheSquare(window, rig));
        DialogScript notes;
        onNextModal<FrameAdvanced>([&](FrameAdvanced *d) {
            opened = true;
            traced = waitFor([&] { return marksOf(rig, protocol) > 0; });
            WindowTimerWatch watch;
            rig.board.configure([](SimGalvoBoard::Knobs &k) {
                k.ready = false;
                k.running = true;
            });
            QElapsedTimer since;
            since.start();
            startMs = msTaken([&] { d->findChild<QPushButton *>(QStringLiteral("pbStart"))->click(); });
            said = waitFor([&] {
                for (const DialogScript::Question &q : notes.questions())
                    if (q.text == timeOut)
                        return true;
                return false;
            });
            saidMs = since.elapsed();
            worstLate = watch.worstLateMs();
            jobStarted = d->running();
            rig.board.configure([](SimGalvoBoard::Knobs &k) {
                k.ready = true;
                k.running = false;
            });
            d->reject();
        });
        clickShown(window, "pbFrame");
        ASSERT_TRUE(waitFor([] { return !CurrentProtocol->IsBusy(); }));
    });
    ASSERT_TRUE(opened);
    ASSERT_TRUE(traced);
    EXPECT_LT(startMs, WindowLateMs);
    EXPECT_TRUE(said);
    EXPECT_GE(saidMs, 4900);
    EXPECT_LT(saidMs, 9000);
    EXPECT_LT(worstLate, WindowLateMs);
    EXPECT_FALSE(jobStarted);
}

// The light's stop on a board that reads ready after the loop's reset and turns busy for good as
// it takes the park (a jump to the rest position, whose finish wait in the library is bounded by
// an hour): the park reaches the board, and its wait ends within the protocol's 10 s with the
// words that the light did not stop, the window's 100 ms timer never more than 0.25 s late.
// The stop hung in the park for the hour, its work pending and no words.
TEST_P(LiveFramingOnABusyBoard, AParkOnABoardTurnedBusyEndsWithinTheWaitInWords)
{
    const int protocol = GetParam();
    const std::uint16_t reset = protocol == 0 ? 0x0105 : 0xAA10;
    MvkRig rig;
    rig.board.configure([&](SimGalvoBoard::Knobs &k) { k.protocol = protocol; });
    bool opened = false, traced = false, stopSaid = false, idleAfter = false, turnedBusy = false;
    qint64 closeMs = -1, stopSaidMs = -1, worstLate = -1;
    int jumps = -1;
    std::size_t takenBefore = 0;
    rig.run([&](MainWindow &window) {
        ASSERT_NO_FATAL_FAILURE(selectTheSquare(window, rig));
        std::optional<WindowTimerWatch> watch;
        QElapsedTimer since;
        onNextModal<FrameAdvanced>([&](FrameAdvanced *d) {
            opened = true;
            traced = waitFor([&] { return marksOf(rig, protocol) > 0; });
            takenBefore = rig.board.taken().size();
            // The library's jump home at the stopped loop's end, then the park.
            rig.board.configure([](SimGalvoBoard::Knobs &k) { k.busyAtDataAfterReset = 2; });
            watch.emplace();
            since.start();
            closeMs = msTaken([&] { d->reject(); });
        });
        clickShown(window, "pbFrame");
        stopSaid = waitFor([&] {
            return statusOf(window) == Protocol_MvkFiber::redLightStopFailedText();
        }, 20000);
        stopSaidMs = since.elapsed();
        idleAfter = waitFor(redLightIdle, 2000);
        worstLate = watch ? watch->worstLateMs() : -1;
        rig.board.configure([&](SimGalvoBoard::Knobs &k) {
            turnedBusy = !k.ready && k.running;
            k.ready = true;
            k.running = false;
        });
        // The jumps the board took between the loop's reset and the next one (protocol 1 resets
        // with two commands in a row): the library's jump home, then the park.
        const std::vector<SimGalvoBoard::Command> taken = rig.board.taken();
        int resets = 0;
        bool lastWasReset = false;
        jumps = 0;
        for (std::size_t i = takenBefore; i < taken.size() && resets < 2; ++i) {
            const bool isReset = !taken[i].fromList && taken[i].code == reset;
            if (isReset && !lastWasReset)
                ++resets;
            else if (taken[i].fromList && taken[i].code == MoveTo && resets == 1)
                ++jumps;
            lastWasReset = isReset;
        }
        ASSERT_TRUE(waitFor([] { return !CurrentProtocol->IsBusy(); }));
    });
    ASSERT_TRUE(opened);
    ASSERT_TRUE(traced);
    EXPECT_TRUE(turnedBusy) << "the board turned busy as it took the park";
    EXPECT_EQ(jumps, 2) << "the park reached the board";
    EXPECT_LT(closeMs, WindowLateMs);
    EXPECT_TRUE(stopSaid) << "the window says the light did not stop";
    // The protocol's 10 s from the ready read, and some ticks.
    EXPECT_GE(stopSaidMs, 9000);
    EXPECT_LT(stopSaidMs, 16000);
    EXPECT_TRUE(idleAfter);
    EXPECT_GE(worstLate, 0);
    EXPECT_LT(worstLate, WindowLateMs);
}

// The command port's FORCECLOSE while the light's stop waits on a board turned busy for good
// mid-loop: answered "OK" at once and the program ends, its tear-down not waiting out the stop's
// 10 s. The port answered "!", taking the light's stop for a job, and the tear-down waited.
TEST_P(LiveFramingOnABusyBoard, ForceCloseWhileTheStopWaitsEndsTheProgramAtOnce)
{
    const int protocol = GetParam();
    MvkRig rig;
    rig.board.configure([&](SimGalvoBoard::Knobs &k) { k.protocol = protocol; });
    PortSender port;
    ASSERT_TRUE(port.bind());
    qputenv("ZT_COMMAND_PORT", QByteArray::number(port.port));
    bool opened = false, traced = false, stopWaits = false, loopEnded = false;
    qint64 quitMs = -1, worstLate = -1;
    QByteArray answer;
    QElapsedTimer sent;
    rig.run([&](MainWindow &window) {
        ASSERT_NO_FATAL_FAILURE(selectTheSquare(window, rig));
        onNextModal<FrameAdvanced>([&](FrameAdvanced *d) {
            opened = true;
            traced = waitFor([&] { return marksOf(rig, protocol) > 0; });
            rig.board.configure([](SimGalvoBoard::Knobs &k) {
                k.ready = false;
                k.running = true;
            });
            d->reject();
        });
        clickShown(window, "pbFrame");
        stopWaits = !redLightIdle();
        WindowTimerWatch watch;
        // The program's event loop ends with FORCECLOSE, and a loop of the test's own with it.
        QEventLoop loop;
        bool timedOut = false;
        QTimer::singleShot(5000, &loop, [&] {
            timedOut = true;
            loop.quit();
        });
        sent.start();
        port.send("FORCECLOSE");
        loop.exec();
        quitMs = sent.elapsed();
        loopEnded = !timedOut;
        worstLate = watch.worstLateMs();
        answer = port.answer(2000);
    });
    const qint64 endedMs = sent.elapsed();
    qunsetenv("ZT_COMMAND_PORT");
    ASSERT_TRUE(opened);
    ASSERT_TRUE(traced);
    EXPECT_TRUE(stopWaits) << "the light's stop waits on the board";
    EXPECT_EQ(answer.toStdString(), "OK");
    EXPECT_TRUE(loopEnded) << "the program ends";
    EXPECT_LT(quitMs, 2000);
    EXPECT_LT(worstLate, WindowLateMs);
    // The tear-down after it, the stop's wait given up: well inside the stop's 10 s.
    EXPECT_LT(endedMs, 6000);
}

INSTANTIATE_TEST_SUITE_P(BoardProtocols, LiveFramingOnABusyBoard, ::testing::Values(0, 1),
                         [](const ::testing::TestParamInfo<int> &info) {
                             return "Protocol" + std::to_string(info.param);
                         });

// The framing dialog closed in the same pass of the event loop as its tick that sends a new
// outline, as a loaded machine has it: the user picks another frame and closes at once. The tick
// that was due must not start the red light after the close's stop: the card went idle, and the
// head traced nothing more. Before, the loop started after the stop and ran until the program quit.
TEST(InProcessMvkJob, AFramingDialogClosedWithATickDueLeavesTheHeadIdle)
{
    MvkRig rig;
    bool opened = false, idle = false;
    int tracedAfter = -1;
    rig.run([&](MainWindow &window) {
        ASSERT_NO_FATAL_FAILURE(awaitConnected(window));
        window.findChild<QAction *>(QStringLiteral("actionSelect_All"))->trigger();
        onNextModal<FrameAdvanced>([&](FrameAdvanced *d) {
            opened = true;
            d->findChild<QPushButton *>(QStringLiteral("pbOFrame"))->click();
            d->reject();
            // The events that were due when the dialog closed.
            QTest::qWait(50);
        });
        clickShown(window, "pbFrame");
        ASSERT_TRUE(waitFor([] { return !CurrentProtocol->IsBusy(); }));
        rig.board.clearRecords();
        QTest::qWait(300);
        idle = !CurrentProtocol->IsBusy();
        tracedAfter = rig.count(MoveTo) + rig.count(LineTo);
    });
    EXPECT_TRUE(opened);
    EXPECT_TRUE(idle);
    EXPECT_EQ(tracedAfter, 0);
}

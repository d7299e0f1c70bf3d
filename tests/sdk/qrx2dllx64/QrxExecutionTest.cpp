// Execution control, the status words and the settings that take effect at once.
#include "QrxTestSupport.h"

#include "Executor.h"

#include <algorithm>
#include <chrono>
#include <future>
#include <thread>
#include <tuple>

namespace {

class QrxExecutionTest : public QrxTest
{
protected:
    void SetUp() override
    {
        QrxTest::SetUp();
        attachUsbBoards(1);
        ASSERT_EQ(init_dll(), 0);
    }
};

TEST_F(QrxExecutionTest, StatusShowsTheRunningListBesideTheOneLoading)
{
    ASSERT_EQ(load_list(2, 0), 0);
    ASSERT_EQ(list_jump_rel(-1), 0);
    ASSERT_EQ(set_end_of_list(), 0);
    ASSERT_EQ(execute_list(2), 0);
    ASSERT_EQ(load_list(1, 0), 0);
    int bits = -1;
    ASSERT_EQ(read_status(&bits), 0);
    EXPECT_EQ(bits, 0x201);
    // A list that runs cannot be opened for loading.
    EXPECT_EQ(load_list(2, 0), 0x220007);
    ASSERT_EQ(start_loop(), 0);
    ASSERT_EQ(read_status(&bits), 0);
    EXPECT_EQ(bits, 0x209);
    ASSERT_EQ(stop_execution(), 0);
    EXPECT_TRUE(waitUntil([&] {
        read_status(&bits);
        return bits == 1;
    })) << bits;
    EXPECT_EQ(read_status(nullptr), 0x210001);
}

TEST_F(QrxExecutionTest, StatusWordCarriesTheFreeCacheInUnitsOfFourKiB)
{
    boards[0].configure([](SimGalvoBoard::Knobs &k) { k.cacheKiB = 1000; });
    int state = 0, progress = -1;
    ASSERT_EQ(get_status(&state, &progress), 0);
    EXPECT_EQ(static_cast<unsigned>(state) >> 24, 250u);
    EXPECT_EQ(state & 0xFFFFFF, 3);
    EXPECT_EQ(progress, 0);
    boards[0].configure([](SimGalvoBoard::Knobs &k) { k.ready = false; });
    ASSERT_EQ(get_status(&state, &progress), 0);
    EXPECT_EQ(state & 3, 2);
    // A board that is not ready takes no list.
    ASSERT_EQ(set_start_list(1), 0);
    ASSERT_EQ(set_end_of_list(), 0);
    EXPECT_EQ(execute_list(1), 0x220007);
    EXPECT_EQ(get_status(nullptr, &progress), 0x210001);
}

// A board without room keeps the worker waiting up to a minute with the board held; the status
// read must not wait with it (the window polls it).
TEST_F(QrxExecutionTest, StatusOfABoardWithoutRoomAnswersBusyAtOnce)
{
    boards[0].configure([](SimGalvoBoard::Knobs &k) { k.cacheKiB = 0; });
    ASSERT_EQ(load_list(1, 0), 0);
    for (int i = 0; i < 400; ++i)
        ASSERT_EQ(mark_abs(i % 2 ? 10 : 0, i), 0);
    ASSERT_EQ(set_end_of_list(), 0);
    const auto stateQueries = [&] {
        int n = 0;
        for (const SimGalvoBoard::Command &c : boards[0].commands())
            n += c.code == 0x0101 ? 1 : 0;
        return n;
    };
    const int before = stateQueries();
    ASSERT_EQ(execute_list(1), 0);
    // The worker asks the board for room again and again.
    ASSERT_TRUE(waitUntil([&] { return stateQueries() >= before + 5; }));
    int state = 0, progress = -1;
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(get_status(&state, &progress), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    EXPECT_EQ(state & 3, 2) << "present and busy";
    EXPECT_EQ(static_cast<unsigned>(state) >> 24, 0u) << "no room";
    ASSERT_EQ(stop_execution(), 0);
    int bits = -1;
    EXPECT_TRUE(waitUntil([&] {
        read_status(&bits);
        return (bits & 0x100) == 0;
    })) << bits;
}

namespace {

int stateQueriesOf(SimGalvoBoard &board)
{
    int n = 0;
    for (const SimGalvoBoard::Command &c : board.commands())
        n += c.code == 0x0101 ? 1 : 0;
    return n;
}

bool listRunning()
{
    int bits = -1;
    read_status(&bits);
    return (bits & 0x100) != 0;
}

// Loads list 1 with enough marks to fill a few chunks and starts it.
void startLongList()
{
    ASSERT_EQ(load_list(1, 0), 0);
    for (int i = 0; i < 400; ++i)
        ASSERT_EQ(mark_abs(i % 2 ? 10 : 0, i), 0);
    ASSERT_EQ(set_end_of_list(), 0);
    ASSERT_EQ(execute_list(1), 0);
}

} // namespace

// A stop while the worker waits for room on a full board ends the run at once, its end-of-run
// home jump included (the board stays full), and each run after such a stop reaches the board
// once it has room again.
TEST_F(QrxExecutionTest, StopOnAFullBoardEndsTheRunAndTheNextRunReachesTheBoard)
{
    ASSERT_EQ(home_position(0, 0), 0);
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        boards[0].configure([](SimGalvoBoard::Knobs &k) { k.cacheKiB = 0; });
        const int before = stateQueriesOf(boards[0]);
        startLongList();
        ASSERT_TRUE(waitUntil([&] { return stateQueriesOf(boards[0]) >= before + 5; }));
        ASSERT_TRUE(listRunning());
        const auto stopped = std::chrono::steady_clock::now();
        ASSERT_EQ(stop_execution(), 0);
        EXPECT_LT(std::chrono::steady_clock::now() - stopped, std::chrono::seconds(5));
        // Far below the minute the worker would wait for room.
        ASSERT_TRUE(waitUntil([] { return !listRunning(); }, std::chrono::seconds(10)));
        std::lock_guard<std::mutex> idle(engine().runMutex);
        EXPECT_LT(std::chrono::steady_clock::now() - stopped, std::chrono::seconds(10));
    }
    boards[0].configure([](SimGalvoBoard::Knobs &k) { k.cacheKiB = 1000; });
    boards[0].clearRecords();
    ASSERT_EQ(load_list(1, 0), 0);
    ASSERT_EQ(jump_abs(5, 5), 0);
    ASSERT_EQ(mark_abs(7, 5), 0);
    ASSERT_EQ(set_end_of_list(), 0);
    runList1();
    // The jump and the mark of the list, then the home jump.
    const std::vector<std::uint16_t> codes = codesOf(listCommands());
    EXPECT_EQ(std::count(codes.begin(), codes.end(), 0x0241), 2) << ::testing::PrintToString(codes);
    EXPECT_EQ(std::count(codes.begin(), codes.end(), 0x0243), 1) << ::testing::PrintToString(codes);
}

namespace {

std::vector<std::vector<std::uint8_t>> bytesOf(const std::vector<SimGalvoBoard::Command> &commands)
{
    std::vector<std::vector<std::uint8_t>> out;
    for (const SimGalvoBoard::Command &c : commands)
        out.push_back(c.bytes);
    return out;
}

} // namespace

// A board that fills up (it marks slower than the list arrives) keeps the run waiting for room.
// Room again before the wait's bound: every command of the list reaches the board, in order, as
// on a board with room all along. Room only after three waits of the bound: the run ends at
// once, failed, with the board stopped and the card's last error set for the program to report;
// none of the run's later commands reaches the board, so what it marked has no gap. The lost
// chunk was dropped and the run went on (11 of 250 line commands reached such a board).
TEST_F(QrxExecutionTest, AFullBoardEndsTheRunAsFailedOnlyPastTheWaitForRoom)
{
    // Each run starts at the home position it ends at, so that all of them are the same list.
    const auto start = [] {
        ASSERT_EQ(load_list(1, 0), 0);
        ASSERT_EQ(jump_abs(0, 0), 0);
        for (int i = 0; i < 400; ++i)
            ASSERT_EQ(mark_abs(i % 2 ? 10 : 0, i), 0);
        ASSERT_EQ(set_end_of_list(), 0);
        ASSERT_EQ(execute_list(1), 0);
    };
    ASSERT_EQ(home_position(0, 0), 0);
    boards[0].clearRecords();
    start();
    ASSERT_TRUE(waitUntil([] { return !listRunning(); }));
    const auto reference = bytesOf(listCommands());
    // More than the first chunk of 23040 bytes: 1920 commands.
    ASSERT_GT(reference.size(), 1920u);
    ASSERT_EQ(get_last_error(), 0);

    const std::shared_ptr<Executor> executor = engine().executor();
    ASSERT_TRUE(executor);
    struct Case
    {
        const char *name;
        std::uint32_t boundMs;
        bool roomInTime;
    } cases[] = {
        {"room before the bound", Executor::kCacheWaitLimitMs, true},
        {"room after the bound", 300, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        executor->setCacheWaitLimit(c.boundMs);
        boards[0].clearRecords();
        // Full once it holds the first chunk.
        boards[0].configure([](SimGalvoBoard::Knobs &k) { k.fullAfterCommands = 100; });
        const int before = stateQueriesOf(boards[0]);
        start();
        if (c.roomInTime) {
            ASSERT_TRUE(waitUntil([&] { return stateQueriesOf(boards[0]) >= before + 5; }));
            ASSERT_TRUE(listRunning());
            boards[0].configure([](SimGalvoBoard::Knobs &k) { k.fullAfterCommands = -1; });
            ASSERT_TRUE(waitUntil([] { return !listRunning(); }));
            EXPECT_EQ(bytesOf(listCommands()), reference);
            EXPECT_EQ(get_last_error(), 0);
        } else {
            // Room again once the three waits for the second chunk have given up (each polls
            // every 10 ms until its bound), or the run has ended.
            const int polls = 3 * int(c.boundMs / 10 + 1);
            ASSERT_TRUE(waitUntil([&] { return !listRunning() || stateQueriesOf(boards[0]) >= before + polls + 3; }));
            boards[0].configure([](SimGalvoBoard::Knobs &k) { k.fullAfterCommands = -1; });
            ASSERT_TRUE(waitUntil([] { return !listRunning(); }));
            const auto taken = bytesOf(listCommands());
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            EXPECT_EQ(bytesOf(listCommands()), taken) << "nothing of the run after the room came back";
            ASSERT_LT(taken.size(), reference.size());
            EXPECT_TRUE(std::equal(taken.begin(), taken.end(), reference.begin())) << "the first chunk, whole";
            EXPECT_EQ(get_last_error(), 0x200001);
            const std::vector<std::uint16_t> immediate = codesOf(boards[0].commands());
            EXPECT_NE(std::find(immediate.begin(), immediate.end(), 0x0105), immediate.end()) << "the board is reset";
        }
        ASSERT_EQ(reset_error(0), 0);
    }
    executor->setCacheWaitLimit(Executor::kCacheWaitLimitMs);
}

// A stop in the middle of a long polyline (one list item) on a full board: the worker takes no
// further point of it, as it takes no further item, and lets go of the board at once, so the
// stop's reset follows within a moment; the whole rest of the run is left unsent. The worker went
// on through every point of the item first, with the board held (a second and more for these).
TEST_F(QrxExecutionTest, StopEndsARunInTheMiddleOfALongPolyline)
{
    constexpr int Points = 1000000;
    boards[0].configure([](SimGalvoBoard::Knobs &k) { k.fullAfterCommands = 100; });
    ASSERT_EQ(load_list(1, 0), 0);
    ASSERT_EQ(jump_abs(0, 0), 0);
    for (int i = 0; i < Points; ++i)
        ASSERT_EQ(mark_abs(i % 2 ? 10 : 0, i % 1000), 0);
    ASSERT_EQ(set_end_of_list(), 0);
    const int before = stateQueriesOf(boards[0]);
    ASSERT_EQ(execute_list(1), 0);
    // The first chunk is on the board and the worker waits for room for the next.
    ASSERT_TRUE(waitUntil([&] { return stateQueriesOf(boards[0]) >= before + 5; }));
    const std::size_t taken = boards[0].listCommands().size();
    const auto stopped = std::chrono::steady_clock::now();
    EXPECT_EQ(stop_execution(), 0);
    const auto stopMs =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - stopped).count();
    // Going through the rest of the item took 1.3 s in the Release build (longer in the
    // sanitizer build); a stop between points takes a few milliseconds, some 200 on a loaded
    // machine.
    EXPECT_LT(stopMs, 700);
    ASSERT_TRUE(waitUntil([] { return !listRunning(); }));
    EXPECT_LT(taken, std::size_t(Points));
    EXPECT_EQ(boards[0].listCommands().size(), taken) << "nothing of the run after the stop";
}

// A paused run is stopped by a restart of its list and a reset right after it. The worker, waiting
// for room on a board that is full only because it is paused, finds room at the restart; it holds
// the run's next chunk, so a stop that comes a moment late still resets the board before any of it
// arrives. The chunk went out at once (once 108 commands between the restart and the reset, on a
// loaded machine), and the resumed board marked them until the reset.
TEST_F(QrxExecutionTest, AStopJustAfterARestartOfAPausedRunResetsBeforeTheNextChunk)
{
    const std::shared_ptr<Executor> executor = engine().executor();
    ASSERT_TRUE(executor);
    boards[0].configure([](SimGalvoBoard::Knobs &k) {
        k.fullAfterCommands = 100;
        k.fullWhilePaused = true;
    });
    ASSERT_EQ(load_list(1, 0), 0);
    // Three chunks of 1920 commands and more.
    for (int i = 0; i < 5000; ++i)
        ASSERT_EQ(mark_abs(i % 2 ? 10 : 0, i % 1000), 0);
    ASSERT_EQ(set_end_of_list(), 0);
    const int before = stateQueriesOf(boards[0]);
    ASSERT_EQ(execute_list(1), 0);
    ASSERT_TRUE(waitUntil([&] { return stateQueriesOf(boards[0]) >= before + 5; })) << "the worker waits for room";
    ASSERT_EQ(pause_list(), 0);
    boards[0].configure([](SimGalvoBoard::Knobs &k) { k.fullAfterCommands = -1; });
    const int paused = stateQueriesOf(boards[0]);
    ASSERT_TRUE(waitUntil([&] { return stateQueriesOf(boards[0]) >= paused + 3; })) << "and still waits, paused";
    const std::size_t taken = boards[0].listCommands().size();
    ASSERT_GT(taken, 0u);

    ASSERT_EQ(restart_list(), 0);
    // The moment a late stop comes: the worker has found room.
    ASSERT_TRUE(waitUntil([&] { return executor->waitingOutAHold() || boards[0].listCommands().size() > taken; }));
    EXPECT_EQ(boards[0].listCommands().size(), taken) << "the next chunk went out before the stop";
    ASSERT_EQ(stop_execution(), 0);
    ASSERT_TRUE(waitUntil([] { return !listRunning(); }));
    EXPECT_EQ(boards[0].listCommands().size(), taken) << "nothing of the run after the restart";

    // A restart that no stop follows goes on with the run once the hold is over, every command
    // of it sent as in a run never paused.
    ASSERT_EQ(home_position(0, 0), 0);
    const auto start = [] {
        ASSERT_EQ(load_list(1, 0), 0);
        ASSERT_EQ(jump_abs(0, 0), 0);
        for (int i = 0; i < 5000; ++i)
            ASSERT_EQ(mark_abs(i % 2 ? 10 : 0, i % 1000), 0);
        ASSERT_EQ(set_end_of_list(), 0);
        ASSERT_EQ(execute_list(1), 0);
    };
    // The first run ends at home, where the next two start.
    for (int warm = 0; warm < 2; ++warm) {
        boards[0].clearRecords();
        start();
        ASSERT_TRUE(waitUntil([] { return !listRunning(); }));
    }
    const auto reference = bytesOf(boards[0].listCommands());
    boards[0].clearRecords();
    start();
    ASSERT_EQ(pause_list(), 0);
    ASSERT_EQ(restart_list(), 0);
    ASSERT_TRUE(waitUntil([] { return !listRunning(); }));
    EXPECT_EQ(bytesOf(boards[0].listCommands()), reference);
}

// A Resume: the restart of a paused run holds the run's next chunk only until the host's next
// call has ended, whatever that call is, so a board that holds little marks on without a gap. The
// hold lasted 250 ms whatever came, and a board with less than that in its cache ran dry.
TEST_F(QrxExecutionTest, TheHostsNextCallAfterARestartLetsTheRunGoOn)
{
    const std::shared_ptr<Executor> executor = engine().executor();
    ASSERT_TRUE(executor);
    boards[0].configure([](SimGalvoBoard::Knobs &k) {
        k.fullAfterCommands = 100;
        k.fullWhilePaused = true;
    });
    ASSERT_EQ(load_list(1, 0), 0);
    for (int i = 0; i < 5000; ++i)
        ASSERT_EQ(mark_abs(i % 2 ? 10 : 0, i % 1000), 0);
    ASSERT_EQ(set_end_of_list(), 0);
    const int before = stateQueriesOf(boards[0]);
    ASSERT_EQ(execute_list(1), 0);
    ASSERT_TRUE(waitUntil([&] { return stateQueriesOf(boards[0]) >= before + 5; })) << "the worker waits for room";
    ASSERT_EQ(pause_list(), 0);
    boards[0].configure([](SimGalvoBoard::Knobs &k) { k.fullAfterCommands = -1; });
    const std::size_t taken = boards[0].listCommands().size();

    ASSERT_EQ(restart_list(), 0);
    ASSERT_TRUE(waitUntil([&] { return executor->waitingOutAHold() || boards[0].listCommands().size() > taken; }));
    EXPECT_EQ(boards[0].listCommands().size(), taken) << "held until the next call";
    int bits = 0;
    ASSERT_EQ(read_status(&bits), 0);
    const auto asked = std::chrono::steady_clock::now();
    ASSERT_TRUE(waitUntil([&] { return boards[0].listCommands().size() > taken; }));
    // Some milliseconds here; the fault's hold ran on to 250 ms after the restart.
    EXPECT_LT(std::chrono::steady_clock::now() - asked, std::chrono::milliseconds(150));
    ASSERT_TRUE(waitUntil([] { return !listRunning(); }));
}

// Every wait of the worker that holds the board lets a host's status read and input read answer
// at once, from the wait's last read of the board: busy, with the free cache that read found, and
// the inputs. The window polls both while a job runs. The waits: for room on a board with 8 KiB
// free (a chunk needs twice its size and 10000 bytes more); for the list's end on a board that
// marks what it holds at 2 kB/s and reports its list running meanwhile (1000 KiB, of which the
// list holds well under 200); and waiting out the hold after the restart of a paused run, whose
// last read found the whole 1000 KiB free. The fault: a status read waited 100 ms and then
// answered busy with no room; an input read waited for the card as long as the wait held it (the
// room wait up to a minute, a list's last stretch to its end, the hold its 250 ms).
TEST_F(QrxExecutionTest, EveryWaitOfTheWorkerLetsStatusAndInputReadsAnswerAtOnce)
{
    enum class Wait { Room, Finish, Hold };
    struct Case
    {
        const char *name;
        Wait wait;
        bool inputs;
    };
    const Case cases[] = {
        {"status in the room wait", Wait::Room, false},    {"inputs in the room wait", Wait::Room, true},
        {"status in the finish wait", Wait::Finish, false}, {"inputs in the finish wait", Wait::Finish, true},
        {"status in the hold", Wait::Hold, false},         {"inputs in the hold", Wait::Hold, true},
    };
    const std::shared_ptr<Executor> executor = engine().executor();
    ASSERT_TRUE(executor);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        boards[0].configure([&](SimGalvoBoard::Knobs &k) {
            k.inputs = 0x05;
            k.cacheKiB = c.wait == Wait::Room ? 8 : 1000;
            k.marksBytesPerSecond = c.wait == Wait::Finish ? 2000 : 0;
            k.fullAfterCommands = c.wait == Wait::Hold ? 100 : -1;
            k.fullWhilePaused = c.wait == Wait::Hold;
        });
        const int before = stateQueriesOf(boards[0]);
        if (c.wait == Wait::Hold) {
            ASSERT_EQ(load_list(1, 0), 0);
            for (int i = 0; i < 5000; ++i)
                ASSERT_EQ(mark_abs(i % 2 ? 10 : 0, i % 1000), 0);
            ASSERT_EQ(set_end_of_list(), 0);
            ASSERT_EQ(execute_list(1), 0);
        } else {
            ASSERT_NO_FATAL_FAILURE(startLongList());
        }
        ASSERT_TRUE(waitUntil([&] { return stateQueriesOf(boards[0]) >= before + 5; })) << "the worker waits";
        if (c.wait == Wait::Hold) {
            ASSERT_EQ(pause_list(), 0);
            boards[0].configure([](SimGalvoBoard::Knobs &k) { k.fullAfterCommands = -1; });
            const std::size_t taken = boards[0].listCommands().size();
            ASSERT_EQ(restart_list(), 0);
            ASSERT_TRUE(waitUntil([&] { return executor->waitingOutAHold(); }));
            ASSERT_EQ(boards[0].listCommands().size(), taken) << "held until the next call";
        }
        if (c.inputs) {
            auto read = std::async(std::launch::async, [] { return read_io_port(); });
            // Microseconds here; the hold, the shortest wait, held the fault's read 250 ms.
            const bool answered = read.wait_for(std::chrono::milliseconds(150)) == std::future_status::ready;
            ASSERT_EQ(stop_execution(), 0);
            EXPECT_TRUE(answered) << "the read waited for the card";
            EXPECT_EQ(read.get(), 0x05);
        } else {
            int state = 0, progress = -1;
            ASSERT_EQ(get_status(&state, &progress), 0);
            ASSERT_EQ(stop_execution(), 0);
            EXPECT_EQ(state & 3, 2) << "present and busy";
            // From the wait's read: the fault's answer after its 100 ms had none.
            const unsigned free4KiB = static_cast<unsigned>(state) >> 24;
            if (c.wait == Wait::Room)
                EXPECT_EQ(free4KiB, 2u);
            else if (c.wait == Wait::Hold)
                EXPECT_EQ(free4KiB, 250u);
            else
                EXPECT_GE(free4KiB, 200u);
        }
        ASSERT_TRUE(waitUntil([] { return !listRunning(); }));
    }
}

// The worker holds the board outside any wait while it sends a job's chunks, item after item,
// then through the list's last stretch. An input read that found it held past the status read's
// wait waited for the board: on a loaded machine the window's poll of the start input was held
// until the job's end. It answers the last inputs read instead, and the board's own once free.
TEST_F(QrxExecutionTest, AnInputReadWhileTheBoardIsHeldOutsideAWaitAnswersTheLastInputs)
{
    boards[0].configure([](SimGalvoBoard::Knobs &k) { k.inputs = 0x5A; });
    ASSERT_EQ(read_io_port(), 0x5A);
    boards[0].configure([](SimGalvoBoard::Knobs &k) { k.inputs = 0x33; });
    std::future<int> read;
    bool answered = false;
    {
        const std::lock_guard<std::recursive_timed_mutex> held(engine().boardLock);
        read = std::async(std::launch::async, [] { return read_io_port(); });
        // The read's own wait is a tenth of a second; the fault's read waited as long as this hold.
        answered = read.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    }
    ASSERT_TRUE(answered) << "the read waited for the board";
    EXPECT_EQ(read.get(), 0x5A);
    EXPECT_EQ(read_io_port(), 0x33);
}

// A host call waiting for room on a full board holds the board; a stop from another thread ends
// that wait instead of queuing behind it.
TEST_F(QrxExecutionTest, StopEndsAHostCallWaitingOnAFullBoard)
{
    boards[0].configure([](SimGalvoBoard::Knobs &k) { k.cacheKiB = 0; });
    const int before = stateQueriesOf(boards[0]);
    std::thread mover([] { goto_xy(5, 5); });
    const bool waiting = waitUntil([&] { return stateQueriesOf(boards[0]) >= before + 5; });
    const auto stopped = std::chrono::steady_clock::now();
    EXPECT_EQ(stop_execution(), 0);
    mover.join();
    EXPECT_TRUE(waiting);
    EXPECT_LT(std::chrono::steady_clock::now() - stopped, std::chrono::seconds(10));
}

// A card let go during a run (as a lost card is) has no board of its own, but the run keeps
// going with the one it started with: a stop still reaches it and ends it on a full board, where
// the worker would wait a minute for room. Without a run, the stop is refused.
TEST_F(QrxExecutionTest, StopReachesTheRunOfACardLetGoDuringIt)
{
    ASSERT_EQ(release_card(0), 0);
    EXPECT_EQ(stop_execution(), 0x230000) << "no board and no run";
    ASSERT_EQ(acquire_card(0), 0);

    ASSERT_EQ(home_position(0, 0), 0);
    boards[0].configure([](SimGalvoBoard::Knobs &k) { k.cacheKiB = 0; });
    const int before = stateQueriesOf(boards[0]);
    startLongList();
    ASSERT_TRUE(waitUntil([&] { return stateQueriesOf(boards[0]) >= before + 5; }));
    ASSERT_EQ(release_card(0), 0);
    const auto executing = [this] {
        std::lock_guard<std::recursive_mutex> tables(engine().tableLock);
        return engine().list(0).executing;
    };
    ASSERT_TRUE(executing());
    const auto stopped = std::chrono::steady_clock::now();
    EXPECT_EQ(stop_execution(), 0);
    ASSERT_TRUE(waitUntil([&] { return !executing(); }, std::chrono::seconds(10)));
    EXPECT_LT(std::chrono::steady_clock::now() - stopped, std::chrono::seconds(10));
    EXPECT_EQ(stop_execution(), 0x230000) << "the run has ended";
}

// The red light's looping list, its loop quit and the run stopped before the card's worker has
// started it: the worker is held where it takes the board to start the list until both are in.
// Once let go it starts nothing: none of the list's moves reaches the board, the card goes idle
// with its loop off, and stays so.
TEST_F(QrxExecutionTest, AStopBeforeTheWorkerStartsALoopingListEndsItUnrun)
{
    ASSERT_EQ(set_start_list(1), 0);
    ASSERT_EQ(start_loop(), 0);
    ASSERT_EQ(auto_change(), 0);
    ASSERT_EQ(jump_abs(5, 5), 0);
    ASSERT_EQ(mark_abs(7, 5), 0);
    ASSERT_EQ(set_end_of_list(), 0);
    boards[0].clearRecords();
    {
        const std::lock_guard<std::recursive_timed_mutex> held(engine().boardLock);
        ASSERT_EQ(execute_list(1), 0);
        // Time for the worker to wake and come to the board; it cannot pass it either way.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        ASSERT_TRUE(listRunning());
        ASSERT_EQ(quit_loop(), 0);
        ASSERT_EQ(stop_execution(), 0);
    }
    ASSERT_TRUE(waitUntil([] { return !listRunning(); }));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    int bits = -1;
    ASSERT_EQ(read_status(&bits), 0);
    EXPECT_EQ(bits & (0x8 | 0x100), 0) << bits;
    const std::vector<std::uint16_t> codes = codesOf(listCommands());
    EXPECT_EQ(std::count(codes.begin(), codes.end(), 0x0241), 0) << ::testing::PrintToString(codes);
    EXPECT_EQ(std::count(codes.begin(), codes.end(), 0x0243), 0) << ::testing::PrintToString(codes);
}

// Closing the library while a run waits for room on a full board does not wait for the board.
TEST_F(QrxExecutionTest, FreeDllDuringARunOnAFullBoardEndsAtOnce)
{
    ASSERT_EQ(home_position(0, 0), 0);
    boards[0].configure([](SimGalvoBoard::Knobs &k) { k.cacheKiB = 0; });
    const int before = stateQueriesOf(boards[0]);
    startLongList();
    ASSERT_TRUE(waitUntil([&] { return stateQueriesOf(boards[0]) >= before + 5; }));
    const auto closing = std::chrono::steady_clock::now();
    ASSERT_EQ(free_dll(), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - closing, std::chrono::seconds(10));
}

TEST_F(QrxExecutionTest, StandbyReadsBackThePeriodFromTheStoredFrequency)
{
    ASSERT_EQ(set_standby(3, 10), 0);
    int period = 0, length = 0;
    ASSERT_EQ(get_standby(&period, &length), 0);
    EXPECT_EQ(period, 3);
    EXPECT_EQ(length, 10);
    // A period of 0 changes nothing.
    EXPECT_EQ(set_standby(0, 99), 0x210001);
    EXPECT_EQ(set_laser_pulses_ctrl(0, 5, 1), 0x210001);
    ASSERT_EQ(get_standby(&period, &length), 0);
    EXPECT_EQ(length, 10);
    EXPECT_EQ(engine().currentPen().laserFreq, 30.0f);
    EXPECT_EQ(get_standby(nullptr, &length), 0x210001);
}

TEST_F(QrxExecutionTest, ImmediateSettingsKeepTheirValues)
{
    ASSERT_EQ(set_angle(0, 12.5), 0);
    EXPECT_EQ(engine().lmcParam.galvoParam.rotateAngle, 12.5f);
    ASSERT_EQ(set_offset(0, 1.5, -2.5), 0);
    EXPECT_EQ(engine().lmcParam.galvoParam.offset.y, -2.5);
    ASSERT_EQ(set_delay_mode(0, 10, 20, 3.5), 0);
    EXPECT_FALSE(engine().currentPen().bChangeCornerDelay);
    EXPECT_EQ(engine().currentPen().jumpMaxDist, 3.5f);
    // Nanoseconds, as the list form takes them: 40 µs is 25 kHz, the pulse 7 µs.
    ASSERT_EQ(set_laser_pulses_ctrl(40000, 7000, 3), 0);
    EXPECT_EQ(engine().currentPen().laserFreq, 25.0f);
    EXPECT_EQ(engine().currentPen().pulseWidth, 7.0f);
    ASSERT_EQ(set_manual_correction_params(1, 2, 3, 4, 5, 6, 7, 8), 0);
    EXPECT_EQ(engine().lmcParam.galvoParam.boxCorPar.trapeY, 8);
    ASSERT_EQ(set_scanahead_params(150, 1, 0, 1, 30, 1, 2), 0);
    EXPECT_EQ(engine().lmcParam.galvoParam.galvoSize, 150);
    EXPECT_EQ(engine().lmcParam.galvoParam.calPar.lenYInvert, 1);
    ASSERT_EQ(home_position(3, 4), 0);
    EXPECT_TRUE(engine().homeAtEnd);
    EXPECT_EQ(select_cor_table(1), 0);
    EXPECT_EQ(n_select_cor_table(6, 1), 0x230000);
    EXPECT_EQ(n_get_axis_status(6, nullptr, nullptr, nullptr), 0x230000);
}

TEST_F(QrxExecutionTest, AListEndsWithTheHomeJumpOutsideLoopMode)
{
    ASSERT_EQ(home_position(0, 0), 0);
    ASSERT_EQ(set_start_list(1), 0);
    ASSERT_EQ(jump_abs(10, 0), 0);
    ASSERT_EQ(set_end_of_list(), 0);
    boards[0].clearRecords();
    runList1();
    const auto moves = listCommands();
    ASSERT_GE(moves.size(), 3u);
    // The home jump of 10 units, then the delay of one µs.
    EXPECT_EQ(moves[moves.size() - 2].code, 0x0241);
    EXPECT_EQ(field(moves[moves.size() - 2], 2), 2500);
    EXPECT_EQ(moves.back().code, 0x0242);
    EXPECT_EQ(engine().lastPoint.x, 0);
}

TEST_F(QrxExecutionTest, PortsAndCountersReachTheBoard)
{
    boards[0].configure([](SimGalvoBoard::Knobs &k) {
        k.inputs = 0x5A;
        k.outputs = 0x0102;
    });
    EXPECT_EQ(read_io_port(), 0x5A);
    EXPECT_EQ(get_io_status(), 0x0102);
    EXPECT_EQ(n_read_io_port(8), 0xFFFF);
    EXPECT_EQ(n_get_io_status(8), 0);
    boards[0].clearRecords();
    ASSERT_EQ(write_io_port_mask(0x3, 0x5), 0);
    std::vector<std::uint16_t> codes = codesOf(boards[0].commands());
    EXPECT_EQ(std::count(codes.begin(), codes.end(), 0x0111), 2);
    ASSERT_EQ(release_card(0), 0);
    EXPECT_EQ(read_io_port(), 0xFFFF);
    EXPECT_EQ(get_io_status(), 0);
    EXPECT_EQ(write_io_port(1), 0x230000);
}

TEST_F(QrxExecutionTest, AxisStatusPacksTheFlagsOfBothAxes)
{
    // The board reports no axis signal, so every flag is set, and raw counters of 0, which lie
    // 0x40000000 below the counters' zero.
    int bits = 0, pos0 = 1, pos1 = 1;
    ASSERT_EQ(get_axis_status(&bits, &pos0, &pos1), 0);
    EXPECT_EQ(bits, 0x0F0F);
    EXPECT_EQ(pos0, 0x40000000);
    EXPECT_EQ(pos1, 0x40000000);
    EXPECT_EQ(get_axis_status(nullptr, &pos0, &pos1), 0x210001);
}

TEST_F(QrxExecutionTest, StubsAndSecondNamesAnswerAsTheirCode)
{
    EXPECT_EQ(execute_list_1(), 0x210001);
    EXPECT_EQ(n_execute_list_1(0), 0x210001);
    EXPECT_EQ(list_continue(), 0);
    ASSERT_EQ(stop_list(), 0);
    EXPECT_TRUE(engine().paused);
    ASSERT_EQ(restart_list(), 0);
    EXPECT_FALSE(engine().paused);
    ASSERT_EQ(set_start_list(2), 0);
    ASSERT_EQ(set_end_of_list(), 0);
    // execute_list_2 runs the first list.
    ASSERT_EQ(set_start_list(1), 0);
    ASSERT_EQ(long_delay(5), 0);
    ASSERT_EQ(set_end_of_list(), 0);
    boards[0].clearRecords();
    ASSERT_EQ(execute_list_2(), 0);
    EXPECT_TRUE(waitUntil([this] { return engine().lists[0].items.empty() && listCommands().size() == 1; }));
}

} // namespace

namespace {

TEST_F(QrxTest, AProtocolOneBoardCostsEighteenBytesAndReportsItsCacheInKiB)
{
    attachUsbBoards(1);
    boards[0].configure([](SimGalvoBoard::Knobs &k) {
        k.protocol = 1;
        k.cacheKiB = 2000;
    });
    ASSERT_EQ(init_dll(), 0);
    ASSERT_NE(qrx::boardOf(0), nullptr);
    EXPECT_EQ(qrx::boardOf(0)->getProtVer(), 7);
    int state = 0, progress = 0;
    ASSERT_EQ(get_status(&state, &progress), 0);
    // 2000 / 4 is 500, of which the status word keeps the low eight bits.
    EXPECT_EQ(static_cast<unsigned>(state) >> 24, 244u);
    ASSERT_EQ(set_start_list(1), 0);
    ASSERT_EQ(long_delay(5), 0);
    EXPECT_EQ(get_input_pointer(), 18);
    ASSERT_EQ(set_end_of_list(), 0);
    boards[0].clearRecords();
    runList1();
    EXPECT_FALSE(listCommands().empty());
}

} // namespace

namespace {

// A long run on a board that acks each chunk late, as over a link slower than loopback: the
// worker spends its time sending one chunk after the other (a state read before each), with no
// wait on the board, and never lets go of the card for long. One polyline of 200000 points: one
// item. Protocol 0 sends 1920 commands a chunk, protocol 1 27 (500 bytes of 18).
class ChunksGoingOut : public QrxTest, public ::testing::WithParamInterface<std::tuple<int, bool>>
{
protected:
    int protocol() const { return std::get<0>(GetParam()); }
    bool stopping() const { return std::get<1>(GetParam()); }
    int chunkCommands() const { return protocol() == 0 ? 23040 / 12 : 500 / 18; }
    void SetUp() override
    {
        QrxTest::SetUp();
        attachUsbBoards(1);
        const int p = protocol();
        boards[0].configure([p](SimGalvoBoard::Knobs &k) {
            k.protocol = p;
            k.inputs = 0x05;
            // Some 50 chunks a second on protocol 0, some 400 on protocol 1: seconds of sending.
            k.dataAckDelayUs = p == 0 ? 20000 : 2000;
        });
        ASSERT_EQ(init_dll(), 0);
    }
    bool isPause(const SimGalvoBoard::Command &c, bool pause) const
    {
        if (c.fromList || c.bytes.size() < 4)
            return false;
        if (protocol() == 0)
            return c.code == 0x0125 && c.bytes[2] == (pause ? 0x55 : 0);
        return c.code == 0xAA2C && (c.bytes[2] << 8 | c.bytes[3]) == (pause ? 0x0500 : 0);
    }
    bool isReset(const SimGalvoBoard::Command &c) const
    {
        return !c.fromList && c.code == (protocol() == 0 ? 0x0105 : 0xAA10);
    }
    // The list commands the board took after the first command `is` picks; -1: none such.
    template <class Pick>
    int listCommandsAfter(Pick is)
    {
        int n = -1;
        for (const SimGalvoBoard::Command &c : boards[0].taken()) {
            if (n < 0 && is(c))
                n = 0;
            else if (n >= 0 && c.fromList)
                ++n;
        }
        return n;
    }
};

} // namespace

// While the chunks go out, a host's status, input and axis reads answer at once, from what was
// last read; a pause sent meanwhile lets at most the chunk already on its way reach the board
// after it, and nothing more until the restart; a stop's reset comes at once, nothing of the run
// after it. The faults: a status or input read waited 100 ms for the card each, an axis read until
// the item's end (the whole polyline); the worker went on sending the rest of a long item to the
// paused board.
TEST_P(ChunksGoingOut, ReadsAnswerAtOnceAndAPauseOrAStopEndsTheSending)
{
    int axisBits = 0, pos0 = 0, pos1 = 0;
    ASSERT_EQ(get_axis_status(&axisBits, &pos0, &pos1), 0);
    ASSERT_EQ(axisBits, 0x0F0F);
    // The simulated board reports its inputs on protocol 0 only.
    const int inputs = read_io_port();
    ASSERT_EQ(inputs, protocol() == 0 ? 0x05 : 0);
    ASSERT_EQ(load_list(1, 0), 0);
    ASSERT_EQ(jump_abs(0, 0), 0);
    for (int i = 0; i < 200000; ++i)
        ASSERT_EQ(mark_abs(i % 2 ? 10 : 0, i % 1000), 0);
    ASSERT_EQ(set_end_of_list(), 0);
    ASSERT_EQ(execute_list(1), 0);
    ASSERT_TRUE(waitUntil([&] { return int(listCommands().size()) >= 3 * chunkCommands(); }));

    using Clock = std::chrono::steady_clock;
    const Clock::time_point readsFrom = Clock::now();
    for (int round = 0; round < 20; ++round) {
        int state = 0, progress = 0, bits = -1;
        ASSERT_EQ(get_status(&state, &progress), 0);
        EXPECT_EQ(state & 3, 2) << "present and busy";
        EXPECT_EQ(read_io_port(), inputs);
        ASSERT_EQ(get_axis_status(&bits, &pos0, &pos1), 0);
        EXPECT_EQ(bits, 0x0F0F) << "the axes as last read";
    }
    // Microseconds each; the fault's status and input reads alone took 4 s.
    EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - readsFrom).count(), 1000);
    ASSERT_TRUE(listRunning()) << "the run still sends";

    const Clock::time_point asked = Clock::now();
    if (stopping()) {
        ASSERT_EQ(stop_execution(), 0);
        ASSERT_TRUE(waitUntil([] { return !listRunning(); }));
        const auto taken = boards[0].taken();
        const auto reset = std::find_if(taken.begin(), taken.end(),
                                        [&](const auto &c) { return c.at >= asked && isReset(c); });
        ASSERT_NE(reset, taken.end()) << "the reset reached the board";
        // A chunk's ack, 20 ms at most, and what the worker's item takes to see the stop.
        EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(reset->at - asked).count(), 300);
        EXPECT_EQ(listCommandsAfter([&](const auto &c) { return c.at >= asked && isReset(c); }), 0)
            << "nothing of the run after the reset";
        return;
    }
    ASSERT_EQ(pause_list(), 0);
    ASSERT_TRUE(waitUntil([&] { return listCommandsAfter([&](const auto &c) { return isPause(c, true); }) >= 0; }));
    // Some chunks' time of the fault's sending.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const int afterPause = listCommandsAfter([&](const auto &c) { return isPause(c, true); });
    EXPECT_LE(afterPause, chunkCommands()) << "only the chunk on its way when the pause came";
    ASSERT_TRUE(listRunning());
    const std::size_t paused = listCommands().size();
    ASSERT_EQ(restart_list(), 0);
    int bits = 0;
    ASSERT_EQ(read_status(&bits), 0);
    EXPECT_TRUE(waitUntil([&] { return listCommands().size() > paused; })) << "the resumed run goes on";
    ASSERT_EQ(stop_execution(), 0);
    ASSERT_TRUE(waitUntil([] { return !listRunning(); }));
}

INSTANTIATE_TEST_SUITE_P(BoardProtocols, ChunksGoingOut, ::testing::Combine(::testing::Values(0, 1), ::testing::Bool()),
                         [](const ::testing::TestParamInfo<std::tuple<int, bool>> &info) {
                             return "Protocol" + std::to_string(std::get<0>(info.param))
                                 + (std::get<1>(info.param) ? "Stop" : "Pause");
                         });

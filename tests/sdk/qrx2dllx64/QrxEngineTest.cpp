// The card list engine and its conversions: lists loaded through the exports, run by the worker
// through the protocol 0 Executor to the simulated board, whose decoded list commands are
// compared. Moves: code 0x0241 jump, 0x0243 mark, 0x0242 and 0x0244 zero moves carrying a
// delay; steps in bytes 2-3, delay in bytes 10-11.
#include "QrxTestSupport.h"

#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

constexpr std::uint16_t kJump = 0x0241;
constexpr std::uint16_t kMark = 0x0243;
constexpr std::uint16_t kDelay = 0x0242;
constexpr std::uint16_t kDwell = 0x0244;

class QrxEngineTest : public QrxTest
{
protected:
    void SetUp() override
    {
        QrxTest::SetUp();
        attachUsbBoards(1);
        ASSERT_EQ(init_dll(), 0);
        ASSERT_EQ(set_start_list(1), 0);
    }
    // Closes list 1, runs it and answers the moves the board took.
    std::vector<SimGalvoBoard::Command> run()
    {
        EXPECT_EQ(set_end_of_list(), 0);
        boards[0].clearRecords();
        runList1();
        return listCommands();
    }
    static std::vector<SimGalvoBoard::Command> only(const std::vector<SimGalvoBoard::Command> &all,
                                                    std::uint16_t code)
    {
        std::vector<SimGalvoBoard::Command> out;
        for (const auto &c : all)
            if (c.code == code)
                out.push_back(c);
        return out;
    }
};

TEST_F(QrxEngineTest, JumpStepsAndDelayFollowTheDistance)
{
    struct Case
    {
        double x;
        std::uint16_t steps, delay;
    };
    // Jump speed 4000, delays 100 to 500 over 20 units, from the engine's start at (0, 0).
    const Case cases[] = {
        {10, 2500, 300}, // 10e6 / 4000; 400 * 10 / 20 + 100
        {40, 7500, 500}, // 30 units: beyond the distance, the longest delay
        {40, 1, 100},    // length 0: one step, the shortest delay
    };
    for (const Case &c : cases)
        ASSERT_EQ(jump_abs(c.x, 0), 0);
    const auto jumps = only(run(), kJump);
    ASSERT_EQ(jumps.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(field(jumps[i], 2), cases[i].steps) << i;
        EXPECT_EQ(field(jumps[i], 10), cases[i].delay) << i;
    }
}

TEST_F(QrxEngineTest, AMarkIsCutAtTheSegmentLimitWithCornerDelays)
{
    struct Case
    {
        bool changeCorner;
        std::uint16_t innerDelay;
    };
    for (const Case &c : {Case{true, 0}, Case{false, 80}}) {
        engine().currentPen().bChangeCornerDelay = c.changeCorner;
        ASSERT_EQ(jump_abs(0, 0), 0);
        ASSERT_EQ(mark_abs(5, 0), 0);
        const auto moves = run();
        ASSERT_EQ(codesOf(moves), (std::vector<std::uint16_t>{kJump, kMark, kMark, kMark})) << c.changeCorner;
        // 5 / 3 units at 2000: 833 µs each; the last mark ends with the laser-off delay.
        for (int i = 1; i <= 3; ++i)
            EXPECT_EQ(field(moves[i], 2), 833) << i;
        EXPECT_EQ(field(moves[1], 10), c.innerDelay);
        EXPECT_EQ(field(moves[2], 10), c.innerDelay);
        EXPECT_EQ(field(moves[3], 10), 100);
        ASSERT_EQ(set_start_list(1), 0);
    }
}

TEST_F(QrxEngineTest, CornerDelayGrowsWithTheTurn)
{
    struct Case
    {
        double x, y;
        std::uint16_t delay;
    };
    // From (0, 0) to (1, 0), then on to the point: a right angle, a reversal, straight on.
    for (const Case &c : {Case{1, 1, 80}, Case{0, 0, 160}, Case{2, 0, 0}}) {
        ASSERT_EQ(jump_abs(0, 0), 0);
        ASSERT_EQ(mark_abs(1, 0), 0);
        ASSERT_EQ(mark_abs(c.x, c.y), 0);
        const auto marks = only(run(), kMark);
        ASSERT_EQ(marks.size(), 2u);
        EXPECT_EQ(field(marks[0], 10), c.delay) << c.x << "," << c.y;
        ASSERT_EQ(set_start_list(1), 0);
    }
}

// A jump that takes longer than one command's 65535 steps goes in equal parts at its speed; held
// at 65535 steps it would run faster than asked (14 units at 10 per second at 214 per second).
TEST_F(QrxEngineTest, ALongSlowJumpGoesInPartsThatKeepItsSpeed)
{
    struct Case
    {
        float speed;
        double x;
        std::size_t parts;
        std::uint16_t steps, delay;
    } cases[] = {
        // The delay of the whole jump: 400 × x / 20 + 100.
        {0.0f, 10, 1526, 65531, 300}, // the slowest 0.1: 10^8 µs in ceil(10^8 / 65535) parts of 65530.8
        {10.0f, 14, 22, 63636, 380},  // 1.4 s in ceil(21.36) parts of 14 / 22 units: 63636.4 µs
        {4000.0f, 10, 1, 2500, 300},  // fits one command
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.speed);
        ASSERT_EQ(set_jump_speed(4000), 0);
        ASSERT_EQ(jump_abs(0, 0), 0);
        ASSERT_EQ(set_jump_speed(c.speed), 0);
        ASSERT_EQ(jump_abs(c.x, 0), 0);
        const auto all = only(run(), kJump);
        ASSERT_EQ(all.size(), c.parts + 1);
        std::vector<int> xs;
        for (std::size_t i = 1; i < all.size(); ++i) {
            EXPECT_EQ(field(all[i], 2), c.steps) << i;
            // Only the last part waits the jump delay.
            EXPECT_EQ(field(all[i], 10), i + 1 < all.size() ? 0 : c.delay) << i;
            xs.push_back(field(all[i], 4));
        }
        // Evenly spaced on the way, within a device unit.
        for (std::size_t i = 1; i + 1 < xs.size(); ++i)
            EXPECT_NEAR(xs[i + 1] - xs[i], xs[1] - xs[0], 1) << i;
        ASSERT_EQ(set_start_list(1), 0);
    }
}

// The jump delays of a delay-mode item hold for the jumps after it, not for those before; a
// delay past one command's 65535 µs waits out the rest after the jump.
TEST_F(QrxEngineTest, DelayModeItemsGiveTheJumpsAfterThemTheirDelays)
{
    ASSERT_EQ(set_delay_mode_list(0, 5000, 6000, 10), 0);
    ASSERT_EQ(jump_abs(5, 0), 0); // 1000 × 5 / 10 + 5000
    ASSERT_EQ(set_delay_mode_list(0, 10000, 200000, 10), 0);
    ASSERT_EQ(jump_abs(15, 0), 0); // 10 units: the longest, 200000
    ASSERT_EQ(set_delay_mode_list(0, 0, 0, 10), 0);
    ASSERT_EQ(jump_abs(20, 0), 0);
    const auto moves = run();
    std::vector<std::uint32_t> waits; // per jump: its delay and the zero moves' after it
    for (const auto &c : moves) {
        if (c.code == kJump)
            waits.push_back(field(c, 10));
        else if (c.code == kDelay && !waits.empty())
            waits.back() += field(c, 2) + field(c, 10);
    }
    EXPECT_EQ(waits, (std::vector<std::uint32_t>{5500, 200000, 0}));
    // Set by the items as the run went: the pen keeps the last ones.
    EXPECT_EQ(engine().currentPen().jumpMaxDelay, 0);
}

// A list is run with the items it held when it was started: reopening it at once for the next
// load (as a frame does, round after round) neither empties the run nor hands it the new items.
TEST_F(QrxEngineTest, AListReopenedRightAfterItsStartRunsTheItemsItHadThen)
{
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        ASSERT_EQ(jump_abs(10, 0), 0);
        ASSERT_EQ(mark_abs(12, 0), 0);
        ASSERT_EQ(set_end_of_list(), 0);
        boards[0].clearRecords();
        ASSERT_EQ(execute_list(1), 0);
        ASSERT_EQ(set_start_list(1), 0);
        ASSERT_EQ(jump_abs(30, 0), 0);
        ASSERT_TRUE(waitUntil([] {
            int bits = 0;
            read_status(&bits);
            return (bits & 0x100) == 0;
        }));
        const auto moves = listCommands();
        ASSERT_EQ(codesOf(moves), (std::vector<std::uint16_t>{kJump, kMark}));
        ASSERT_EQ(set_start_list(1), 0);
    }
}

TEST_F(QrxEngineTest, ALongLaserDwellIsSentInPartsOfFiftyMilliseconds)
{
    struct Case
    {
        int time;
        std::vector<std::uint16_t> dwells;
    };
    for (const Case &c : {Case{120000, {50000, 50000, 20000}}, Case{50000, {50000}}, Case{0, {}}}) {
        ASSERT_EQ(laser_on_list(c.time), 0);
        std::vector<std::uint16_t> dwells;
        for (const auto &m : only(run(), kDwell)) {
            EXPECT_EQ(field(m, 2), 0);
            dwells.push_back(field(m, 10));
        }
        EXPECT_EQ(dwells, c.dwells) << c.time;
        ASSERT_EQ(set_start_list(1), 0);
    }
}

TEST_F(QrxEngineTest, RepeatRunsItsBlockOnceMoreThanTheCount)
{
    for (int count : {2, 0}) {
        ASSERT_EQ(list_repeat(), 0);
        ASSERT_EQ(long_delay(5), 0);
        ASSERT_EQ(list_until(count), 0);
        ASSERT_EQ(long_delay(9), 0);
        std::vector<std::uint16_t> delays;
        for (const auto &m : only(run(), kDelay))
            delays.push_back(field(m, 10));
        std::vector<std::uint16_t> expected(static_cast<std::size_t>(count + 1), 4);
        expected.push_back(8);
        EXPECT_EQ(delays, expected) << count;
        ASSERT_EQ(set_start_list(1), 0);
    }
}

TEST_F(QrxEngineTest, AnAnalogueItemWithAnUnknownIndexSendsNothingButCounts)
{
    ASSERT_EQ(write_da_x_list(3, 100), 0);
    ASSERT_EQ(write_da_1_list(100), 0);
    const auto moves = run();
    EXPECT_EQ(codesOf(moves), (std::vector<std::uint16_t>{0x0207}));
    int state = 0, progress = 0;
    ASSERT_EQ(get_status(&state, &progress), 0);
    EXPECT_EQ(progress, 24);
}

TEST_F(QrxEngineTest, AFinishedListIsEmptyAndRunsNothingAgain)
{
    ASSERT_EQ(long_delay(5), 0);
    EXPECT_EQ(only(run(), kDelay).size(), 1u);
    EXPECT_TRUE(engine().lists[0].items.empty());
    boards[0].clearRecords();
    runList1();
    EXPECT_TRUE(listCommands().empty());
}

TEST_F(QrxEngineTest, ASubListCallPlaysItsItemsAndAListCallingItselfStops)
{
    ASSERT_EQ(load_sub(4), 0);
    ASSERT_EQ(long_delay(3), 0);
    ASSERT_EQ(list_return(), 0);
    ASSERT_EQ(load_sub(5), 0);
    ASSERT_EQ(long_delay(7), 0);
    ASSERT_EQ(sub_call(5), 0);
    ASSERT_EQ(list_return(), 0);
    ASSERT_EQ(sub_call(4), 0);
    ASSERT_EQ(sub_call(4), 0);
    ASSERT_EQ(sub_call(5), 0);
    std::vector<std::uint16_t> delays;
    for (const auto &m : only(run(), kDelay))
        delays.push_back(field(m, 10));
    std::vector<std::uint16_t> expected = {2, 2};
    // The self call expands sixteen levels deep, then is dropped.
    expected.insert(expected.end(), CardMarker::kMaxExpansionDepth, 6);
    EXPECT_EQ(delays, expected);
    EXPECT_EQ(engine().subLists[4].items.size(), 1u);
    // The log under the working folder tells of the stop.
    std::string log;
    for (const auto &file : std::filesystem::recursive_directory_iterator(folder->path() + "/logs")) {
        std::ifstream in(file.path());
        log.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    EXPECT_NE(log.find("CardMarker expansion deeper than 16 levels stopped at item type 5"), std::string::npos) << log;
}

TEST_F(QrxEngineTest, AnAbsoluteTextMarksEachCharacterWhereTheLastEnded)
{
    ASSERT_EQ(load_char('A'), 0);
    ASSERT_EQ(jump_abs(0, 0), 0);
    ASSERT_EQ(mark_abs(2, 0), 0);
    ASSERT_EQ(list_return(), 0);
    ASSERT_EQ(jump_abs(10, 10), 0);
    ASSERT_EQ(mark_text_abs("AAB"), 0);
    run();
    // Two characters of one mark each, the unknown one marks nothing: the engine ends at (14, 10).
    EXPECT_EQ(engine().lastPoint.x, 14);
    EXPECT_EQ(engine().lastPoint.y, 10);
}

TEST_F(QrxEngineTest, AnAutoChangeHandsOverToTheOtherListOrRunsTheSameAgain)
{
    ASSERT_EQ(long_delay(5), 0);
    ASSERT_EQ(auto_change(), 0);
    ASSERT_EQ(set_end_of_list(), 0);
    ASSERT_EQ(set_start_list(2), 0);
    ASSERT_EQ(long_delay(7), 0);
    ASSERT_EQ(set_end_of_list(), 0);
    boards[0].clearRecords();
    runList1();
    std::vector<std::uint16_t> delays;
    for (const auto &m : only(listCommands(), kDelay))
        delays.push_back(field(m, 10));
    EXPECT_EQ(delays, (std::vector<std::uint16_t>{4, 6}));
    EXPECT_TRUE(engine().lists[1].items.empty());
    EXPECT_EQ(engine().lists[0].autoChangePos, -1);
    int bits = 0;
    ASSERT_EQ(read_status(&bits), 0);
    EXPECT_EQ(bits & 0x300, 0);

    // With the other list empty, the same list runs again from the position: here its end.
    ASSERT_EQ(set_start_list(1), 0);
    ASSERT_EQ(long_delay(5), 0);
    ASSERT_EQ(auto_change_pos(1), 0);
    ASSERT_EQ(set_end_of_list(), 0);
    boards[0].clearRecords();
    runList1();
    EXPECT_EQ(only(listCommands(), kDelay).size(), 1u);
}

TEST_F(QrxEngineTest, AStopWhilePausedEndsTheRunAtOnce)
{
    // A jump to itself: the list runs until it is stopped.
    ASSERT_EQ(list_jump_rel(-1), 0);
    ASSERT_EQ(set_end_of_list(), 0);
    ASSERT_EQ(execute_list(1), 0);
    ASSERT_EQ(pause_list(), 0);
    int bits = 0;
    ASSERT_EQ(read_status(&bits), 0);
    EXPECT_EQ(bits & 0x110, 0x110);
    ASSERT_EQ(stop_execution(), 0);
    EXPECT_TRUE(waitUntil([&] {
        read_status(&bits);
        return (bits & 0x100) == 0;
    }));
    EXPECT_EQ(bits & 0x18, 0);
    // A stopped engine takes the next list.
    ASSERT_EQ(set_start_list(1), 0);
    ASSERT_EQ(long_delay(5), 0);
    EXPECT_EQ(only(run(), kDelay).size(), 1u);
}

TEST_F(QrxEngineTest, ClosingACardDuringARunKeepsItsExecutorUntilTheRunEnds)
{
    ASSERT_EQ(list_jump_rel(-1), 0);
    ASSERT_EQ(set_end_of_list(), 0);
    ASSERT_EQ(execute_list(1), 0);
    std::weak_ptr<Executor> running = qrx::boardOf(0);
    ASSERT_EQ(release_card(0), 0);
    EXPECT_EQ(qrx::boardOf(0), nullptr);
    EXPECT_FALSE(running.expired());
    ASSERT_EQ(acquire_card(0), 0);
    ASSERT_EQ(stop_execution(), 0);
    EXPECT_TRUE(waitUntil([&] { return running.expired(); }));
}

} // namespace

namespace {

TEST_F(QrxEngineTest, ASubListLoadedDuringARunIsReadWholeByItsCalls)
{
    ASSERT_EQ(load_sub(1), 0);
    ASSERT_EQ(long_delay(1), 0);
    ASSERT_EQ(list_return(), 0);
    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ(sub_call(1), 0);
    ASSERT_EQ(set_end_of_list(), 0);
    boards[0].clearRecords();
    ASSERT_EQ(execute_list(1), 0);
    // The host fills the sub-list again and again while the worker copies it for each call.
    std::thread loader([] {
        for (int round = 0; round < 100; ++round) {
            load_sub(1);
            for (int i = 0; i < 4; ++i)
                long_delay(1 + round % 2);
            list_return();
        }
    });
    loader.join();
    EXPECT_TRUE(waitUntil([] {
        int bits = 0;
        read_status(&bits);
        return (bits & 0x100) == 0;
    }));
    // Each call played the sub-list as one loading left it: one, or four, delays.
    const auto delays = only(listCommands(), kDelay);
    EXPECT_GE(delays.size(), 1000u);
    EXPECT_LE(delays.size(), 4u * 1000u);
}

} // namespace

// The pulse period and length come in nanoseconds and reach the board's fiber command as ticks of
// its 48 MHz clock (period at byte 5, width at byte 7), nearest first: whole microseconds would
// make 60 kHz 62.02. A period beyond the 16-bit field is the longest it holds.
TEST_F(QrxEngineTest, PulsePeriodAndWidthAreTheBoardsNearestTicks)
{
    struct Case
    {
        const char *name;
        unsigned periodNs;
        int widthNs;
        std::uint16_t periodTicks, widthTicks;
    } cases[] = {
        {"60 kHz, half on", 16667, 8333, 800, 400},   // 16.667 × 48 = 800.02; 8.333 × 48 = 399.98
        {"80 kHz", 12500, 6250, 600, 300},            // 12.5 × 48, 6.25 × 48
        {"150 kHz", 6667, 1000, 320, 48},             // 6.667 × 48 = 320.02
        {"20.5 kHz", 48780, 24390, 2341, 1171},       // 48.78 × 48 = 2341.44; 24.39 × 48 = 1170.72
        {"1 kHz", 1000000, 500000, 48000, 24000},     // 1000 µs
        {"400 kHz", 2500, 1250, 120, 60},             // 2.5 µs
        // 96000 ticks do not fit: the period is held at the longest, the width keeps its share
        // of it, 1 / 2000 of 65535 = 32.8.
        {"0.5 kHz", 2000000, 1000, 65535, 33},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(set_laser_pulses(c.periodNs, c.widthNs, 0), 0);
        const auto pulses = only(run(), 0x0210);
        ASSERT_EQ(pulses.size(), 1u);
        EXPECT_EQ(field(pulses[0], 5), c.periodTicks);
        EXPECT_EQ(field(pulses[0], 7), c.widthTicks);
        ASSERT_EQ(set_start_list(1), 0);
    }
}

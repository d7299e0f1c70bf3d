// Values of an Mvk job and frame as the board takes them: the built board library beside the
// program and a simulated board behind the fake USB backend, both board protocols. The board
// counts pulse periods and widths in ticks of a 48 MHz clock and moves in steps of 1 µs.
#include "../laser/HandMadePlan.h"
#include "DeviceProfile.h"
#include "MvkBoardSandbox.h"
#include "Protocol_MvkFiber.h"
#include "SimGalvoBoard.h"
#include "WaitFor.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <ostream>
#include <vector>

// Named: the unity build puts this file beside the other Mvk window tests.
namespace board_values {

constexpr std::uint16_t MoveTo = 0x0241;
constexpr std::uint16_t LineTo = 0x0243;
constexpr std::uint16_t Dwell = 0x0244;
constexpr std::uint16_t FiberPower = 0x0210; // protocol 0: period ticks at 5, width ticks at 7
constexpr std::uint16_t PulseRate = 0x0213;  // protocol 1: period ticks at 6, 24 bits
constexpr std::uint16_t OutputBit = 0x2F82;  // protocol 0: port at 2, level at 4

std::uint32_t be(const SimGalvoBoard::Command &c, std::size_t at, int bytes)
{
    std::uint32_t v = 0;
    for (int i = 0; i < bytes; ++i)
        v = v << 8 | (at + i < c.bytes.size() ? c.bytes[at + i] : 0);
    return v;
}

std::vector<SimGalvoBoard::Command> only(SimGalvoBoard &board, std::uint16_t code)
{
    std::vector<SimGalvoBoard::Command> out;
    for (const SimGalvoBoard::Command &c : board.listCommands())
        if (c.code == code)
            out.push_back(c);
    return out;
}

// A fiber Mvk device on a 110 mm field, started on the simulated board with the given protocol.
class MvkOnBoard
{
public:
    explicit MvkOnBoard(int boardProtocol)
    {
        rig.board.configure([&](SimGalvoBoard::Knobs &k) { k.protocol = boardProtocol; });
        profile.Width = profile.Height = 110.0f;
        profile.SetInt("Laser_Type", 1);
        mvk.SetDeviceProfile(&profile);
    }
    bool start()
    {
        mvk.LoadDeviceSettings();
        return mvk.Start();
    }
    // Builds the plan into the board's list and waits until the board has run it.
    bool run(Plan &plan)
    {
        rig.board.clearRecords();
        CutBuilder builder;
        builder.output = plan.shapes;
        QByteArray out;
        const bool built = mvk.GenerateCuts(&builder, JobParameters(), out, false);
        builder.output.clear();
        return built && waitUntil([&] { return !mvk.IsBusy(); });
    }

    mvk_sandbox::MvkRig rig;
    DeviceProfile profile;
    Protocol_MvkFiber mvk;
};

struct App
{
    int argc = 1;
    char name[16] = "test_app_mvk";
    char *args[2] = {name, nullptr};
    QCoreApplication app{argc, args};
};


// Every whole kHz from 1 to 400, one layer each, reaches the board as the period nearest to it
// that the board's tick holds: 48000 / f ticks rounded. The tick is 1/48 µs, so the board's
// frequency is within half a tick of the layer's: at most 0.42 % at 400 kHz (120 ticks). Whole
// microseconds sent 60 kHz as 62.02 kHz and a frequency below 1 kHz as none at all.
TEST(MvkBoardValues, EveryWholeKilohertzIsTheBoardsNearestPeriod)
{
    App app;
    for (int protocol : {0, 1}) {
        SCOPED_TRACE(protocol);
        MvkOnBoard m(protocol);
        ASSERT_TRUE(m.start());
        Plan plan;
        for (int khz = 1; khz <= 400; ++khz) {
            CutSetting *s = plan.setting("Mark", 0, 500.0f, 50.0f);
            s->subLayers.first().frequency = khz * 1000;
            plan.path(s, {{50.0f, 50.0f}, {51.0f, 50.0f}}, false);
        }
        ASSERT_TRUE(m.run(plan));
        std::vector<std::uint32_t> periods, widths;
        if (protocol == 0) {
            // Each layer's power command repeats the period before the layer's pulses set it.
            const auto all = only(m.rig.board, FiberPower);
            ASSERT_GE(all.size(), 800u);
            for (std::size_t i = all.size() - 800; i < all.size(); i += 2) {
                periods.push_back(be(all[i + 1], 5, 2));
                widths.push_back(be(all[i + 1], 7, 2));
            }
        } else {
            const auto all = only(m.rig.board, PulseRate);
            ASSERT_GE(all.size(), 400u);
            for (std::size_t i = all.size() - 400; i < all.size(); ++i)
                periods.push_back(be(all[i], 6, 3));
        }
        ASSERT_EQ(periods.size(), 400u);
        for (int khz = 1; khz <= 400; ++khz) {
            const std::uint32_t ticks = periods[std::size_t(khz - 1)];
            EXPECT_EQ(ticks, std::uint32_t(std::lround(48000.0 / khz))) << khz << " kHz";
            EXPECT_NEAR(48000.0 / ticks, khz, khz * 0.005) << khz << " kHz";
            // Half the period at 50 % power, within a tick.
            if (protocol == 0)
                EXPECT_NEAR(double(widths[std::size_t(khz - 1)]), ticks / 2.0, 1.0) << khz << " kHz";
        }
    }
}

// A dot's time is milliseconds in the layer and the laser-on dwell the board takes is
// microseconds: 1 ms is a 1000 µs dwell, not 100; a long dot is sent in parts of 50 ms.
TEST(MvkBoardValues, ADotLastsTheDotTime)
{
    App app;
    struct Case
    {
        float dotMs;
        std::vector<std::uint32_t> dwellsUs;
    } cases[] = {
        {1.0f, {1000}},
        {0.25f, {250}},
        {120.0f, {50000, 50000, 20000}},
    };
    MvkOnBoard m(0);
    ASSERT_TRUE(m.start());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.dotMs);
        Plan plan;
        CutSetting *s = plan.setting("Dots", 0, 500.0f, 50.0f);
        s->subLayers.first().dotMode = true;
        s->subLayers.first().dotTime = c.dotMs;
        plan.path(s, {{50.0f, 50.0f}, {51.0f, 50.0f}}, false); // one dot, at the start vertex
        ASSERT_TRUE(m.run(plan));
        std::vector<std::uint32_t> dwells;
        for (const SimGalvoBoard::Command &d : only(m.rig.board, Dwell))
            dwells.push_back(be(d, 10, 2));
        EXPECT_EQ(dwells, c.dwellsUs);
    }
}

// One dot as the board took it: the power of the board's pen when it fired and its dwell in µs.
struct Dot
{
    std::uint32_t power;
    std::uint32_t dwellUs;
    bool operator==(const Dot &o) const { return power == o.power && dwellUs == o.dwellUs; }
};

std::ostream &operator<<(std::ostream &out, const Dot &d)
{
    return out << "{" << d.power << ", " << d.dwellUs << " us}";
}

// Board protocol 0: the power is byte 9 of 0x0210, percent x 255 / 100; a dwell is a laser-on
// move of no length, 0x0244, its time at 10. Protocol 1: 0x0214 holds the power at 4 as percent
// x 65535 / 100, and 0x0246 the dwell at 6.
std::vector<Dot> dotsOf(SimGalvoBoard &board, int protocol)
{
    std::vector<Dot> dots;
    std::uint32_t power = 0xFFFFFFFF;
    for (const SimGalvoBoard::Command &c : board.listCommands()) {
        if (protocol == 0 && c.code == FiberPower)
            power = be(c, 9, 1);
        else if (protocol == 1 && c.code == 0x0214)
            power = be(c, 4, 2);
        else if (c.code == (protocol == 0 ? Dwell : 0x0246))
            dots.push_back({power, be(c, protocol == 0 ? 10 : 6, 2)});
    }
    return dots;
}

// An image in Dot Mode (the image dialog offers it on galvo devices) fires one dot a pixel, its
// dwell from the layer's start delay to its end delay and its power from the Min to the Max Power
// by the pixel's shade, as on JCZ boards: 0.1 to 0.5 ms is 100 + 400 x shade µs. Each dot is
// reached by a jump and nothing is marked. As a line each dot was a mark of no length, and the
// picture burnt nothing; every dot fired at the Max Power.
TEST(MvkBoardValues, AnImageInDotModeFiresADotAPixelByItsShade)
{
    App app;
    struct Case
    {
        const char *name;
        int protocol;
        float minPower, maxPower;
        std::vector<float> shades;
        std::vector<Dot> dots;
    } cases[] = {
        // 20, 40 and 60 %: 51, 102 and 153 of 255.
        {"20 to 60 %, protocol 0", 0, 20.0f, 60.0f, {0.0f, 0.5f, 1.0f}, {{51, 100}, {102, 300}, {153, 500}}},
        // 13107, 26214 and 39321 of 65535.
        {"20 to 60 %, protocol 1", 1, 20.0f, 60.0f, {0.0f, 0.5f, 1.0f}, {{13107, 100}, {26214, 300}, {39321, 500}}},
        // 12.5 % goes out as whole 12 % (30 of 255), 50 % as 127; the third dot goes back down.
        {"0 to 50 %, down again", 0, 0.0f, 50.0f, {0.25f, 1.0f, 0.25f}, {{30, 200}, {127, 500}, {30, 200}}},
        {"one power", 0, 40.0f, 40.0f, {0.0f, 1.0f}, {{102, 100}, {102, 500}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        MvkOnBoard m(c.protocol);
        ASSERT_TRUE(m.start());
        Plan plan;
        CutSetting *s = plan.setting("Image", 4, 500.0f, c.maxPower);
        s->ditherMode = 11;
        s->subLayers.first().minPower = c.minPower;
        s->subLayers.first().startDelay = 0.1f;
        s->subLayers.first().endDelay = 0.5f;
        // Pixels of one row 0.1 mm apart, the first vertex the row's start.
        std::vector<Point2> points;
        std::vector<std::pair<int, int>> prims;
        for (int i = 0; i < int(c.shades.size()); ++i) {
            points.push_back({50.0f + 0.1f * float(i), 50.0f});
            prims.push_back({i, i});
        }
        plan.raw(s, points, prims, c.shades);
        ASSERT_TRUE(m.run(plan));
        EXPECT_EQ(dotsOf(m.rig.board, c.protocol), c.dots);
        EXPECT_TRUE(only(m.rig.board, c.protocol == 0 ? LineTo : 0x0245).empty());
        std::vector<double> xs;
        for (const mvk_sandbox::Move &mv : mvk_sandbox::movesOf(m.rig.board.listCommands(), c.protocol, 110.0))
            xs.push_back(mv.xMm);
        // The jumps to the pixels, 0.1 mm apart about (55, 55), among the list's own jumps.
        for (std::size_t i = 0; i < c.shades.size(); ++i) {
            const double x = -5.0 + 0.1 * double(i);
            EXPECT_NE(std::find_if(xs.begin(), xs.end(), [x](double v) { return std::fabs(v - x) < 0.005; }), xs.end()) << x;
        }
    }
}

// The red-light frame on a field of 110 x 70 mm: the outline of a 20 mm square centred on the
// field's centre (55, 35) is traced around the board's centre on both axes, at the device's
// frame speed: each 2 mm mark of a side at 2000 mm/s takes 1000 steps of 1 µs. The pointer's
// output (bit 4, active high) is on for the trace and off after it.
TEST(MvkBoardValues, TheRedLightFrameIsCentredOnTheFieldAtTheFrameSpeed)
{
    App app;
    MvkOnBoard m(0);
    m.profile.Width = 110.0f;
    m.profile.Height = 70.0f;
    m.profile.SetFloat("FrameSpeed", 2000.0f);
    m.profile.SetInt("RedLightPortBit", 4);
    ASSERT_TRUE(m.start());
    m.rig.board.clearRecords();
    ASSERT_TRUE(m.mvk.ShowTightFrame({{45, 45}, {65, 45}, {65, 65}, {45, 65}, {45, 45}}, JobParameters(), 0.0f,
                                     0.0f, false, false));
    ASSERT_TRUE(waitUntil([&] { return !m.mvk.IsBusy(); }));
    const auto listed = m.rig.board.listCommands();
    std::vector<SimGalvoBoard::Command> round;
    std::vector<std::uint32_t> pointer; // the levels written to bit 4, in order
    bool firstRound = true;
    for (const SimGalvoBoard::Command &c : listed) {
        if (c.code == OutputBit && be(c, 2, 1) == 4)
            pointer.push_back(be(c, 4, 1));
        if (c.code == MoveTo && !round.empty())
            firstRound = false;
        if (firstRound && (c.code == MoveTo || c.code == LineTo))
            round.push_back(c);
    }
    ASSERT_GE(pointer.size(), 2u);
    EXPECT_EQ(pointer.front(), 1u) << "on before the first round's jump";
    EXPECT_EQ(pointer.back(), 0u) << "off at the end";
    // The first output write comes before the first jump.
    std::size_t firstWrite = listed.size(), firstJump = listed.size();
    for (std::size_t i = listed.size(); i-- > 0;) {
        if (listed[i].code == OutputBit)
            firstWrite = i;
        if (listed[i].code == MoveTo)
            firstJump = i;
    }
    EXPECT_LT(firstWrite, firstJump);
    // One jump and four sides of ten marks.
    ASSERT_EQ(round.size(), 41u);
    ASSERT_EQ(round[0].code, MoveTo);
    for (std::size_t i = 1; i < round.size(); ++i)
        EXPECT_EQ(be(round[i], 2, 2), 1000u) << i;
    // The first corner and the opposite one, after two sides, in board units: the lens centre,
    // (55, 55) on the 110 mm lens whatever height was stored, is 32768 on both axes, and a square
    // spans as much on each.
    const double x0 = be(round[0], 4, 2), y0 = be(round[0], 6, 2);
    const double x2 = be(round[20], 4, 2), y2 = be(round[20], 6, 2);
    EXPECT_NEAR((x0 + x2) / 2.0, 32768.0, 2.0);
    EXPECT_NEAR((y0 + y2) / 2.0, 32768.0, 2.0) << "not shifted by half the difference of width and height";
    EXPECT_GT(x2 - x0, 1000.0);
    EXPECT_NEAR(y2 - y0, x2 - x0, 2.0);
}

// The box of the marks of one list, mm about the lens centre.
struct MarkBox
{
    double minX = 1e9, maxX = -1e9, minY = 1e9, maxY = -1e9;
    int marks = 0;
    MarkBox(const std::vector<SimGalvoBoard::Command> &list, int protocol, double lensMm)
    {
        for (const mvk_sandbox::Move &m : mvk_sandbox::movesOf(list, protocol, lensMm)) {
            if (!m.mark)
                continue;
            minX = std::min(minX, m.xMm);
            maxX = std::max(maxX, m.xMm);
            minY = std::min(minY, m.yMm);
            maxY = std::max(maxY, m.yMm);
            ++marks;
        }
    }
};

// A work area stored 150 wide and 100 high (the device wizard and settings once kept such
// heights) is the square lens it stands for: the profile becomes 150 x 150, and the job, the
// traced frame and the live preview of one rectangle all land at the same place, around the
// lens centre (75, 75). Before, jobs centred on (75, 75) and frames on (75, 50), 25 mm apart,
// and the top 50 mm of the lens lay outside the work area. The rectangle 65..85 x 10..30 is,
// from (75, 75): x -10..10 and y -65..-45.
TEST(MvkBoardValues, JobFrameAndPreviewOfARectangleMeetOnANonSquareStoredField)
{
    App app;
    for (int protocol : {0, 1}) {
        SCOPED_TRACE(protocol);
        MvkOnBoard m(protocol);
        m.profile.Width = 150.0f;
        m.profile.Height = 100.0f;
        ASSERT_TRUE(m.start());
        EXPECT_EQ(m.profile.Width, 150.0f);
        EXPECT_EQ(m.profile.Height, 150.0f);
        const QVector<Point2> corners{{65, 10}, {85, 10}, {85, 30}, {65, 30}, {65, 10}};

        Plan plan;
        CutSetting *cut = plan.setting("Cut", 0, 500.0f, 50.0f);
        plan.path(cut, {{65, 10}, {85, 10}, {85, 30}, {65, 30}}, true);
        ASSERT_TRUE(m.run(plan));
        const MarkBox job(m.rig.board.listCommands(), protocol, 150.0);

        m.rig.board.clearRecords();
        ASSERT_TRUE(m.mvk.ShowTightFrame(corners, JobParameters(), 0.0f, 0.0f, false, false));
        ASSERT_TRUE(waitUntil([&] { return !m.mvk.IsBusy(); }));
        const MarkBox frame(m.rig.board.listCommands(), protocol, 150.0);

        m.rig.board.clearRecords();
        m.mvk.BeginRedLightPreview();
        m.mvk.SetRedLightShapes({corners}, 0.0f, 0.0f, true);
        m.mvk.StartRedLightLoop();
        ASSERT_TRUE(waitUntil([&] { return MarkBox(m.rig.board.listCommands(), protocol, 150.0).marks >= 40; }));
        m.mvk.StopRedLightLoop();
        const MarkBox preview(m.rig.board.listCommands(), protocol, 150.0);

        for (const MarkBox *b : {&job, &frame, &preview}) {
            SCOPED_TRACE(b == &job ? "job" : b == &frame ? "frame" : "preview");
            ASSERT_GT(b->marks, 0);
            // One device unit is 0.0023 mm on a 150 mm lens.
            EXPECT_NEAR(b->minX, -10.0, 0.005);
            EXPECT_NEAR(b->maxX, 10.0, 0.005);
            EXPECT_NEAR(b->minY, -65.0, 0.005);
            EXPECT_NEAR(b->maxY, -45.0, 0.005);
        }
    }
}

// The live red-light preview moves at the device's frame speed too, not at the library's fixed
// red-light speed of 3000 mm/s: a 2 mm mark at 2000 mm/s takes 1000 steps.
TEST(MvkBoardValues, ThePreviewTracesAtTheFrameSpeed)
{
    App app;
    MvkOnBoard m(0);
    m.profile.SetFloat("FrameSpeed", 2000.0f);
    ASSERT_TRUE(m.start());
    m.mvk.BeginRedLightPreview();
    m.mvk.SetRedLightShapes({{{45, 45}, {65, 45}, {65, 55}, {45, 55}, {45, 45}}}, 0, 0, true);
    m.rig.board.clearRecords();
    m.mvk.StartRedLightLoop();
    ASSERT_TRUE(waitUntil([&] { return only(m.rig.board, LineTo).size() >= 30; }));
    m.mvk.StopRedLightLoop();
    const auto marks = only(m.rig.board, LineTo);
    ASSERT_GE(marks.size(), 30u);
    for (std::size_t i = 0; i < 30; ++i)
        EXPECT_EQ(be(marks[i], 2, 2), 1000u) << i;
}

using mvk_sandbox::Move;

std::vector<Move> movesOf(SimGalvoBoard &board, int protocol)
{
    return mvk_sandbox::movesOf(board.listCommands(), protocol, 110.0);
}

// The marks that follow each jump, one run of them per jump that has any.
std::vector<std::vector<Move>> markRuns(const std::vector<Move> &moves)
{
    std::vector<std::vector<Move>> runs;
    bool open = false;
    for (const Move &m : moves) {
        if (!m.mark) {
            open = false;
            continue;
        }
        if (!open)
            runs.emplace_back();
        open = true;
        runs.back().push_back(m);
    }
    return runs;
}

// A layer marks at its own speed, fraction and all. Each 1 mm line is cut into pieces of at most
// the 2 mm segment limit and of what 65535 µs cover at the speed (v × 0.065535 mm); each piece
// lasts its length / v, rounded to the µs. Kept whole, 0.5 mm/s was 0 and marked at the
// library's fallback of 0.1 mm/s (five times the dose), 1.5 at 1, 10.7 at 10, 333.3 at 333.
TEST(MvkBoardValues, ASlowLayerMarksAtItsOwnSpeed)
{
    App app;
    struct Case
    {
        float speed;
        std::size_t pieces;
        int steps;
    } cases[] = {
        {0.5f, 31, 64516},  // 1 / 0.0327675 = 30.5: 31 pieces of 1/31 mm, 64516.1 µs
        {1.5f, 11, 60606},  // 1 / 0.0983025 = 10.2: 11 pieces of 1/11 mm, 60606.1 µs
        {10.7f, 2, 46729},  // 1 / 0.70122 = 1.4: 2 pieces of 0.5 mm, 46728.97 µs
        {333.3f, 1, 3000},  // 3000.3 µs (333 mm/s: 3003)
    };
    for (int protocol : {0, 1}) {
        SCOPED_TRACE(protocol);
        MvkOnBoard m(protocol);
        ASSERT_TRUE(m.start());
        Plan plan;
        float y = 40.0f;
        for (const Case &c : cases) {
            CutSetting *s = plan.setting("Slow", 0, c.speed, 50.0f);
            plan.path(s, {{50.0f, y}, {51.0f, y}}, false);
            y += 5.0f;
        }
        ASSERT_TRUE(m.run(plan));
        const auto runs = markRuns(movesOf(m.rig.board, protocol));
        ASSERT_EQ(runs.size(), std::size(cases));
        for (std::size_t i = 0; i < runs.size(); ++i) {
            SCOPED_TRACE(cases[i].speed);
            ASSERT_EQ(runs[i].size(), cases[i].pieces);
            std::uint32_t us = 0;
            for (const Move &piece : runs[i]) {
                EXPECT_EQ(piece.steps, cases[i].steps);
                us += std::uint32_t(piece.steps);
            }
            // The line's speed on the board, within a µs a piece.
            EXPECT_NEAR(1.0e6 / us, cases[i].speed, cases[i].speed * cases[i].pieces / double(us));
        }
    }
}

// Each layer's jumps wait that layer's jump delays: min + (max - min) × d / limit up to the limit,
// max beyond it. The delays were set in the card at once, so every jump of a job waited the last
// layer's. Here: from the field's centre 5 mm to the first line (5000 to 6000 over 10 mm: 5500),
// 10 mm on to the second (10000 to 200000: 200000, longer than a command holds: the rest as
// zero moves or a wait after the jump), 5 mm on to the third (0).
TEST(MvkBoardValues, EachLayersJumpsWaitItsOwnJumpDelays)
{
    App app;
    struct Layer
    {
        int minDelay, maxDelay;
        float x;
        std::uint32_t wait;
    } layers[] = {{5000, 6000, 60.0f, 5500}, {10000, 200000, 71.0f, 200000}, {0, 0, 77.0f, 0}};
    for (int protocol : {0, 1}) {
        SCOPED_TRACE(protocol);
        MvkOnBoard m(protocol);
        ASSERT_TRUE(m.start());
        Plan plan;
        for (const Layer &l : layers) {
            CutSetting *s = plan.setting("Jumps", 0, 500.0f, 50.0f);
            SubLayer &sub = s->subLayers.first();
            sub.OverrideGalvoTimings = true;
            sub.JumpSpeed = 4000.0f;
            sub.MinJumpDelay = l.minDelay;
            sub.MaxJumpDelay = l.maxDelay;
            sub.JumpDistLimit = 10.0f;
            plan.path(s, {{l.x, 55.0f}, {l.x + 1.0f, 55.0f}}, false);
        }
        ASSERT_TRUE(m.run(plan));
        EXPECT_EQ(mvk_sandbox::jumpWaitsBeforeMarks(m.rig.board.listCommands(), protocol),
                  (std::vector<std::uint32_t>{5500, 200000, 0}));
    }
}

// Below 48000 / 65535 = 0.73 kHz the period of protocol 0 is held at its longest count, 65535
// ticks; the pulse width keeps the layer's duty of that held period (50 %: 32767.5 ticks, within
// one), where it went out as the whole period at 100 Hz, 73 % at 500 Hz and 52 % at 700 Hz.
// Protocol 1 counts the period in 24 bits and holds all three: 48000 / f ticks.
TEST(MvkBoardValues, ASlowPulseKeepsItsDutyWhenThePeriodIsHeld)
{
    App app;
    const int hertz[] = {100, 500, 700};
    for (int protocol : {0, 1}) {
        SCOPED_TRACE(protocol);
        MvkOnBoard m(protocol);
        ASSERT_TRUE(m.start());
        Plan plan;
        for (int f : hertz) {
            CutSetting *s = plan.setting("Slow pulses", 0, 500.0f, 50.0f);
            s->subLayers.first().frequency = f;
            plan.path(s, {{50.0f, 50.0f}, {51.0f, 50.0f}}, false);
        }
        ASSERT_TRUE(m.run(plan));
        if (protocol == 0) {
            // Each layer's power command repeats the last period before its pulses set the new one.
            const auto all = only(m.rig.board, FiberPower);
            ASSERT_GE(all.size(), 6u);
            for (std::size_t i = 0; i < 3; ++i) {
                const SimGalvoBoard::Command &c = all[all.size() - 5 + 2 * i];
                SCOPED_TRACE(hertz[i]);
                EXPECT_EQ(be(c, 5, 2), 65535u);
                EXPECT_NEAR(double(be(c, 7, 2)), 32767.5, 1.0);
            }
        } else {
            const auto all = only(m.rig.board, PulseRate);
            ASSERT_GE(all.size(), 3u);
            for (std::size_t i = 0; i < 3; ++i)
                EXPECT_EQ(be(all[all.size() - 3 + i], 6, 3), std::uint32_t(std::lround(48000.0 * 1000 / hertz[i])))
                    << hertz[i];
        }
    }
}

// A jump that takes longer than one command's 65535 µs goes in equal parts at the jump speed:
// held at 65535 steps, 14 mm at 10 mm/s ran at 14 / 0.0655 = 214 mm/s. 1.4 s is 22 parts of
// 14 / 22 mm, 63636.4 µs each.
TEST(MvkBoardValues, ALongSlowJumpKeepsItsSpeed)
{
    App app;
    for (int protocol : {0, 1}) {
        SCOPED_TRACE(protocol);
        MvkOnBoard m(protocol);
        ASSERT_TRUE(m.start());
        Plan plan;
        CutSetting *s = plan.setting("Slow jumps", 0, 500.0f, 50.0f);
        SubLayer &sub = s->subLayers.first();
        sub.OverrideGalvoTimings = true;
        sub.JumpSpeed = 10.0f;
        sub.MinJumpDelay = sub.MaxJumpDelay = 0;
        plan.path(s, {{69.0f, 55.0f}, {70.0f, 55.0f}}, false); // 14 mm right of the centre
        ASSERT_TRUE(m.run(plan));
        const std::vector<Move> moves = movesOf(m.rig.board, protocol);
        // Before the line's first mark: the job's start at the centre, then the parts of the jump.
        std::vector<Move> jumps;
        for (const Move &mv : moves) {
            if (mv.mark)
                break;
            jumps.push_back(mv);
        }
        ASSERT_EQ(jumps.size(), 23u);
        EXPECT_NEAR(jumps[0].xMm, 0.0, 0.002);
        std::uint32_t us = 0;
        for (std::size_t i = 1; i < jumps.size(); ++i) {
            EXPECT_EQ(jumps[i].steps, 63636) << i;
            // Within a device unit (110 / 65535 mm).
            EXPECT_NEAR(jumps[i].xMm, double(i) * 14.0 / 22.0, 0.002) << i;
            EXPECT_NEAR(jumps[i].yMm, 0.0, 0.002) << i;
            us += std::uint32_t(jumps[i].steps);
        }
        EXPECT_NEAR(14.0e6 / us, 10.0, 0.001);
    }
}

// A line of no length in a path (an SVG "M 0 0 L 0 0 L 5 0") reaches the board as no mark: on the
// board a mark that ends where the beam stands burns a spot there for its delays. The marks of
// each case in mm from the field centre (55, 55); every 2 mm line is one mark.
TEST(MvkBoardValues, NoMarkEndsWhereItStarts)
{
    App app;
    struct Case
    {
        const char *name;
        std::vector<Point2> points;
        bool closed;
        std::vector<std::pair<double, double>> marks;
    } cases[] = {
        {"a line of no length first", {{50, 50}, {50, 50}, {52, 50}}, false, {{-3, -5}}},
        {"a doubled corner of a closed square", {{50, 50}, {52, 50}, {52, 50}, {52, 52}, {50, 52}}, true,
         {{-3, -5}, {-3, -3}, {-5, -3}, {-5, -5}}},
        {"only a line of no length", {{50, 50}, {50, 50}}, false, {}},
    };
    for (int protocol : {0, 1}) {
        SCOPED_TRACE(protocol);
        MvkOnBoard m(protocol);
        ASSERT_TRUE(m.start());
        for (const Case &c : cases) {
            SCOPED_TRACE(c.name);
            Plan plan;
            CutSetting *s = plan.setting("Lines", 0, 500.0f, 50.0f);
            plan.path(s, c.points, c.closed);
            ASSERT_TRUE(m.run(plan));
            std::vector<std::pair<double, double>> marks;
            for (const Move &mv : movesOf(m.rig.board, protocol))
                if (mv.mark)
                    marks.push_back({mv.xMm, mv.yMm});
            ASSERT_EQ(marks.size(), c.marks.size());
            // Within a device unit (110 / 65535 mm).
            for (std::size_t i = 0; i < marks.size(); ++i) {
                EXPECT_NEAR(marks[i].first, c.marks[i].first, 0.002) << i;
                EXPECT_NEAR(marks[i].second, c.marks[i].second, 0.002) << i;
            }
        }

        // A wobble of size 0 puts every point of its circles where the walker stands: it marks
        // from one step to the next, never on the spot.
        Plan plan;
        CutSetting *s = plan.setting("Wobble", 0, 500.0f, 50.0f);
        s->subLayers.first().wobbleEnable = true;
        s->subLayers.first().wobbleSize = 0.0f;
        s->subLayers.first().wobbleStep = 0.5f;
        plan.path(s, {{50, 50}, {52, 50}}, false);
        ASSERT_TRUE(m.run(plan));
        const std::vector<Move> moves = movesOf(m.rig.board, protocol);
        int marks = 0;
        for (std::size_t i = 1; i < moves.size(); ++i) {
            if (!moves[i].mark)
                continue;
            ++marks;
            EXPECT_FALSE(moves[i].xMm == moves[i - 1].xMm && moves[i].yMm == moves[i - 1].yMm) << i;
        }
        EXPECT_GE(marks, 3) << "a mark a step of the 2 mm line";
    }
}

} // namespace board_values

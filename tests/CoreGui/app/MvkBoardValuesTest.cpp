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

// The marks of one list in mm from the lens centre, as either board protocol carries them:
// protocol 0 a mark 0x0243 with x at 4 and y at 6 (16 bits), protocol 1 a mark 0x0245 with x at
// 8 and y at 11 (24 bits); 65535 device units span the lens, 32768 is its centre.
struct MarkBox
{
    double minX = 1e9, maxX = -1e9, minY = 1e9, maxY = -1e9;
    int marks = 0;
    MarkBox(const std::vector<SimGalvoBoard::Command> &list, int protocol, double lensMm)
    {
        const std::uint16_t mark = protocol == 0 ? LineTo : 0x0245;
        for (const SimGalvoBoard::Command &c : list) {
            if (c.code != mark)
                continue;
            const double x = (double(be(c, protocol == 0 ? 4 : 8, protocol == 0 ? 2 : 3)) - 32768.0) * lensMm / 65535.0;
            const double y = (double(be(c, protocol == 0 ? 6 : 11, protocol == 0 ? 2 : 3)) - 32768.0) * lensMm / 65535.0;
            minX = std::min(minX, x);
            maxX = std::max(maxX, x);
            minY = std::min(minY, y);
            maxY = std::max(maxY, y);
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

} // namespace board_values

// Protocol 0 list commands, byte for byte; every expected command is worked out by hand from
// the board's command table.
#include "ExecutorFixture.h"
#include "axis/ExtAxisParArray.h"
#include "card/LmcParam.h"
#include "pen/PenParam.h"

#include <gtest/gtest.h>

#include <functional>

using Bytes = ScriptedTransfer::Bytes;

namespace {

// One row of a command table: run drives the executor, and expected holds the complete list it
// must leave behind, in order. An empty expected means that the call must queue nothing.
struct ListCase
{
    const char *name;
    std::function<void(Executor5Peer &)> run;
    std::vector<Bytes> expected;
};

} // namespace

class Executor5List : public ExecutorTest
{
protected:
    void expectCases(const std::vector<ListCase> &cases)
    {
        // Started once for the whole table, so executor state that clearCmdList() leaves alone
        // carries over from one row to the next.
        start();
        for (const ListCase &c : cases) {
            SCOPED_TRACE(c.name);
            // The queued list and the transfer record are both emptied before the call, so the
            // comparison below does not pick up commands from the row before.
            exec->clearCmdList();
            board->clearRecord();
            c.run(*exec);
            // Compares number, order and contents, zero bytes included: a shifted field or a stray
            // extra command fails the row.
            EXPECT_EQ(listCommands(), c.expected);
        }
    }
};

TEST_F(Executor5List, MovesAndDelays)
{
    // The lambdas store their results here by reference, because they do not run until
    // expectCases() reaches their rows.
    std::uint32_t jump = 0;
    std::uint32_t dwell = 0;
    // In the move commands bytes 2-3 hold the steps, 4-5 X, 6-7 Y and 10-11 the delay, high byte
    // first. A pure delay is sent as an empty relative move whose single step counts towards the
    // time: 100 becomes 1 + 99 (0x63), 65535 becomes 1 + 65534 (0xFFFE), and 65536 needs a second
    // command of 1 + 0.
    expectCases({
        {"jump", [&](Executor5Peer &e) { jump = e.sendMoveToAbs({100, 200}, 0, 5); },
         {{0x02, 0x41, 0x00, 0x01, 0x00, 0x64, 0x00, 0xC8, 0x00, 0x00, 0x00, 0x05}}},
        {"mark keeps the low 16 bits", [](Executor5Peer &e) { e.sendLineToAbs({0x12345, -1}, 7, 0); },
         {{0x02, 0x43, 0x00, 0x07, 0x23, 0x45, 0xFF, 0xFF, 0, 0, 0, 0}}},
        {"dwell keeps zero steps", [&](Executor5Peer &e) { dwell = e.sendMoveToRel({0, 0}, 0, 1); },
         {{0x02, 0x42, 0, 0, 0, 0, 0, 0, 0, 0, 0x00, 0x01}}},
        {"relative mark", [](Executor5Peer &e) { e.sendLineToRel({-2, 3}, 0, 0); },
         {{0x02, 0x44, 0x00, 0x01, 0xFF, 0xFE, 0x00, 0x03, 0, 0, 0, 0}}},
        {"no delay", [](Executor5Peer &e) { e.sendDelayTime(0); }, {}},
        {"one full delay", [](Executor5Peer &e) { e.sendDelayTime(65535); },
         {{0x02, 0x42, 0x00, 0x01, 0, 0, 0, 0, 0, 0, 0xFF, 0xFE}}},
        {"full delay and one", [](Executor5Peer &e) { e.sendDelayTime(65536); },
         {{0x02, 0x42, 0x00, 0x01, 0, 0, 0, 0, 0, 0, 0xFF, 0xFE}, {0x02, 0x42, 0x00, 0x01, 0, 0, 0, 0, 0, 0, 0, 0}}},
        {"short delay", [](Executor5Peer &e) { e.sendDelayTime(100); },
         {{0x02, 0x42, 0x00, 0x01, 0, 0, 0, 0, 0, 0, 0x00, 0x63}}},
        {"centre", [](Executor5Peer &e) { EXPECT_FALSE(e.sendMoveToCenter(0, 1)); }, {}},
    });
    // Each move returns the steps it sent plus the delay.
    EXPECT_EQ(jump, 6u);
    // A relative move with no displacement keeps its 0 steps, giving 0 + 1. The jump also asked
    // for 0 steps but was sent with 1, hence 1 + 5 above.
    EXPECT_EQ(dwell, 1u);
}

TEST_F(Executor5List, LaserCommands)
{
    LmcParam yag;
    yag.laserParam.laserType = QRX_YAG;
    yag.laserParam.yagPar.pwmPulseInverse = true;
    yag.galvoParam.bXYFlip = true;
    // The two halves differ, so 0x12, 0x34 in the second length command shows the high byte first;
    // a default LmcParam gives 0xFFFF in both places.
    yag.galvoParam.nResolution = 0x1234;
    LmcParam corrected;
    corrected.laserParam.laserType = QRX_SPI;
    corrected.galvoParam.bXYFlip = true;
    // With this set, byte 4 keeps the default row's 0x41 although bXYFlip is on; the YAG row,
    // which leaves it at its default, gets 0x4B.
    corrected.galvoParam.bUseCorFile = true;
    LaserParam co2;
    co2.laserType = QRX_CO2;
    co2.co2Par.preionEnable = true;
    co2.co2Par.preionFreq = 5;
    co2.co2Par.preionPw = 1;
    co2.co2Par.fpsStartPower = 1;
    // Start power and step are percentages of the pulse period: at 20 kHz that is 48000 / 20 =
    // 2400 ticks, so 1 gives 24 and 2.5 gives 60.
    co2.co2Par.fpsPowerStep = 2.5f;
    LaserParam uv;
    uv.laserType = QRX_UV;
    uv.uvPar.fpsEnable = true;
    // Together with fpsEnable this makes the flag byte 0x03; the time of 10 follows as 0x000A.
    uv.uvPar.fpsEndOpenPwm = true;
    uv.uvPar.fpsTime = 10;
    PenParam pen;
    pen.openBehind = 5;
    pen.openDelay = 300;
    PenParam negative;
    // Must come out as 0 and not wrap to 0xFFFB in the 16-bit field.
    negative.openDelay = -5;
    // The fibre rows count 48 ticks per microsecond: 20 kHz gives a period of 2400 (0x0960) and 10
    // µs a width of 480 (0x01E0). The QCW rows count 50 and send the period less one: 2500 - 1 =
    // 0x09C3, with a width of 500. The power byte is the percentage of 255 with the fraction
    // dropped, so 50 % is 127 (0x7F) and 25 % is 63 (0x3F).
    expectCases({
        {"fibre power", [](Executor5Peer &e) { e.sendFiberPower(QRX_FIBER, 20, 10, 100, 20); },
         {{0x02, 0x10, 0, 0, 0, 0x09, 0x60, 0x01, 0xE0, 0xFF, 0x00, 0x14}}},
        {"QCW power", [](Executor5Peer &e) { e.sendFiberPower(QRX_QCW, 20, 10, 100, 20); },
         {{0x02, 0x10, 0, 0, 0, 0x09, 0xC3, 0x01, 0xF4, 0xFF, 0x00, 0x14}}},
        {"power above 100 % is full", [](Executor5Peer &e) { e.sendFiberPower(QRX_FIBER, 20, 10, 300, 0); },
         {{0x02, 0x10, 0, 0, 0, 0x09, 0x60, 0x01, 0xE0, 0xFF, 0, 0}}},
        // 480000 ticks do not fit: the period is held at 0xFFFF and the width keeps half of it
        // (32767.5, rounded), not the whole period with no off time.
        {"100 Hz at half duty", [](Executor5Peer &e) { e.sendFiberPower(QRX_FIBER, 0.1, 5000, 50, 0); },
         {{0x02, 0x10, 0, 0, 0, 0xFF, 0xFF, 0x80, 0x00, 0x7F, 0, 0}}},
        // 50000 / 0.5 - 1 = 99999 counts held at 65535, a quarter of the 65536 ticks on.
        {"QCW 500 Hz at a quarter", [](Executor5Peer &e) { e.sendFiberPower(QRX_QCW, 0.5, 500, 25, 0); },
         {{0x02, 0x10, 0, 0, 0, 0xFF, 0xFF, 0x40, 0x00, 0x3F, 0, 0}}},
        {"default length parameters", [](Executor5Peer &e) { e.sendLenPara(LmcParam(), false, MarkType_Default); },
         {{0x02, 0x11, 0x00, 0x00, 0x41, 0x00, 0x1F, 0x40, 0, 0, 0, 0},
          {0x02, 0x12, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0}}},
        {"YAG red, inverted and swapped", [&](Executor5Peer &e) { e.sendLenPara(yag, true, MarkType_Default); },
         {{0x02, 0x11, 0x33, 0x22, 0x4B, 0x00, 0x1F, 0x40, 0, 0, 0, 0},
          {0x02, 0x12, 0, 0, 0, 0, 0x12, 0x34, 0x12, 0x34, 0, 0}}},
        {"the correction file decides the swap", [&](Executor5Peer &e) {
             // Passes the mark type as a bare number. Bytes 6-7 of the first command are 0 here,
             // against 0x1F40 in the two MarkType_Default rows.
             e.sendLenPara(corrected, false, static_cast<MarkType>(100));
         },
         {{0x02, 0x11, 0x55, 0x11, 0x41, 0, 0, 0, 0, 0, 0, 0}, {0x02, 0x12, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0}}},
        {"CO2 pre-ionisation", [&](Executor5Peer &e) { e.sendCO2PreionFPS(co2, 20); },
         // 48000 / 5 = 9600; 1 × 48; n = 2400: 24 and 60.
         {{0x02, 0x17, 0x01, 0x00, 0x25, 0x80, 0x00, 0x30, 0x00, 0x18, 0x00, 0x3C}}},
        {"pre-ionisation of another source is empty", [&](Executor5Peer &e) { e.sendCO2PreionFPS(uv, 20); },
         {{0x02, 0x17, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}}},
        {"UV first pulse", [&](Executor5Peer &e) { e.sendPreionFPS(uv); },
         {{0x02, 0x18, 0x03, 0x00, 0x0A, 0, 0, 0, 0, 0, 0, 0}}},
        {"CO2 has no first-pulse command", [&](Executor5Peer &e) { e.sendPreionFPS(co2); }, {}},
        {"light-on delay", [&](Executor5Peer &e) { e.sendLightOnDelay(pen); },
         {{0x02, 0x08, 0x00, 0x05, 0x01, 0x2C, 0, 0, 0, 0, 0, 0}}},
        {"negative delay is none", [&](Executor5Peer &e) { e.sendLightOnDelay(negative); },
         {{0x02, 0x08, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}}},
        {"analogue 50 %", [](Executor5Peer &e) { e.sendDASignal(50, false, false); },
         {{0x02, 0x07, 0x08, 0x00, 0, 0, 0, 0, 0, 0, 0, 0}}},
        {"analogue above 100 % is full scale", [](Executor5Peer &e) { e.sendDASignal(250, false, false); },
         {{0x02, 0x07, 0x0F, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0}}},
        {"MOPA pulse once", [](Executor5Peer &e) {
             e.sendMOPALaser(QRX_MOPA, 200);
             // Repeating the same pulse value must add nothing to the list.
             e.sendMOPALaser(QRX_MOPA, 200);
             // Another laser type queues nothing either, even though 300 is a new value.
             e.sendMOPALaser(QRX_FIBER, 300);
         },
         {{0x02, 0x06, 0xA5, 0x01, 0x00, 0xC8, 0, 0, 0, 0, 0, 0}}},
        {"master oscillator", [](Executor5Peer &e) {
             // The second argument leaves no trace in the bytes: on and off differ in the command
             // code alone, 0x81 against 0x80.
             e.sendMOSignal(true, 5000);
             e.sendMOSignal(false, 100);
         },
         {{0x02, 0x81, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, {0x02, 0x80, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}}},
        {"SPI power", [](Executor5Peer &e) { e.sendSpiPower(100, 50, 1, 2, true); },
         {{0x02, 0xA0, 0x0F, 0xFF, 0x08, 0x00, 0x01, 0x02, 0x00, 0x01, 0, 0}}},
    });
}

TEST_F(Executor5List, PortsCountersAndOffline)
{
    IOParam io;
    // Wider than the field on purpose: the low byte 0x05 is sent and the byte before it stays 0.
    io.triggerMarkGpi.index = 0x0105;
    // The timed output sends 3 as 0x1770 = 6000, so 2000 per unit, and is followed by command
    // 0x83, which the untimed mask row lacks. Mask 0x105 names bits 0, 2 and 8, yet commands come
    // out for ports 0 and 2 alone.
    expectCases({
        {"timed output", [](Executor5Peer &e) { e.sendOutPortState(2, true, 3); },
         {{0x2F, 0x82, 0x02, 0x01, 0x01, 0x00, 0x00, 0x17, 0x70, 0, 0, 0}, {0x2F, 0x83, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}}},
        {"output mask", [](Executor5Peer &e) { e.sendOutPortStateAll(0x105, 0x001); },
         {{0x2F, 0x82, 0x00, 0x00, 0x01, 0, 0, 0, 0, 0, 0, 0}, {0x2F, 0x82, 0x02, 0x00, 0x00, 0, 0, 0, 0, 0, 0, 0}}},
        {"trigger input", [&](Executor5Peer &e) { e.sendPortPara(io); },
         {{0x02, 0x13, 0, 0, 0, 0, 0, 0x05, 0, 0, 0, 0}}},
        {"count", [](Executor5Peer &e) { e.sendCountOnce(); }, {{0x02, 0x05, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}}},
        {"mark input", [](Executor5Peer &e) { e.sendMarkInport(0x10203, 4, 5, true); },
         {{0x2F, 0x90, 0x02, 0x03, 0x00, 0x04, 0x00, 0x05, 0x01, 0, 0, 0}}},
        {"offline block", [](Executor5Peer &e) { e.sendOfflineBlock(0x0102, 0x1FF, true); },
         {{0x2F, 0x91, 0x01, 0x02, 0xFF, 0x01, 0, 0, 0, 0, 0, 0}}},
        {"re-mark without support", [](Executor5Peer &e) { EXPECT_TRUE(e.sendReMarkStart()); }, {}},
        {"offline documents", [](Executor5Peer &e) {
             // The second number of a pair is sent halved, in three bytes: 0x200 becomes 0x000100
             // and 0x2468AC becomes 0x123456. Two pairs share a command, and the unused 0x62 and
             // 0x63 still go out filled with zeros.
             e.sendOfflineParam({{1, 0x200}, {2, 0x1000}, {3, 0x2468AC}});
         },
         {{0x02, 0x60, 0x01, 0x00, 0x01, 0x00, 0x02, 0x00, 0x08, 0x00, 0, 0},
          {0x02, 0x61, 0x03, 0x12, 0x34, 0x56, 0, 0, 0, 0, 0, 0},
          {0x02, 0x62, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
          {0x02, 0x63, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}}},
    });
    // The last row leaves four commands queued, while the size check below expects two, so this
    // start has to give an empty list.
    start();
    // Must come after the table, whose re-mark row expects true and an empty list while support is
    // off.
    exec->info().reMarkSupported = 1;
    EXPECT_TRUE(exec->sendReMarkStart());
    EXPECT_TRUE(exec->reMarkFlag());
    EXPECT_TRUE(exec->sendReMarkEnd());
    EXPECT_FALSE(exec->reMarkFlag());
    const std::vector<Bytes> cmds = listCommands();
    // Stops the test here on a wrong count, before the indexing below could run past the end.
    ASSERT_EQ(cmds.size(), 2u);
    EXPECT_EQ(cmds[0][1], 0x90);
    EXPECT_EQ(cmds[1][1], 0x92);
}

TEST_F(Executor5List, AxisCommands)
{
    ExtAxisPar fast;
    fast.runData.startSpeed = 2;
    fast.runData.runSpeed = 32;
    // The ramp lasts (32 - 2) / 100 = 0.3 s. That is 300 ms, more than the one-byte ramp field
    // holds, so 0xFF is sent.
    fast.runData.accSpeed = 100;
    ExtAxisPar slow = fast;
    // Gives (14.5 - 2) / 100 = 0.125 s, sent as 125 (0x7D), which fits the byte.
    slow.runData.runSpeed = 14.5f;
    expectCases({
        {"ramp over 0.255 s is 255", [&](Executor5Peer &e) {
             // The first entry fills bytes 2-6 with start speed, run speed and ramp, the second
             // bytes 7-11; two different entries would expose a swap.
             ExtAxisPar pair[2] = {fast, ExtAxisPar()};
             e.sendAxis_0231(pair, false);
         },
         // 1000 pulses per mm: 2000 and 32000 at 0.3 s; the default 2000 and 10000 at 0.8 s.
         {{0x02, 0x31, 0x07, 0xD0, 0x7D, 0x00, 0xFF, 0x07, 0xD0, 0x27, 0x10, 0xFF}}},
        {"ramp of 0.125 s", [&](Executor5Peer &e) {
             ExtAxisPar pair[2] = {slow, slow};
             e.sendAxis_0235(pair, false);
         },
         {{0x02, 0x35, 0x07, 0xD0, 0x38, 0xA4, 0x7D, 0x07, 0xD0, 0x38, 0xA4, 0x7D}}},
        {"ramp length", [&](Executor5Peer &e) {
             ExtAxisPar pair[2] = {fast, slow};
             e.sendAxis_0232(pair, false);
         },
         // 1000 × 34 × 0.3 × 0.5 = 5100; 1000 × 16.5 × 0.125 × 0.5 = 1031.
         {{0x02, 0x32, 0x13, 0xEC, 0x04, 0x07, 0, 0, 0, 0, 0, 0}}},
        {"move pulse on axis 1", [](Executor5Peer &e) {
             // Axis 1 uses the second half of each command, so the first half stays 0. The ramp of
             // 300 is held at 0xFF in its byte, but the ramp length uses the full value: (100 +
             // 200) × 0.3 × 0.5 = 45 (0x2D).
             e.sendMovePulse(AxisID_1, false, false, 1000, true, 100, 200, 300);
         },
         {{0x02, 0x30, 0, 0, 0, 0, 0x00, 0x00, 0x03, 0xE8, 0x02, 0x00},
          {0x02, 0x31, 0, 0, 0, 0, 0, 0x00, 0x64, 0x00, 0xC8, 0xFF},
          {0x02, 0x32, 0, 0, 0x00, 0x2D, 0, 0, 0, 0, 0, 0},
          {0x02, 0x33, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}}},
        {"move pulse on no axis", [](Executor5Peer &e) {
             // An axis outside the pair still sends the four commands, with every field 0.
             e.sendMovePulse(AxisID_3, true, true, 1000, true, 100, 200, 300);
         },
         {{0x02, 0x30, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
          {0x02, 0x31, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
          {0x02, 0x32, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
          {0x02, 0x33, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}}},
    });
}

TEST_F(Executor5List, AxisMoveRefusals)
{
    start();
    ExtAxisPar far;
    far.setting.axisId = 5;
    EXPECT_FALSE(exec->sendAxisMovePulse(far, 100, false));
    EXPECT_EQ(countMatching(".*轴ID必须小于4, 因为协议层不支持"), 1);
    ExtAxisPar homing;
    homing.moveMode = 1;
    EXPECT_FALSE(exec->sendAxisMovePulse(homing, 100, false));
    EXPECT_EQ(countMatching(".*零点没有使能，无法回零"), 1);
    ExtAxisParArray axes(2);
    // One homing axis with zeroEnable at its default is enough to have the whole group call
    // refused.
    axes[1].moveMode = 1;
    EXPECT_FALSE(exec->sendAxisMovePulse(axes, {1, 2}, {false, false}));
    EXPECT_FALSE(exec->sendAxisMovePulse(axes, {1}, {false, false}));
    // The refusals come before anything is queued, so no half-built move stays in the list.
    EXPECT_TRUE(listCommands().empty());
}

TEST_F(Executor5List, AxisMoveOnPairB)
{
    start();
    ExtAxisPar axis;
    // Axis 3 is entry 1 of the second pair. That pair is announced by 0x36 and uses 0x34 and 0x35
    // where the first uses 0x30 and 0x31; 0x32 and 0x33 serve both.
    axis.setting.axisId = 3;
    axis.setting.bRotAxis = true;
    axis.setting.gearRatio = 2;
    EXPECT_TRUE(exec->sendAxisMovePulse(axis, 250, true));
    const std::vector<Bytes> cmds = listCommands();
    ASSERT_EQ(cmds.size(), 5u);
    EXPECT_EQ(cmds[0], (Bytes{0x02, 0x36, 0x01, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    // 250 pulses through a gear ratio of 2 on entry 1, reversed.
    EXPECT_EQ(cmds[1], (Bytes{0x02, 0x34, 0, 0, 0, 0, 0x00, 0x00, 0x01, 0xF4, 0x02, 0x00}));
    EXPECT_EQ(cmds[2][1], 0x32);
    EXPECT_EQ(cmds[3][1], 0x35);
    EXPECT_EQ(cmds[4][1], 0x33);
}

TEST_F(Executor5List, PreciseHomingRunsThreePasses)
{
    start();
    ExtAxisPar axis;
    axis.moveMode = 1;
    axis.setting.zeroEnable = true;
    axis.setting.zeroTimeout = 2;
    axis.setting.zeroRunSpeed = 100;
    axis.setting.zeroPreciseRunSpeed = 10;
    // The pulse count of 1 appears nowhere in the commands: homing travel comes from the timeout
    // and the speed instead.
    EXPECT_TRUE(exec->sendAxisMovePulse(axis, 1, false));
    std::vector<std::uint8_t> codes;
    for (const Bytes &cmd : listCommands())
        codes.push_back(cmd[1]);
    // One coarse pass and three precise ones, each opened by 0x30 and closed by 0x33. The last has
    // no ramp length command (0x32), which is why the passes begin at indexes 0, 4, 8 and 12.
    EXPECT_EQ(codes, (std::vector<std::uint8_t>{0x30, 0x32, 0x31, 0x33, 0x30, 0x32, 0x31, 0x33, 0x30, 0x32, 0x31,
                                                0x33, 0x30, 0x31, 0x33}));
    const std::vector<Bytes> cmds = listCommands();
    // Homing travel 2 × 100 × 1000 = 200000 pulses, homing flag in byte 11.
    EXPECT_EQ(cmds[0], (Bytes{0x02, 0x30, 0x00, 0x03, 0x0D, 0x40, 0, 0, 0, 0, 0x00, 0x01}));
    // The precise pass at 10 mm/s with the homing direction turned.
    EXPECT_EQ(cmds[4], (Bytes{0x02, 0x30, 0x00, 0x00, 0x4E, 0x20, 0, 0, 0, 0, 0x01, 0x01}));
    // Then with the signal level turned too.
    EXPECT_EQ(cmds[8], (Bytes{0x02, 0x30, 0x00, 0x00, 0x4E, 0x20, 0, 0, 0, 0, 0x01, 0x05}));
    // Last at half the precise speed, direction and level restored.
    EXPECT_EQ(cmds[12], (Bytes{0x02, 0x30, 0x00, 0x00, 0x27, 0x10, 0, 0, 0, 0, 0x00, 0x01}));
}

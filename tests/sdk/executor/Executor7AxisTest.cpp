// Protocol 1 axis commands: the packing of the axis records, moves by pulses with their homing
// passes, and the decoding of the axis states. A default axis has 10000 pulses per 10 mm,
// that is 1000 pulses per mm, so speeds in mm/s become pulses per second times 1000.
#include "Executor7Fixture.h"
#include "axis/AxisClearParam.h"
#include "axis/AxisConfigParam.h"
#include "axis/AxisEnableParam.h"
#include "axis/AxisLinkageParam.h"
#include "axis/AxisMoveParam.h"
#include "axis/AxisMoveZeroParam.h"
#include "axis/AxisStopParam.h"
#include "axis/ExtAxisParArray.h"

#include <gtest/gtest.h>

#include <limits>

using Bytes = ScriptedTransfer::Bytes;

namespace {

AxisSetting axisNumber(int id)
{
    AxisSetting s;
    s.axisId = id;
    return s;
}

ExtAxisPar moveOf(int id)
{
    ExtAxisPar p;
    p.setting.axisId = id;
    // 2 / 8 = 0.25 s to reach speed: an acceleration byte of 250.
    p.runData.accSpeed = 8.0f;
    return p;
}

ExtAxisPar homingOf(int id, bool precise)
{
    ExtAxisPar p = moveOf(id);
    p.moveMode = 1;
    p.setting.zeroEnable = true;
    p.runData.bPreciseZero = precise;
    return p;
}

// The move of axis 0 by `count` pulses at start 2 and run 10 mm/s: low 2000 = 0x7D0, high
// 10000 = 0x2710, acceleration 250, ramp 12 * 0.25 * 0.5 * 1000 = 1500 = 0x5DC; slot 1 holds a
// default axis that does not move: the same speeds with its acceleration of 10 mm/s^2, that
// is 200 ms and a ramp of 12 * 0.2 * 0.5 * 1000 = 1200 = 0x4B0.
Bytes axis0Move(std::uint32_t count, std::uint8_t directions)
{
    return Executor7Test::listBytes(
        0x03A0, 28,
        {directions, 0x00, static_cast<std::uint8_t>(count >> 24), static_cast<std::uint8_t>(count >> 16),
         static_cast<std::uint8_t>(count >> 8), static_cast<std::uint8_t>(count), 0, 0, 0, 0, 0x07, 0xD0, 0x27, 0x10,
         0xFA, 0x07, 0xD0, 0x27, 0x10, 0xC8, 0x05, 0xDC, 0x04, 0xB0});
}

std::uint32_t field32(const Bytes &b, std::size_t at)
{
    return static_cast<std::uint32_t>(b[at]) << 24 | b[at + 1] << 16 | b[at + 2] << 8 | b[at + 3];
}

std::uint16_t field16(const Bytes &b, std::size_t at)
{
    return static_cast<std::uint16_t>(b[at] << 8 | b[at + 1]);
}

} // namespace

class Executor7Axis : public Executor7Test
{
protected:
    void expectQueued(const char *name, const std::function<void(Executor7Peer &)> &run,
                      const std::vector<Bytes> &expected)
    {
        SCOPED_TRACE(name);
        EXPECT_EQ(queuedBy(run), expected);
    }
};

TEST_F(Executor7Axis, SettingsAndJoinedMoves)
{
    AxisSetting signal = axisNumber(1);
    signal.signalValidType = 1;
    AxisSetting reversed = axisNumber(0);
    reversed.bRevRot = true;
    // 100, 320 and 255 mm/s at 1000 pulses per mm: 0x0186A0, 0x04E200, 0x03E418.
    const Bytes speeds = {0, 0, 0, 0, 0x01, 0x86, 0xA0, 0x04, 0xE2, 0x00, 0x03, 0xE4, 0x18};
    auto setPar = [&](std::uint8_t bit, std::uint8_t level) {
        Bytes p{bit, level};
        p.insert(p.end(), speeds.begin(), speeds.end());
        return std::vector<Bytes>{listBytes(0x0300, 20, p)};
    };
    expectQueued("axis 0 is bit 2", [](Executor7Peer &e) { e.sendMotionAxisSetPar(axisNumber(0)); }, setPar(0x04, 0));
    expectQueued("active-high signal", [&](Executor7Peer &e) { e.sendMotionAxisSetPar(signal); }, setPar(0x08, 1));
    expectQueued("axis 5 is bit 7", [](Executor7Peer &e) { e.sendMotionAxisSetPar(axisNumber(5)); }, setPar(0x80, 0));
    // The bit of axes 6 and 7 lies outside the byte; ids of 30 and more, or negative ones,
    // were shifts past the width of the type.
    for (int id : {6, 7, 30, 31, 1000, -1, -3, std::numeric_limits<int>::min()}) {
        SCOPED_TRACE(id);
        expectQueued("no bit", [id](Executor7Peer &e) { e.sendMotionAxisSetPar(axisNumber(id)); }, setPar(0, 0));
    }
    expectQueued("joined move backwards",
                 [](Executor7Peer &e) { e.sendMotionAxisJoinMove(axisNumber(1), -500, 1, 2, 3, 4, false); },
                 {listBytes(0x0301, 20, {0x88, 0x00, 0x01, 0xF4, 0, 0, 1, 0, 0, 2, 0, 0, 4, 0, 0, 3})});
    // Reversed twice is forwards.
    expectQueued("alone move, reverse on a reversed axis",
                 [&](Executor7Peer &e) { e.sendMotionAxisAloneMove(reversed, 300, 0x01ABCDEF, 0, 0, 0, true); },
                 {listBytes(0x0302, 20, {0x04, 0x00, 0x01, 0x2C, 0xAB, 0xCD, 0xEF})});
    expectQueued("the largest distance backwards",
                 [](Executor7Peer &e) {
                     e.sendMotionAxisJoinMove(axisNumber(0), std::numeric_limits<int>::min(), 0, 0, 0, 0, true);
                 },
                 {listBytes(0x0301, 20, {0x04, 0xFF, 0xFF, 0xFF})});
}

TEST_F(Executor7Axis, FlagsLinkageAndFollowerCommands)
{
    AxisMoveParam x, y, z, r;
    x.axisValue = 1;
    x.bSelected = true;
    y.axisValue = -1;
    z.axisValue = 0x01020304;
    z.bSelected = true;
    AxisLinkageParam link;
    link.linkValue = 1000.0f;
    link.bFlag2 = true;
    link.setting2 = 0x1234;
    AxisEnableParam enable;
    enable.enableSet1[0] = enable.enableSet1[7] = true;
    enable.enableSet2[1] = true;
    AxisMoveZeroParam zx, zy, zz, zr;
    zx.axisValue = 5;
    zx.bSelected = true;
    zx.zeroMode = 1;
    zy.axisValue = 6;
    zy.bSelected = true;
    zy.zeroMode = 2;
    zz.axisValue = 7;
    zz.zeroMode = 1;
    zr.axisValue = 8;
    const Bytes linkage = {0, 0, 0, 1, 0xFF, 0xFF, 0xFF, 0xFF, 1, 2, 3, 4, 0, 0, 0, 0, 0x05};
    const Bytes toZero = {0, 0, 0, 5, 0, 0, 0, 6, 0, 0, 0, 7, 0, 0, 0, 8, 0x03, 0x05};
    expectQueued("receive flag", [](Executor7Peer &e) { e.sendMotionAxisRcvFlag(true); },
                 {listBytes(0x0310, 6, {1})});
    expectQueued("energy", [](Executor7Peer &e) { e.sendMotionAxisJoinEnergy(0x01020304, 5, 6, 7, 8); },
                 {listBytes(0x0313, 18, {0x02, 0x03, 0x04, 0, 0, 5, 0, 0, 6, 7, 0, 0, 8})});
    // n keeps its low 5 bits from bit 2: 1 | 0x1F << 2 = 0x7D.
    expectQueued("run flags", [](Executor7Peer &e) { e.sendMotionAxisRunFlag(true, false, 0xFF); },
                 {listBytes(0x0340, 6, {0x7D})});
    expectQueued("linkage XYZR", [&](Executor7Peer &e) { e.sendAxisLinkageXYZR(x, y, z, r); },
                 {listBytes(0x0401, 22, linkage)});
    expectQueued("linkage ABCD", [&](Executor7Peer &e) { e.sendAxisLinkageABCD(x, y, z, r); },
                 {listBytes(0x0402, 22, linkage)});
    // 1000 / 20.8333 = 48.00008 -> 48.
    expectQueued("linkage settings", [&](Executor7Peer &e) { e.sendAxisLinkageParam(link); },
                 {listBytes(0x0403, 14, {0, 0, 0, 0x30, 0x02, 0, 0x00, 0x64, 0x12, 0x34})});
    expectQueued("enable axes", [&](Executor7Peer &e) { e.sendEnableAxis(enable); },
                 {listBytes(0x0404, 8, {0x81, 0, 0x02})});
    // Only mode 1 sets the zero bit.
    expectQueued("linkage XYZR to zero", [&](Executor7Peer &e) { e.sendAxisLinkageXYZRToZero(zx, zy, zz, zr); },
                 {listBytes(0x040A, 22, toZero)});
    expectQueued("linkage ABCD to zero", [&](Executor7Peer &e) { e.sendAxisLinkageABCDToZero(zx, zy, zz, zr); },
                 {listBytes(0x040B, 22, toZero)});
    // 20834 / 20.8333 = 1000.0016 -> 1000.
    expectQueued("time to zero", [](Executor7Peer &e) { e.sendAxisLinkageToZeroTime(20834); },
                 {listBytes(0x040C, 8, {0, 0, 0x03, 0xE8})});
    expectQueued("follower",
                 [](Executor7Peer &e) { e.sendAxis_03B1(2, 0x11223344, true, false, true, {1, -2}, 0x01ABCDEF); },
                 {listBytes(0x03B1, 18, {0xAB, 0xCD, 0xEF, 0, 0, 0xFF, 0xFF, 0xFE, 0x85, 0x21, 0x11, 0x22, 0x33, 0x44})});
    expectQueued("follower on X",
                 [](Executor7Peer &e) { e.sendAxis_03B1(0, 0, false, true, false, {0x000102, -2}, 0); },
                 {listBytes(0x03B1, 18, {0, 0, 0, 0, 0, 0x00, 0x01, 0x02, 0x04, 0x00})});
}

TEST_F(Executor7Axis, SinglePulseMovesTakeTheValuesAsGiven)
{
    // Slot 1: reverse is bit 1, homing bit 3, the level bit 1 of byte 5; the acceleration byte
    // is limited to 255 while the ramp uses the milliseconds given: 13.4 * 300 / 1000 * 0.5
    // = 2.01 -> 2.
    expectQueued("axis 1",
                 [](Executor7Peer &e) { e.sendMovePulse(AxisID_1, true, true, 1000, true, 2.5f, 10.9f, 300); },
                 {listBytes(0x03A0, 28,
                            {0x0A, 0x02, 0, 0, 0, 0, 0, 0, 0x03, 0xE8, 0, 0, 0, 0, 0, 0x00, 0x02, 0x00, 0x0A, 0xFF, 0,
                             0, 0x00, 0x02})});
    // 300.9 * 100 / 1000 * 0.5 = 15.04 -> 15.
    expectQueued("axis 0",
                 [](Executor7Peer &e) { e.sendMovePulse(AxisID_0, false, false, 0x01020304, false, 100.7f, 200.2f, 100); },
                 {listBytes(0x03A0, 28,
                            {0, 0, 1, 2, 3, 4, 0, 0, 0, 0, 0x00, 0x64, 0x00, 0xC8, 0x64, 0, 0, 0, 0, 0, 0x00, 0x0F})});
    expectQueued("axis 2 has no slot",
                 [](Executor7Peer &e) { e.sendMovePulse(AxisID_2, true, true, 5, true, 1, 1, 1); },
                 {listBytes(0x03A0, 28)});
}

TEST_F(Executor7Axis, MovesByPulses)
{
    ExtAxisPar rotary = moveOf(0);
    rotary.setting.bRotAxis = true;
    rotary.setting.gearRatio = 2.5f;
    // At least one pulse, for a negative count too.
    expectQueued("no pulses move one", [](Executor7Peer &e) { EXPECT_TRUE(e.sendAxisMovePulse(moveOf(0), 0, false)); },
                 {axis0Move(1, 0x00)});
    expectQueued("negative pulses move one",
                 [](Executor7Peer &e) { EXPECT_TRUE(e.sendAxisMovePulse(moveOf(0), -20, true)); },
                 {axis0Move(1, 0x01)});
    // 3 pulses through a gear of 2.5 are 7.5, rounded half away from zero.
    expectQueued("rotary axis turns its gear",
                 [&](Executor7Peer &e) { EXPECT_TRUE(e.sendAxisMovePulse(rotary, 3, false)); }, {axis0Move(8, 0x00)});
    for (int id : {2, 7, -1}) {
        SCOPED_TRACE(id);
        captureRecord().clear();
        expectQueued("no slot", [id](Executor7Peer &e) { EXPECT_FALSE(e.sendAxisMovePulse(moveOf(id), 10, false)); },
                     {});
        EXPECT_EQ(countMatching("不支持的轴ID"), 1);
    }

    ExtAxisPar slow = moveOf(0);
    slow.runData.startSpeed = 100.0f;
    slow.runData.runSpeed = 300.0f;
    slow.runData.accSpeed = 1.0f;
    const std::vector<Bytes> sent = queuedBy([&](Executor7Peer &e) { EXPECT_TRUE(e.sendAxisMovePulse(slow, 5, false)); });
    ASSERT_EQ(sent.size(), 1u);
    // 2 s to speed: the acceleration byte is 255; the ramp 400 * 2 * 0.5 * 1000 = 400000 and
    // both speeds (100000 and 300000 pulses/s) are limited to 65535.
    EXPECT_EQ(field16(sent[0], 14), 0xFFFF);
    EXPECT_EQ(field16(sent[0], 16), 0xFFFF);
    EXPECT_EQ(sent[0][18], 0xFF);
    EXPECT_EQ(field16(sent[0], 24), 0xFFFF);
}

TEST_F(Executor7Axis, HomingPasses)
{
    // A plain return to zero: one command; 100 s at 100 mm/s = 10000000 pulses in slot 0.
    std::vector<Bytes> sent =
        queuedBy([](Executor7Peer &e) { EXPECT_TRUE(e.sendAxisMovePulse(homingOf(0, false), 5, false)); });
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0][4], 0x04);
    EXPECT_EQ(field32(sent[0], 6), 10000000u);

    // The precise return adds three passes: back off at the precise speed with the direction
    // turned (10 mm/s: 1000000 pulses), the same with the other switch level, then in again
    // at half that speed (500000 pulses, high speed 5000).
    sent = queuedBy([](Executor7Peer &e) { EXPECT_TRUE(e.sendAxisMovePulse(homingOf(1, true), 5, false)); });
    ASSERT_EQ(sent.size(), 4u);
    const struct
    {
        std::uint8_t directions, levels;
        std::uint32_t count;
        std::uint16_t high;
    } passes[] = {
        {0x08, 0x00, 10000000, 0xFFFF},
        {0x0A, 0x00, 1000000, 10000},
        {0x0A, 0x02, 1000000, 10000},
        {0x08, 0x00, 500000, 5000},
    };
    for (std::size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(sent[i][4], passes[i].directions);
        EXPECT_EQ(sent[i][5], passes[i].levels);
        EXPECT_EQ(field32(sent[i], 10), passes[i].count);
        EXPECT_EQ(field16(sent[i], 21), passes[i].high);
        EXPECT_EQ(field32(sent[i], 6), 0u);
    }

    ExtAxisPar noSwitch = homingOf(0, true);
    noSwitch.setting.zeroEnable = false;
    captureRecord().clear();
    EXPECT_TRUE(queuedBy([&](Executor7Peer &e) { EXPECT_FALSE(e.sendAxisMovePulse(noSwitch, 5, false)); }).empty());
    EXPECT_EQ(countMatching("0轴零点没有使能，无法回零"), 1);
}

TEST_F(Executor7Axis, AxisArrays)
{
    ExtAxisParArray pair(2);
    pair[0] = moveOf(0);
    pair[1] = moveOf(1);
    pair[1].setting.bRevRot = true;
    std::vector<Bytes> sent =
        queuedBy([&](Executor7Peer &e) { EXPECT_TRUE(e.sendAxisMovePulse(pair, {100, 200}, {true, false})); });
    ASSERT_EQ(sent.size(), 1u);
    // Both slots in one command: axis 0 reversed by the caller, axis 1 by its setting.
    EXPECT_EQ(sent[0][4], 0x03);
    EXPECT_EQ(field32(sent[0], 6), 100u);
    EXPECT_EQ(field32(sent[0], 10), 200u);

    ExtAxisParArray homing(2);
    homing[0] = homingOf(0, true);
    homing[1] = moveOf(1);
    sent = queuedBy([&](Executor7Peer &e) { EXPECT_TRUE(e.sendAxisMovePulse(homing, {1, 2}, {false, false})); });
    EXPECT_EQ(sent.size(), 4u);

    ExtAxisParArray far(1);
    far[0] = moveOf(3);
    captureRecord().clear();
    EXPECT_TRUE(queuedBy([&](Executor7Peer &e) { EXPECT_TRUE(e.sendAxisMovePulse(far, {1}, {false})); }).empty());
    EXPECT_EQ(countMatching("不支持的轴ID"), 1);

    ExtAxisParArray noSwitch(1);
    noSwitch[0] = homingOf(1, false);
    noSwitch[0].setting.zeroEnable = false;
    captureRecord().clear();
    EXPECT_TRUE(
        queuedBy([&](Executor7Peer &e) { EXPECT_FALSE(e.sendAxisMovePulse(noSwitch, {1}, {false})); }).empty());
    EXPECT_EQ(countMatching("零点没有使能，无法回零"), 1);

    ExtAxisParArray three(3);
    EXPECT_FALSE(exec->sendAxisMovePulse(three, {1, 2, 3}, {false, false, false}));
    EXPECT_FALSE(exec->sendAxisMovePulse(pair, {1}, {false, false}));
    EXPECT_FALSE(exec->sendAxisMovePulse(pair, {1, 2}, {false}));
    EXPECT_EQ(exec->queued().count(), 0);
}

TEST_F(Executor7Axis, ImmediateAxisCommands)
{
    AxisStopParam stop;
    for (int i = 0; i < 8; ++i)
        stop.stopValue[i] = static_cast<std::uint16_t>(i + 1);
    AxisConfigParam config;
    config.configBits[0][0] = true;
    config.configBits[1][7] = true;
    config.configBits[3][1] = true;
    AxisEnableParam enable;
    enable.enableSet1[2] = true;
    enable.enableSet2[0] = true;
    const struct
    {
        const char *name;
        std::function<bool(Executor7Peer &)> run;
        Bytes sent;
    } cases[] = {
        {"clear every counter", [](Executor7Peer &e) { return e.setClearAxisPulse(AxisClearParam()); },
         immediate(0xAA46, {0, 0, 0xFF})},
        {"handwheel", [](Executor7Peer &e) { return e.setHandwheelParam(true, 0x11223344); },
         immediate(0xAA50, {0, 0, 0x01, 0x11, 0x22, 0x33, 0x44})},
        {"stop values", [&](Executor7Peer &e) { return e.setAxisLinkageStopParam(stop); },
         {0xAA, 0x47, 0, 0, 0, 0, 0, 1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6, 0, 7, 0, 8}},
        {"stop", [](Executor7Peer &e) { return e.setAxisLinkageStop(); }, immediate(0xAA48)},
        {"configuration", [&](Executor7Peer &e) { return e.setAxisConfig(config); },
         immediate(0xAA49, {0, 0, 0x01, 0x80, 0x00, 0x02})},
        {"enable", [&](Executor7Peer &e) { return e.setEnableAxis(enable); },
         immediate(0xAA4A, {0, 0, 0x04, 0, 0x01})},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const std::uint16_t code = static_cast<std::uint16_t>(c.sent[0] << 8 | c.sent[1]);
        board->clearRecord();
        board->answer(code, answer(code, {0}));
        EXPECT_TRUE(c.run(*exec));
        EXPECT_EQ(board->commands(), std::vector<Bytes>{c.sent});
        // A refusing board, and one that does not answer.
        board->answer(code, answer(code, {1}));
        EXPECT_FALSE(c.run(*exec));
        board->withhold(code, 1);
        EXPECT_FALSE(c.run(*exec));
    }
}

TEST_F(Executor7Axis, StatesFromTheExtendedState)
{
    std::vector<AxisSetting> axes{axisNumber(0), axisNumber(1), axisNumber(2)};
    axes[1].bRevRot = true;
    Bytes ext = answer(0xAA07, {0}, 44);
    // Axis counters from offset 12; status nibbles at offset 40, axis 1 in the high nibble.
    for (int i = 0; i < 2; ++i) {
        ext[12 + 4 * i] = 0x40;
        ext[15 + 4 * i] = 0x10;
    }
    ext[40] = 0xA5;
    board->answer(0xAA07, ext);

    std::vector<AxisState> states;
    ASSERT_TRUE(exec->getAxisStates(axes, states, false));
    // Id 2 equals the board's axis count of 2 and is left out.
    ASSERT_EQ(states.size(), 2u);
    const bool flags0[8] = {false, true, false, true, true, false, false, false};
    const bool flags1[8] = {true, false, true, false, true, false, false, false};
    for (int bit = 0; bit < 8; ++bit) {
        EXPECT_EQ(states[0].flags[bit], flags0[bit]) << bit;
        EXPECT_EQ(states[1].flags[bit], flags1[bit]) << bit;
    }
    for (const AxisState &st : states) {
        EXPECT_EQ(st.rawPosition, 0x40000000u);
        EXPECT_EQ(st.position, 0);
    }

    ASSERT_TRUE(exec->getAxisStates(axes, states, true));
    ASSERT_EQ(states.size(), 2u);
    EXPECT_EQ(states[0].rawPosition, 0x40000010u);
    EXPECT_EQ(states[0].position, -16);
    // A reversed axis counts the other way.
    EXPECT_EQ(states[1].position, 16);

    // Four axes on the board: id 2 is read from the low nibble of offset 41.
    exec->info().axisCount = 4;
    ext[41] = 0x0F;
    board->answer(0xAA07, ext);
    ASSERT_TRUE(exec->getAxisStates(axes, states, false));
    ASSERT_EQ(states.size(), 3u);
    EXPECT_FALSE(states[2].flags[0]);
    EXPECT_TRUE(states[2].flags[4]);

    board->withhold(0xAA07, 1);
    EXPECT_FALSE(exec->getAxisStates(axes, states, false));
    // An answer that stops before the status nibbles is no state.
    board->answer(0xAA07, Bytes(ext.begin(), ext.begin() + 43));
    EXPECT_FALSE(exec->getAxisStates(axes, states, false));
}

TEST_F(Executor7Axis, StatesAskedOfTheBoard)
{
    std::vector<AxisSetting> axes{axisNumber(0), axisNumber(3), axisNumber(9)};
    axes[1].bRevRot = true;
    // Five bytes per axis from offset 4: the status byte, then the counter.
    Bytes reply = answer(0xAA08, {0}, 24);
    reply[4] = 0x81;
    reply[5] = 0x3F;
    reply[6] = 0xFF;
    reply[7] = 0xFF;
    reply[8] = 0xF0;
    reply[19] = 0x1E;
    reply[20] = 0x40;
    reply[22] = 0x01;
    board->answer(0xAA08, reply);

    std::vector<AxisState> states;
    ASSERT_TRUE(exec->getAxisStatesEx(axes, states, true));
    // Id 9 is not one of the board's eight axes.
    ASSERT_EQ(states.size(), 2u);
    const bool flags0[8] = {false, true, true, true, true, true, false, false};
    const bool flags3[8] = {true, false, false, false, false, false, false, false};
    for (int bit = 0; bit < 8; ++bit) {
        EXPECT_EQ(states[0].flags[bit], flags0[bit]) << bit;
        EXPECT_EQ(states[1].flags[bit], flags3[bit]) << bit;
    }
    EXPECT_EQ(states[0].position, 16);
    EXPECT_EQ(states[1].rawPosition, 0x40000100u);
    EXPECT_EQ(states[1].position, 256);

    ASSERT_TRUE(exec->getAxisStatesEx(axes, states, false));
    EXPECT_EQ(states[1].rawPosition, 0x40000000u);
    EXPECT_EQ(states[1].position, 0);

    // Axis 3's counter ends at offset 23: one byte less is a failed read.
    board->answer(0xAA08, Bytes(reply.begin(), reply.begin() + 23));
    EXPECT_FALSE(exec->getAxisStatesEx(axes, states, true));
    EXPECT_TRUE(exec->getAxisStatesEx({axisNumber(0)}, states, true));
    board->answer(0xAA08, answer(0xAA08, {2}, 24));
    EXPECT_FALSE(exec->getAxisStatesEx(axes, states, false));
    exec->setEnable(false);
    board->clearRecord();
    EXPECT_FALSE(exec->getAxisStatesEx(axes, states, false));
    EXPECT_TRUE(board->commands().empty());
}

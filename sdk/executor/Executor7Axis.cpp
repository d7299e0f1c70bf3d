// Board protocol 1: the axis commands, moves by pulses with their homing passes, and the axis
// states.
#include "Executor7.h"

#include "Executor7Wire.h"
#include "ExecutorLog.h"
#include "axis/AxisClearParam.h"
#include "axis/AxisConfigParam.h"
#include "axis/AxisEnableParam.h"
#include "axis/AxisLinkageParam.h"
#include "axis/AxisMoveParam.h"
#include "axis/AxisMoveZeroParam.h"
#include "axis/AxisStopParam.h"
#include "axis/ExtAxisParArray.h"

#include <cstdlib>

using namespace wire7;

namespace {

// Both texts are logged just before a move is refused or an axis is skipped. The caller sees at
// most a false result, so the log is what tells the two cases apart.
const char *const kUnsupportedAxis = "不支持的轴ID";
const char *const kNoZeroSwitch = "零点没有使能，无法回零";

// The linkage time and value fields count the board's 48 kHz ticks.
std::uint32_t linkageTicks(double value)
{
    // One tick lasts 20.8333 microseconds, so a value of 1000 becomes about 48 ticks.
    return static_cast<std::uint32_t>(fieldValue<std::int32_t>(value / 20.8333, false));
}

// One byte with bit i set for each set flag of eight.
std::uint32_t flagByte(const bool flags[8])
{
    // Flags 0 and 3 set give 0x09. The enable, clear and config commands all pack their flag
    // arrays through here, so a change of bit order reaches all of them.
    std::uint32_t byte = 0;
    for (int i = 0; i < 8; ++i)
        byte |= flags[i] ? 1u << i : 0u;
    return byte;
}

// The board counts around 0x40000000; a reversed axis counts the other way.
std::int32_t axisPosition(std::uint32_t raw, bool reversed)
{
    // The subtraction is done unsigned and wraps, and the cast then gives the sign. A raw count of
    // 0x3FFFFFF0 reads as +16, or as -16 on a reversed axis; 0x40000000 is zero either way.
    return static_cast<std::int32_t>(reversed ? raw - 0x40000000u : 0x40000000u - raw);
}

// Pulses to travel: a rotary axis turns its gear ratio; never less than one pulse.
double pulsesToTravel(const ExtAxisPar &axis, int pulses)
{
    // The product is formed in double, so a large pulse count times the gear ratio can't overflow
    // an int. With a ratio of 36, 10 pulses become 360.
    double d = pulses;
    if (axis.setting.bRotAxis && axis.setting.gearRatio > 0)
        d = pulses * static_cast<double>(axis.setting.gearRatio);
    // Zero and negative counts both end up as one pulse. The sign is not a direction here: callers
    // pass that separately in their reverse flags.
    return std::max(d, 1.0);
}

// Two slots as a move of one axis leaves the other: a default axis that does not move.
void defaultSlots(ExtAxisPar slots[2])
{
    for (int i = 0; i < 2; ++i) {
        // The timeout is cleared because a homing slot takes its pulse count from zeroTimeout
        // times zeroRunSpeed. With zero there, an unused slot works out to no travel even if it
        // counts as homing.
        slots[i] = ExtAxisPar();
        slots[i].setting.zeroTimeout = 0;
    }
}

} // namespace

// Queues the limits of one axis. The settings are lengths per time, so each speed and the
// acceleration is multiplied by the axis's pulses per millimetre before field24 fits it into three
// bytes.
void Executor7::sendMotionAxisSetPar(AxisSetting s)
{
    const double ppm = pulsesPerMm(s);
    QrxCmd *cmd = listCommand(0x0300, 20);
    cmd->setField(4, axisBit(s.axisId), 1);
    cmd->setField(5, s.signalValidType == 1 ? 1 : 0, 1);
    cmd->setField(10, field24(s.maxStartSpeed * ppm, false), 3);
    cmd->setField(13, field24(s.maxRunSpeed * ppm, false), 3);
    cmd->setField(16, field24(s.maxAccSpeed * ppm, false), 3);
    addCmd(cmd);
}

// Common body of the join and alone moves, which differ just in the command code. The signed
// distance travels as a direction bit and a magnitude, not as a two's complement number.
void Executor7::sendAxisMove(std::uint16_t code, const AxisSetting &s, int distance, std::uint32_t u1,
                             std::uint32_t u2, std::uint32_t u3, std::uint32_t u4, bool reverse)
{
    // Widened to 64 bits before negating, as the most negative int has no positive counterpart in
    // 32 bits. The two reversals cancel out: distance 500 with reverse and bRevRot both set is
    // sent as +500.
    std::int64_t v = reverse ? -static_cast<std::int64_t>(distance) : distance;
    if (s.bRevRot)
        v = -v;
    QrxCmd *cmd = listCommand(code, 20);
    // The direction shares its byte with the axis bit, in bit 7. A distance of zero counts as
    // forward.
    cmd->setField(4, axisBit(s.axisId) | (v < 0 ? 0x80u : 0u), 1);
    // The magnitude saturates at 0xFFFFFF (16777215) pulses; masking it instead would turn an
    // overlong move into a short one.
    cmd->setField(5, static_cast<std::uint32_t>(std::min<std::int64_t>(std::llabs(v), 0xFFFFFF)), 3);
    // Unlike the distance, these four values are masked, so whatever lies above 24 bits is
    // dropped.
    cmd->setField(8, u1 & 0xFFFFFFu, 3);
    cmd->setField(11, u2 & 0xFFFFFFu, 3);
    // The wire order differs from the parameter order here: u4 goes to offset 14 and u3 to offset
    // 17.
    cmd->setField(14, u4 & 0xFFFFFFu, 3);
    cmd->setField(17, u3 & 0xFFFFFFu, 3);
    addCmd(cmd);
}

void Executor7::sendMotionAxisJoinMove(AxisSetting s, int distance, std::uint32_t u1, std::uint32_t u2,
                                       std::uint32_t u3, std::uint32_t u4, bool reverse)
{
    sendAxisMove(0x0301, s, distance, u1, u2, u3, u4, reverse);
}

void Executor7::sendMotionAxisAloneMove(AxisSetting s, int distance, std::uint32_t u1, std::uint32_t u2,
                                        std::uint32_t u3, std::uint32_t u4, bool reverse)
{
    sendAxisMove(0x0302, s, distance, u1, u2, u3, u4, reverse);
}

void Executor7::sendMotionAxisRcvFlag(bool on)
{
    QrxCmd *cmd = listCommand(0x0310, 6);
    cmd->setField(4, on ? 1 : 0, 1);
    addCmd(cmd);
}

void Executor7::sendMotionAxisJoinEnergy(std::uint32_t e1, std::uint32_t e2, std::uint32_t e3, std::uint8_t b,
                                         std::uint32_t e4)
{
    QrxCmd *cmd = listCommand(0x0313, 18);
    // The energies keep their low 24 bits. The byte b sits between the third and the fourth, which
    // is why e4 starts at 14 and not at 13.
    cmd->setField(4, e1 & 0xFFFFFFu, 3);
    cmd->setField(7, e2 & 0xFFFFFFu, 3);
    cmd->setField(10, e3 & 0xFFFFFFu, 3);
    cmd->setField(13, b, 1);
    cmd->setField(14, e4 & 0xFFFFFFu, 3);
    addCmd(cmd);
}

void Executor7::sendMotionAxisRunFlag(bool f0, bool f1, std::uint8_t n)
{
    QrxCmd *cmd = listCommand(0x0340, 6);
    // Bits 0 and 1 hold the flags and bits 2 to 6 the low five bits of n; bit 7 stays clear. With
    // f0 set, f1 clear and n = 3 the byte is 0x0D.
    cmd->setField(4, (f0 ? 1u : 0u) | (f1 ? 2u : 0u) | (n & 0x1Fu) << 2, 1);
    addCmd(cmd);
}

// Queues one linkage move of four axes. The position in the group decides both the offset of the
// value (4, 8, 12, 16) and the bit in the selection byte, so callers must keep the axis order.
void Executor7::sendLinkage(std::uint16_t code, const AxisMoveParam group[4])
{
    QrxCmd *cmd = listCommand(code, 22);
    std::uint32_t selected = 0;
    for (int i = 0; i < 4; ++i) {
        // The value is written for unselected axes too; the selection byte is what tells them
        // apart. With the second and fourth axis selected it is 0x0A.
        cmd->setField(4 + 4 * i, static_cast<std::uint32_t>(group[i].axisValue), 4);
        selected |= group[i].bSelected ? 1u << i : 0u;
    }
    cmd->setField(20, selected, 1);
    addCmd(cmd);
}

void Executor7::sendAxisLinkageXYZR(AxisMoveParam x, AxisMoveParam y, AxisMoveParam z, AxisMoveParam r)
{
    const AxisMoveParam group[4] = {x, y, z, r};
    sendLinkage(0x0401, group);
}

void Executor7::sendAxisLinkageABCD(AxisMoveParam a, AxisMoveParam b, AxisMoveParam c, AxisMoveParam d)
{
    const AxisMoveParam group[4] = {a, b, c, d};
    sendLinkage(0x0402, group);
}

void Executor7::sendAxisLinkageParam(AxisLinkageParam p)
{
    QrxCmd *cmd = listCommand(0x0403, 14);
    // Offset 9 is skipped, so the two settings start on an even offset after the flag byte.
    cmd->setField(4, linkageTicks(p.linkValue), 4);
    cmd->setField(8, (p.bFlag1 ? 1u : 0u) | (p.bFlag2 ? 2u : 0u) | (p.bFlag3 ? 4u : 0u), 1);
    cmd->setField(10, p.setting1, 2);
    cmd->setField(12, p.setting2, 2);
    addCmd(cmd);
}

void Executor7::sendEnableAxis(AxisEnableParam p)
{
    QrxCmd *cmd = listCommand(0x0404, 8);
    // Same two flag bytes at the same offsets as setEnableAxis; this one goes through the command
    // list, the other is sent at once.
    cmd->setField(4, flagByte(p.enableSet1), 1);
    cmd->setField(6, flagByte(p.enableSet2), 1);
    addCmd(cmd);
}

// Extends the layout of sendLinkage by a second mask at offset 21, using the same bit per axis.
void Executor7::sendLinkageToZero(std::uint16_t code, const AxisMoveZeroParam group[4])
{
    QrxCmd *cmd = listCommand(code, 22);
    std::uint32_t selected = 0;
    std::uint32_t modes = 0;
    for (int i = 0; i < 4; ++i) {
        cmd->setField(4 + 4 * i, static_cast<std::uint32_t>(group[i].axisValue), 4);
        selected |= group[i].bSelected ? 1u << i : 0u;
        // The mode bit is set for a zeroMode of exactly 1, whether or not the axis is selected.
        modes |= group[i].zeroMode == 1 ? 1u << i : 0u;
    }
    cmd->setField(20, selected, 1);
    cmd->setField(21, modes, 1);
    addCmd(cmd);
}

void Executor7::sendAxisLinkageXYZRToZero(AxisMoveZeroParam x, AxisMoveZeroParam y, AxisMoveZeroParam z,
                                          AxisMoveZeroParam r)
{
    const AxisMoveZeroParam group[4] = {x, y, z, r};
    sendLinkageToZero(0x040A, group);
}

void Executor7::sendAxisLinkageABCDToZero(AxisMoveZeroParam a, AxisMoveZeroParam b, AxisMoveZeroParam c,
                                          AxisMoveZeroParam d)
{
    const AxisMoveZeroParam group[4] = {a, b, c, d};
    sendLinkageToZero(0x040B, group);
}

void Executor7::sendAxisLinkageToZeroTime(std::uint32_t t)
{
    QrxCmd *cmd = listCommand(0x040C, 8);
    cmd->setField(4, linkageTicks(t), 4);
    addCmd(cmd);
}

void Executor7::sendAxis_03B1(int axis, std::uint32_t value, bool flag, bool useX, bool bit7, Point2dConcept<int> p,
                              std::uint32_t u)
{
    QrxCmd *cmd = listCommand(0x03B1, 18);
    cmd->setField(4, u & 0xFFFFFFu, 3);
    // One coordinate of p is sent, and bit 0 of the next byte says which: clear for x, set for y.
    // Both must follow the same useX. A negative coordinate keeps its low 24 bits in two's
    // complement.
    cmd->setField(9, static_cast<std::uint32_t>(useX ? p.x : p.y) & 0xFFFFFFu, 3);
    cmd->setField(12, (useX ? 0u : 1u) | 4u | (bit7 ? 0x80u : 0u), 1);
    // The axis takes the high four bits and the flag bit 0: axis 2 with the flag set gives 0x21.
    // The mask drops axis numbers above 15 rather than letting them spill over.
    cmd->setField(13, (static_cast<std::uint32_t>(axis) * 16u + (flag ? 1u : 0u)) & 0xFFu, 1);
    cmd->setField(14, value, 4);
    addCmd(cmd);
}

// Moves by pulses.

bool Executor7::sendAxis_03A0(const ExtAxisPar pars[2], double pulses[2], bool reverse[2])
{
    // Everything one axis contributes to the frame. Both slots are worked out before the command
    // is created, so a refusal in the loop leaves the list untouched.
    struct Slot
    {
        bool direction = false;
        bool homing = false;
        bool signal = false;
        std::uint32_t count = 0;
        std::uint16_t low = 0;
        std::uint16_t high = 0;
        std::uint8_t acc = 0;
        std::uint16_t ramp = 0;
    } slot[2];
    for (int i = 0; i < 2; ++i) {
        const ExtAxisPar &p = pars[i];
        const AxisSetting &s = p.setting;
        Slot &o = slot[i];
        o.homing = p.moveMode == 1;
        // Homing ends on the zero switch, so an axis whose switch is not enabled is refused before
        // anything is queued for either axis.
        if (o.homing && !s.zeroEnable) {
            Logger(LogLevel_Error, executorlog::kModule).printf("%d轴零点没有使能，无法回零", i);
            return false;
        }
        // A homing axis takes its direction from its own settings and ignores the caller's
        // reverse. Each comparison is an exclusive or: two reversals cancel.
        o.direction = o.homing ? s.bRevRot != s.zeroRevert : reverse[i] != s.bRevRot;
        o.signal = s.signalValidType == 1;
        const double ppm = pulsesPerMm(s);
        // In homing the count is a limit on the search: the distance covered at homing speed
        // within the timeout. With a timeout of 10, a speed of 20 and 100 pulses per millimetre it
        // is 20000 pulses.
        if (o.homing)
            o.count = fieldValue<std::uint32_t>(static_cast<float>(s.zeroTimeout * s.zeroRunSpeed) * ppm, false);
        else
            o.count = fieldValue<std::uint32_t>(pulses[i]);
        const float start = o.homing ? s.zeroStartSpeed : p.runData.startSpeed;
        const float run = o.homing ? s.zeroRunSpeed : p.runData.runSpeed;
        const float acc = o.homing ? s.zeroAcc : p.runData.accSpeed;
        // The speed is first raised to the start speed and then capped, so the axis limit wins:
        // start 50, run 30 and a limit of 40 give 40.
        const float high = std::min(std::max(run, start), s.maxRunSpeed);
        // Seconds to reach the run speed; the board takes milliseconds up to 255.
        const double t = 2.0 / acc;
        // An acceleration of 20 gives t = 0.1 and is sent as 100; an acceleration of 4 gives 0.5
        // s, beyond one byte, and is sent as 255.
        o.acc = t <= 0.255 ? fieldValue<std::uint8_t>(t * 1000, false) : 255;
        o.low = fieldValue<std::uint16_t>(start * ppm, false);
        o.high = fieldValue<std::uint16_t>(high * ppm, false);
        // Ramp length as mean speed times ramp time: start 10, run 50, t = 0.1 and 100 pulses per
        // millimetre make 300 pulses.
        o.ramp = fieldValue<std::uint16_t>(static_cast<float>(start + run) * t * 0.5 * ppm, false);
    }
    QrxCmd *cmd = listCommand(0x03A0, 28);
    cmd->setField(4, (slot[0].direction ? 1u : 0u) | (slot[1].direction ? 2u : 0u) | (slot[0].homing ? 4u : 0u) |
                         (slot[1].homing ? 8u : 0u),
                  1);
    cmd->setField(5, (slot[0].signal ? 1u : 0u) | (slot[1].signal ? 2u : 0u), 1);
    // The counts are four bytes each, then come five bytes per axis from 14 and 19, then the
    // ramps. sendMovePulse computes the same offsets from the axis number, so both must change
    // together.
    cmd->setField(6, slot[0].count, 4);
    cmd->setField(10, slot[1].count, 4);
    cmd->setField(14, slot[0].low, 2);
    cmd->setField(16, slot[0].high, 2);
    cmd->setField(18, slot[0].acc, 1);
    cmd->setField(19, slot[1].low, 2);
    cmd->setField(21, slot[1].high, 2);
    cmd->setField(23, slot[1].acc, 1);
    cmd->setField(24, slot[0].ramp, 2);
    cmd->setField(26, slot[1].ramp, 2);
    addCmd(cmd);
    return true;
}

// Fills one slot of the same 0x03A0 frame from values already in pulses; no scaling by pulsesPerMm
// and no speed limit is applied here.
void Executor7::sendMovePulse(AxisID axis, bool homing, bool signalLevel, std::uint32_t pulses, bool reverse,
                              float startSpeed, float runSpeed, std::uint16_t accMs)
{
    QrxCmd *cmd = listCommand(0x03A0, 28);
    if (axis == AxisID_0 || axis == AxisID_1) {
        // For axis 1 the offsets come to 10 for the count, 19, 21 and 23 for speeds and time, and
        // 26 for the ramp, as in sendAxis_03A0.
        const int k = axis;
        cmd->setField(4, (reverse ? 1u << k : 0u) | (homing ? 4u << k : 0u), 1);
        cmd->setField(5, signalLevel ? 1u << k : 0u, 1);
        cmd->setField(6 + 4 * k, pulses, 4);
        cmd->setField(14 + 5 * k, fieldValue<std::uint16_t>(startSpeed, false), 2);
        cmd->setField(16 + 5 * k, fieldValue<std::uint16_t>(runSpeed, false), 2);
        cmd->setField(18 + 5 * k, std::min<std::uint16_t>(accMs, 255), 1);
        // The ramp uses the full time, not the byte capped at 255. Speeds of 1000 and 5000 over
        // 100 ms give 300 pulses.
        cmd->setField(24 + 2 * k,
                      fieldValue<std::uint16_t>(static_cast<double>(startSpeed + runSpeed) * accMs / 1000 * 0.5, false),
                      2);
    }
    addCmd(cmd);
}

// Queues three further homing passes after the caller's first one. The slots are changed in place
// between passes, so the caller must hand over copies, and each pass depends on what the one
// before left in them.
bool Executor7::preciseHoming(ExtAxisPar slots[2], double pulses[2], bool reverse[2], const bool which[2])
{
    // Level and direction are saved because the passes flip them. The run speed is not restored:
    // it ends at half the precise speed.
    std::int32_t signal[2];
    bool revert[2];
    for (int i = 0; i < 2; ++i) {
        signal[i] = slots[i].setting.signalValidType;
        revert[i] = slots[i].setting.zeroRevert;
    }
    // Back off the switch slowly, find its edge with the other level, then come in at half speed.
    for (int i = 0; i < 2; ++i) {
        if (which[i]) {
            slots[i].setting.zeroRunSpeed = slots[i].setting.zeroPreciseRunSpeed;
            slots[i].setting.zeroRevert = !slots[i].setting.zeroRevert;
        }
    }
    if (!sendAxis_03A0(slots, pulses, reverse))
        return false;
    // The direction stays reversed for this second pass; just the level the switch is expected to
    // show changes.
    for (int i = 0; i < 2; ++i) {
        if (which[i])
            slots[i].setting.revertZeroLevel();
    }
    if (!sendAxis_03A0(slots, pulses, reverse))
        return false;
    for (int i = 0; i < 2; ++i) {
        if (which[i]) {
            // The last approach needs the original level and direction back before it is queued.
            // With a precise speed of 4 the three passes run at 4, 4 and 2.
            slots[i].setting.signalValidType = signal[i];
            slots[i].setting.zeroRevert = revert[i];
            slots[i].setting.zeroRunSpeed /= 2;
        }
    }
    return sendAxis_03A0(slots, pulses, reverse);
}

bool Executor7::sendAxisMovePulse(const ExtAxisPar &axis, int pulses, bool reverse)
{
    ExtAxisPar slots[2];
    defaultSlots(slots);
    double counts[2] = {0, 0};
    bool reverses[2] = {false, false};
    const int id = axis.setting.axisId;
    // Only axes 0 and 1 have a slot; a negative id would index before them.
    if (id < 0 || id > 1) {
        executorlog::error(kUnsupportedAxis);
        return false;
    }
    // The slot index is the axis id. The copy also lets preciseHoming change settings without
    // touching the caller's axis.
    slots[id] = axis;
    counts[id] = pulsesToTravel(axis, pulses);
    reverses[id] = reverse;
    if (!sendAxis_03A0(slots, counts, reverses))
        return false;
    if (axis.moveMode == 1 && axis.runData.bPreciseZero) {
        const bool which[2] = {id == 0, id == 1};
        if (!preciseHoming(slots, counts, reverses, which))
            return false;
    }
    return true;
}

bool Executor7::sendAxisMovePulse(const ExtAxisParArray &axes, std::vector<int> pulses, std::vector<bool> reverse)
{
    // The three lists are parallel, one entry per axis, so unequal lengths are refused before any
    // index is used.
    if (axes.size() != pulses.size() || axes.size() != reverse.size() || axes.size() > 2)
        return false;
    ExtAxisPar slots[2];
    defaultSlots(slots);
    double counts[2] = {0, 0};
    bool reverses[2] = {false, false};
    bool any = false;
    bool precise = false;
    for (std::size_t i = 0; i < axes.size(); ++i) {
        const ExtAxisPar &axis = axes[i];
        const int id = axis.setting.axisId;
        if (id < 0 || id > 1) {
            executorlog::error(kUnsupportedAxis);
            // An unsupported axis is logged and skipped while the others still move; the
            // single-axis overload returns false instead.
            continue;
        }
        const bool homing = axis.moveMode == 1;
        if (homing && !axis.setting.zeroEnable) {
            executorlog::error(kNoZeroSwitch);
            return false;
        }
        if (homing)
            precise = axis.runData.bPreciseZero;
        // If two entries name the same axis, the later one replaces the earlier.
        slots[id] = axis;
        counts[id] = pulsesToTravel(axis, pulses[i]);
        reverses[id] = reverse[i];
        any = true;
    }
    // An empty list, or one with unsupported axes alone, succeeds without queuing a command.
    if (!any)
        return true;
    if (!sendAxis_03A0(slots, counts, reverses))
        return false;
    if (precise) {
        const bool both[2] = {true, true};
        if (!preciseHoming(slots, counts, reverses, both))
            return false;
    }
    return true;
}

// Immediate axis commands.

bool Executor7::setClearAxisPulse(AxisClearParam p)
{
    QrxCmd cmd(0xAA46, true);
    cmd.setField(4, flagByte(p.clearAxis), 1);
    return accepted(cmd);
}

bool Executor7::setHandwheelParam(bool on, std::uint32_t value)
{
    QrxCmd cmd(0xAA50, true);
    cmd.setField(4, on ? 1 : 0, 1);
    cmd.setField(5, value, 4);
    return accepted(cmd);
}

bool Executor7::setAxisLinkageStopParam(AxisStopParam p)
{
    QrxCmd cmd(0xAA47, true);
    // Eight two-byte values from offset 6 end at 22, which is the four leading bytes plus the 18
    // reserved here.
    cmd.resize(18, false);
    for (int i = 0; i < 8; ++i)
        cmd.setField(6 + 2 * i, p.stopValue[i], 2);
    return accepted(cmd);
}

bool Executor7::setAxisLinkageStop()
{
    QrxCmd cmd(0xAA48, true);
    return accepted(cmd);
}

bool Executor7::setAxisConfig(AxisConfigParam p)
{
    QrxCmd cmd(0xAA49, true);
    for (int k = 0; k < 4; ++k)
        cmd.setField(4 + k, flagByte(p.configBits[k]), 1);
    return accepted(cmd);
}

bool Executor7::setEnableAxis(AxisEnableParam p)
{
    QrxCmd cmd(0xAA4A, true);
    cmd.setField(4, flagByte(p.enableSet1), 1);
    cmd.setField(6, flagByte(p.enableSet2), 1);
    return accepted(cmd);
}

// Axis states.

bool Executor7::getAxisStatesEx(const std::vector<AxisSetting> &axes, std::vector<AxisState> &states,
                                bool withPosition)
{
    if (!isEnable())
        return false;
    // Every axis asked for must be inside the answer: five bytes per axis from offset 4.
    int need = 3;
    // Without position one byte per axis is enough. For axis 7 with position the answer must reach
    // 4 + 35 + 5 = 44 bytes.
    for (const AxisSetting &s : axes) {
        if (s.axisId >= 0 && s.axisId < 8)
            need = std::max(need, 4 + 5 * s.axisId + (withPosition ? 5 : 1));
    }
    QrxCmd cmd(0xAA08, true);
    std::uint8_t reply[256];
    if (!exchange(cmd, reply, need, true))
        return false;
    // Cleared once the answer is in, so a failed exchange leaves the caller's earlier states as
    // they were.
    states.clear();
    for (const AxisSetting &s : axes) {
        // Axes outside 0 to 7 get no entry, so the result can be shorter than the request. Match
        // the entries by axisId, not by index.
        if (s.axisId < 0 || s.axisId >= 8)
            continue;
        const int at = 4 + 5 * s.axisId;
        AxisState st;
        st.axisId = static_cast<std::uint32_t>(s.axisId);
        // The low five bits are active low: a cleared bit sets the flag. Bit 7, read below, is
        // active high.
        for (int bit = 0; bit < 5; ++bit)
            st.flags[bit] = !(reply[at] & (1u << bit));
        st.flags[5] = reply[at] & 0x80;
        if (withPosition) {
            st.rawPosition = readBig32(reply + at + 1);
            st.position = axisPosition(st.rawPosition, s.bRevRot);
        }
        states.push_back(st);
    }
    return true;
}

// Derives the states from the extended state instead of the 0xAA08 answer. When the device is not
// enabled, getDevExtState hands out its last values and reports success, so unlike getAxisStatesEx
// this does not fail then.
bool Executor7::getAxisStates(const std::vector<AxisSetting> &axes, std::vector<AxisState> &states,
                              bool withPosition)
{
    DevExtState ext;
    if (!getDevExtState(ext, true))
        return false;
    axisStates.clear();
    for (const AxisSetting &s : axes) {
        // The extended state describes axes 0 to 3.
        if (s.axisId < 0 || s.axisId >= sysInfo.axisCount || s.axisId > 3)
            continue;
        const std::uint8_t nibble = ext.axisBusy[s.axisId];
        AxisState st;
        st.axisId = static_cast<std::uint32_t>(s.axisId);
        for (int bit = 0; bit < 4; ++bit)
            st.flags[bit] = !(nibble & (1u << bit));
        // The nibble has four bits, so the fifth flag has no source here and is fixed to true.
        st.flags[4] = true;
        if (withPosition) {
            st.rawPosition = ext.axisCounter[s.axisId];
            st.position = axisPosition(st.rawPosition, s.bRevRot);
        }
        axisStates.push_back(st);
    }
    // The member keeps the last result and the caller gets a copy. After a failed read neither is
    // changed.
    states = axisStates;
    return true;
}

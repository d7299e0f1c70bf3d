// Board protocol 0: the list commands.
#include "Executor5.h"

#include "FieldValue.h"
#include "QrxCmd.h"
#include "axis/ExtAxisParArray.h"
#include "card/LmcParam.h"
#include "ExecutorLog.h"
#include "pen/PenParam.h"

#include <algorithm>
#include <cmath>

namespace {

// Logged by both sendAxisMovePulse overloads when a homing move names an axis whose zeroEnable is
// off; the call then returns false with nothing queued.
const char *const kNoZero = "零点没有使能，无法回零";
// Logged for an axis id outside 0 to 3. The single-axis call then fails, while the list call skips
// that axis and carries on with the others.
const char *const kAxisId = "轴ID必须小于4, 因为协议层不支持";

// A percentage as the board's 12-bit level; more than 100 % is full scale.
std::uint16_t level12(double percent)
{
    // 100 % times 40.95 is 4095, the largest 12-bit value. An input of 250 is first cut to 100 and
    // so also gives 4095.
    return fieldValue<std::uint16_t>(std::min(percent, 100.0) * 40.95);
}

// Board timing and delay fields are unsigned: a negative setting is no delay.
std::uint16_t timeField(std::int32_t value)
{
    return fieldValue<std::uint16_t>(value);
}

// Converts the axis settings, given in length units, to motor pulses: 3200 pulses over a screw
// pitch of 5 give 640 pulses per unit. It needs a screwPitch other than 0.
float pulsesPerMm(const AxisSetting &s)
{
    return static_cast<float>(s.pitchPulse) / s.screwPitch;
}

} // namespace

// The 5 is the protocol version handed to the base class, a different number from the
// BOARD_PROTOCOL value 0.
Executor5::Executor5() : Executor(5) {}

Executor5::~Executor5() = default;

// The new command belongs to the caller until it goes to addCmd, which takes ownership in every
// case. A builder must therefore pass on each command it makes exactly once and not touch it
// afterwards.
QrxCmd *Executor5::command(std::uint16_t code)
{
    return new QrxCmd(code, true);
}

// For commands that carry nothing beyond their code.
void Executor5::queue(std::uint16_t code)
{
    addCmd(command(code));
}

// Nothing is sent for the red light on its own in this protocol: the red flag travels in the mode
// byte that sendLenPara writes. The setter reports success so that callers can go on.
void Executor5::sendRedSignal(bool) {}
bool Executor5::setRedSignal(bool) { return true; }

// Queues two commands: 0x0211 with the laser source, the marking mode, the flags and the laser's
// moOnTime, then 0x0212 with the galvo resolution.
void Executor5::sendLenPara(const LmcParam &lmc, bool red, MarkType markType)
{
    const LaserParam &laser = lmc.laserParam;
    std::uint8_t source = 0;
    std::int32_t moOnTime = 0;
    bool inverse = false;
    // Each laser type picks its source byte and, where its parameters have them, the on time and
    // the pulse inversion. QRX_FIBER keeps source 0 but still supplies its on time; types without
    // a case keep all three defaults.
    switch (laser.laserType) {
    case QRX_CO2:
    case QRX_QCW:
        source = 0x22;
        break;
    case QRX_YAG:
        source = 0x33;
        moOnTime = laser.yagPar.moOnTime;
        inverse = laser.yagPar.pwmPulseInverse;
        break;
    case QRX_MOPA:
        source = 0x11;
        moOnTime = laser.mopaPar.moOnTime;
        break;
    case QRX_UV:
        source = 0x44;
        moOnTime = laser.uvPar.moOnTime;
        inverse = laser.uvPar.pwmPulseInverse;
        break;
    case QRX_SPI:
        source = 0x55;
        break;
    case QRX_FIBER:
        moOnTime = laser.fiberPar.moOnTime;
        break;
    default:
        break;
    }
    const GalvoParam &galvo = lmc.galvoParam;
    // With a correction file in use, the flip stored in the calibration decides and bXYFlip is
    // ignored.
    const bool swapped = galvo.bUseCorFile ? galvo.calPar.lenXYFlip != 0 : galvo.bXYFlip;
    QrxCmd *first = command(0x0211);
    first->setField(2, source, 1);
    // Red wins over the mark type: 0x22 is sent for red even when markType is 100.
    first->setField(3, red ? 0x22 : markType == 100 ? 0x11 : 0, 1);
    // The bits of 0x41 are set in every case; inversion adds 0x02 and the swap adds 0x08, so both
    // together give 0x4B.
    first->setField(4, 0x41u | (inverse ? 0x02u : 0u) | (swapped ? 0x08u : 0u), 1);
    first->setField(6, timeField(moOnTime), 2);
    addCmd(first);

    QrxCmd *second = command(0x0212);
    const std::uint16_t resolution = fieldValue<std::uint16_t>(galvo.nResolution);
    second->setField(6, resolution, 2);
    second->setField(8, resolution, 2);
    addCmd(second);
}

void Executor5::sendPortPara(const IOParam &io)
{
    QrxCmd *cmd = command(0x0213);
    // The index is cut to one byte, so an index of -1 goes out as 255.
    cmd->setField(7, static_cast<std::uint8_t>(io.triggerMarkGpi.index), 1);
    addCmd(cmd);
}

// The command is queued for every laser type, but its fields are filled only for QRX_CO2.
void Executor5::sendCO2PreionFPS(const LaserParam &laser, float freq)
{
    QrxCmd *cmd = command(0x0217);
    if (laser.laserType == QRX_CO2) {
        const LaserParamCO2 &co2 = laser.co2Par;
        cmd->setField(2, (co2.preionEnable ? 1u : 0u) | (co2.fpsEnable ? 2u : 0u), 1);
        // Periods and widths go out as counts, 48000 divided by the frequency and 48 per unit of
        // width: a preionFreq of 5 gives 9600, and a preionPw of 1 gives 48.
        cmd->setField(4, fieldValue<std::uint16_t>(48000.0 / co2.preionFreq), 2);
        cmd->setField(6, fieldValue<std::uint16_t>(co2.preionPw * 48.0), 2);
        // The period count at the marking frequency is the base for both fps percentages. With
        // freq 10 it is 4800, so a start power of 20 gives 960 and a step of 10 gives 480. The
        // percentages apply to the count after it has been fitted into 16 bits.
        const std::uint16_t n = fieldValue<std::uint16_t>(48000.0 / freq);
        cmd->setField(8, fieldValue<std::uint16_t>(n * co2.fpsStartPower / 100.0f, false), 2);
        cmd->setField(10, fieldValue<std::uint16_t>(n * co2.fpsPowerStep / 100.0f, false), 2);
    }
    addCmd(cmd);
}

// Queues a command only for a UV or YAG laser whose own fpsEnable is set; in every other case it
// returns without touching the list.
void Executor5::sendPreionFPS(const LaserParam &laser)
{
    bool endOpen = false;
    std::int32_t time = 0;
    if (laser.laserType == QRX_UV && laser.uvPar.fpsEnable) {
        endOpen = laser.uvPar.fpsEndOpenPwm;
        time = laser.uvPar.fpsTime;
    } else if (laser.laserType == QRX_YAG && laser.yagPar.fpsEnable) {
        endOpen = laser.yagPar.fpsEndOpenPwm;
        time = laser.yagPar.fpsTime;
    } else {
        return;
    }
    QrxCmd *cmd = command(0x0218);
    // The two values differ in one bit: fpsEndOpenPwm clears bit 2 of 7, which leaves 3.
    cmd->setField(2, endOpen ? 3 : 7, 1);
    cmd->setField(3, timeField(time), 2);
    addCmd(cmd);
}

void Executor5::sendLightOnDelay(const PenParam &pen)
{
    QrxCmd *cmd = command(0x0208);
    cmd->setField(2, timeField(pen.openBehind), 2);
    cmd->setField(4, timeField(pen.openDelay), 2);
    addCmd(cmd);
}

// The state is carried by the command code itself, so there is no field to fill. The time argument
// has no effect in this protocol.
void Executor5::sendMOSignal(bool on, std::uint16_t)
{
    queue(on ? 0x0281 : 0x0280);
}

// a and b are percentages scaled to 12 bits, so 100 and above go out as 4095, while c and d are
// passed on unscaled.
void Executor5::sendSpiPower(std::uint16_t a, std::uint16_t b, std::uint8_t c, std::uint8_t d, bool e)
{
    QrxCmd *cmd = command(0x02A0);
    cmd->setField(2, level12(a), 2);
    cmd->setField(4, level12(b), 2);
    cmd->setField(6, c, 1);
    cmd->setField(7, d, 1);
    cmd->setField(9, e ? 1 : 0, 1);
    addCmd(cmd);
}

// Turns kHz and microseconds into clock counts. QRX_QCW counts 50 per microsecond and sends its
// period less one: 50 kHz gives 999. The other types count 48 per microsecond: 20 kHz gives 2400,
// and a width of 10 gives 480.
void Executor5::sendFiberPower(LaserType type, double freq, double width, std::uint16_t power, std::uint16_t extra)
{
    std::uint16_t period;
    std::uint16_t widthCount;
    // Keeps the exact period beside the 16-bit one, so that the check further down can tell when
    // the field could not hold it.
    double asked;
    if (type == QRX_QCW) {
        asked = 50000.0 / freq - 1;
        period = fieldValue<std::uint16_t>(asked);
        widthCount = fieldValue<std::uint16_t>(width * 50 + 0.01);
    } else {
        // A freq of 0 makes this infinite. The finite check below then skips the rescaling, and
        // the width stays as first computed.
        asked = 48000.0 / freq;
        period = fieldValue<std::uint16_t>(asked);
        widthCount = fieldValue<std::uint16_t>(width * 48);
    }
    // A period past the word is held at its longest: the width keeps the asked share of it, so a
    // slow pulse is not on for the whole period.
    if (asked > period && std::isfinite(asked)) {
        // The QCW count is one tick short of its period.
        const double extra = type == QRX_QCW ? 1.0 : 0.0;
        // At 0.5 kHz the asked period is 96000 but 65535 is sent. A width of 1000 microseconds is
        // 48000 counts, half of the asked period, so it becomes half of 65535 instead of nearly
        // three quarters of it. The branch also runs when the period merely lost a fraction in
        // conversion, and then hardly changes the width. The limit of 1.0 keeps the width within
        // the period.
        const double duty = std::min(1.0, width * (type == QRX_QCW ? 50.0 : 48.0) / (asked + extra));
        widthCount = fieldValue<std::uint16_t>(duty * (period + extra));
    }
    QrxCmd *cmd = command(0x0210);
    cmd->setField(5, period, 2);
    cmd->setField(7, widthCount, 2);
    // More than 100 % is full power, not a wrapped byte.
    cmd->setField(9, std::min<std::uint32_t>(power * 255u / 100u, 255u), 1);
    // This is the parameter again; the tick constant of the same name ended with the block above.
    cmd->setField(10, extra, 2);
    addCmd(cmd);
}

// The value is a percentage, sent as a 12-bit level. Both flags are ignored by this protocol.
void Executor5::sendDASignal(std::uint16_t value, bool, bool)
{
    QrxCmd *cmd = command(0x0207);
    cmd->setField(2, level12(value), 2);
    addCmd(cmd);
}

void Executor5::sendMOPALaser(LaserType type, std::uint16_t pulse)
{
    // The pulse width is queued only when it differs from the last one, so repeated calls add
    // nothing to the list. The remembered value starts at 0, so a first request for 0 queues
    // nothing either.
    if (type != QRX_MOPA || pulse == lastMopaPulse)
        return;
    lastMopaPulse = pulse;
    QrxCmd *cmd = command(0x0206);
    cmd->setField(2, 0xA5, 1);
    cmd->setField(3, 0x01, 1);
    cmd->setField(4, pulse, 2);
    addCmd(cmd);
}

// A delay is made of relative moves that go nowhere, since a move lasts its steps plus its delay.
// One step and a delay of 65534 make the longest piece, 65535. A time of 70000 becomes one such
// piece and a second one with a delay of 4464; a time of 0 queues nothing.
void Executor5::sendDelayTime(std::uint32_t time)
{
    for (std::uint32_t i = 0; i < time / 65535; ++i)
        sendMoveToRel({0, 0}, 1, 65534);
    // The rest is 1 to 65534 here, so taking off the one step cannot wrap below 0.
    if (const std::uint32_t rest = time % 65535)
        sendMoveToRel({0, 0}, 1, static_cast<std::uint16_t>(rest - 1));
}

// The common builder of all four jump and mark commands, which differ only in their code and in
// how they treat 0 steps. The returned duration is taken after the step correction, so it matches
// what was queued.
std::uint32_t Executor5::sendMove(std::uint16_t code, Point2dConcept<int> pt, std::uint16_t steps,
                                  std::uint16_t delay, bool keepZeroSteps)
{
    // A move over a distance needs at least one step. Only a relative move of no length may keep 0
    // steps and so last exactly its delay.
    if (steps == 0 && !keepZeroSteps)
        steps = 1;
    QrxCmd *cmd = command(code);
    cmd->setField(2, steps, 2);
    // The cast keeps the low 16 bits, so a negative coordinate goes out in two's complement: -100
    // becomes 65436. Callers must keep coordinates within 16 bits, as a larger one loses its upper
    // part.
    cmd->setField(4, static_cast<std::uint16_t>(pt.x), 2);
    cmd->setField(6, static_cast<std::uint16_t>(pt.y), 2);
    cmd->setField(10, delay, 2);
    addCmd(cmd);
    return static_cast<std::uint32_t>(steps) + delay;
}

std::uint32_t Executor5::sendMoveToAbs(Point2dConcept<int> pt, std::uint16_t steps, std::uint16_t delay)
{
    // An absolute move gets at least one step even when the target equals the current position,
    // because this method does not know where the beam is.
    return sendMove(0x0241, pt, steps, delay, false);
}

std::uint32_t Executor5::sendMoveToRel(Point2dConcept<int> d, std::uint16_t steps, std::uint16_t delay)
{
    // The exception for 0 steps applies only when both components are 0; a move along one axis
    // alone still gets at least one step.
    return sendMove(0x0242, d, steps, delay, d.x == 0 && d.y == 0);
}

// The marking twins of the two jumps above, with the same fields and the same rule for 0 steps.
std::uint32_t Executor5::sendLineToAbs(Point2dConcept<int> pt, std::uint16_t steps, std::uint16_t delay)
{
    return sendMove(0x0243, pt, steps, delay, false);
}

std::uint32_t Executor5::sendLineToRel(Point2dConcept<int> d, std::uint16_t steps, std::uint16_t delay)
{
    return sendMove(0x0244, d, steps, delay, d.x == 0 && d.y == 0);
}

void Executor5::sendCountOnce() { queue(0x0205); }
// Both arguments are ignored; the command carries its code alone.
void Executor5::sendHardwareBlock(std::uint32_t, bool) { queue(0x0202); }

void Executor5::sendMarkInport(std::uint32_t a, std::uint32_t b, std::uint16_t c, bool flag)
{
    QrxCmd *cmd = command(0x2F90);
    // Only the low 16 bits of a and b fit the fields; the rest is dropped.
    cmd->setField(2, static_cast<std::uint16_t>(a), 2);
    cmd->setField(4, static_cast<std::uint16_t>(b), 2);
    cmd->setField(6, c, 2);
    cmd->setField(8, flag ? 1 : 0, 1);
    addCmd(cmd);
}

void Executor5::sendOfflineBlock(std::uint16_t a, std::uint32_t b, bool flag)
{
    QrxCmd *cmd = command(0x2F91);
    cmd->setField(2, a, 2);
    cmd->setField(4, static_cast<std::uint8_t>(b), 1);
    cmd->setField(5, flag ? 1 : 0, 1);
    addCmd(cmd);
}

bool Executor5::sendReMarkStart()
{
    // On a board that lacks re-marking nothing is queued and the reMark flag stays as it was, yet
    // the call returns true, so callers need not test for support. The flag is set from here until
    // sendReMarkEnd clears it.
    if (sysInfo.reMarkSupported) {
        queue(0x2F90);
        reMark = true;
    }
    return true;
}

bool Executor5::sendReMarkEnd()
{
    if (sysInfo.reMarkSupported) {
        queue(0x2F92);
        reMark = false;
    }
    return true;
}

void Executor5::sendSramBack()
{
    QrxCmd *cmd = command(0x2F92);
    // The size is sent halved, like the offline addresses: 4096 goes out as 2048. offlineCmdSize
    // starts at 0 and is refreshed at the end of sendOfflineParam, so that call has to come first
    // for a current size.
    cmd->setField(3, offlineCmdSize / 2, 3);
    addCmd(cmd);
}

void Executor5::sendOutPortState(std::uint32_t port, bool level, std::uint32_t time)
{
    QrxCmd *cmd = command(0x2F82);
    cmd->setField(2, static_cast<std::uint8_t>(port), 1);
    cmd->setField(3, time != 0 ? 1 : 0, 1);
    cmd->setField(4, level ? 1 : 0, 1);
    // The field counts 2000 per millisecond: 10 ms become 20000. Multiplying as a double keeps a
    // long time from wrapping in 32 bits before the conversion.
    cmd->setField(5, fieldValue<std::uint32_t>(time * 2000.0), 4);
    addCmd(cmd);
    // A timed output needs this second command right after the first; a plain level change, with
    // time 0, is complete without it.
    if (time != 0)
        queue(0x2F83);
}

void Executor5::sendOutPortStateAll(std::uint32_t mask, std::uint32_t levels)
{
    // Covers ports 0 to 7 and ignores higher mask bits. A mask of 0x05 with levels 0x04 sets port
    // 0 low and port 2 high, and leaves the other ports alone.
    for (std::uint32_t i = 0; i < 8; ++i) {
        if (mask & (1u << i))
            sendOutPortState(i, (levels >> i) & 1u, 0);
    }
}

void Executor5::sendOfflineParam(std::vector<OfflineParam> docs)
{
    // Makes sure that all eight entries read below exist: missing documents become default
    // entries, and those past the eighth are dropped. The list was passed by value, so the
    // caller's copy is unchanged.
    docs.resize(8);
    for (int i = 0; i < 4; ++i) {
        // Each command holds two documents: 0x0260 takes 0 and 1, and so on up to 0x0263 with 6
        // and 7. The field positions and the halved addresses must stay in step with
        // modifyOfflineAddr, which rewrites them later.
        QrxCmd *cmd = command(static_cast<std::uint16_t>(0x0260 + i));
        const OfflineParam &a = docs[2 * i];
        const OfflineParam &b = docs[2 * i + 1];
        cmd->setField(2, a.flag, 1);
        cmd->setField(3, a.address / 2, 3);
        cmd->setField(6, b.flag, 1);
        cmd->setField(7, b.address / 2, 3);
        addCmd(cmd);
    }
    // Refreshes the size that sendSramBack puts into its command.
    getOfflineCmdSize(offlineCmdSize);
}

void Executor5::modifyOfflineAddr(QrxCmd *cmd, std::vector<std::uint32_t> addrs)
{
    // Commands other than the four document commands pass through unchanged, so this can be called
    // on any command of a list.
    if (!cmd || addrs.size() != 8 || cmd->code() < 0x0260 || cmd->code() > 0x0263)
        return;
    // The code gives the pair of documents: 0x0262 yields 2 and takes addresses 4 and 5. Only the
    // addresses are replaced; the flags at positions 2 and 6 stay.
    const int i = cmd->code() - 0x0260;
    cmd->setField(3, addrs[2 * i] / 2, 3);
    cmd->setField(7, addrs[2 * i + 1] / 2, 3);
}

// The external axes.

void Executor5::axisDistance(std::uint16_t code, ExtAxisPar pair[2], const double dist[2], const bool reverse[2],
                             bool homing)
{
    // One command serves two axes: distances at positions 2 and 6, direction bits at 10 and, for
    // homing only, the homing and signal bits at 11. Bit k belongs to axis k of the pair.
    QrxCmd *cmd = command(code);
    std::uint32_t bits10 = 0;
    std::uint32_t bits11 = 0;
    for (int k = 0; k < 2; ++k) {
        const AxisSetting &s = pair[k].setting;
        const bool homes = pair[k].moveMode == 1;
        if (!homing) {
            cmd->setField(2 + 4 * k, static_cast<std::uint32_t>(fieldValue<std::int32_t>(dist[k])), 4);
            // Two reversals cancel out: the bit is set only when either the axis setting or the
            // request, but not both, turns the direction round.
            if (s.bRevRot != reverse[k])
                bits10 |= 1u << k;
            continue;
        }
        if (homes) {
            // A homing run ignores the given distance and takes as its limit the way covered at
            // homing speed within the timeout: a timeout of 10 at speed 20 with 640 pulses per
            // unit gives 128000 pulses. A lower zeroRunSpeed therefore also shortens the search.
            const float travel = static_cast<float>(s.zeroTimeout) * s.zeroRunSpeed * pulsesPerMm(s);
            cmd->setField(2 + 4 * k, static_cast<std::uint32_t>(fieldValue<std::int32_t>(travel, false)), 4);
            bits11 |= 1u << k;
        }
        if (s.zeroRevert != s.bRevRot)
            bits10 |= 1u << k;
        // The signal bits sit two places above the homing bits: the second axis, homing with
        // signalValidType 1, contributes 2 and 8, together 10.
        if (s.signalValidType == 1)
            bits11 |= 4u << k;
    }
    cmd->setField(10, bits10, 1);
    if (homing)
        cmd->setField(11, bits11, 1);
    addCmd(cmd);
}

void Executor5::axisSpeed(std::uint16_t code, ExtAxisPar pair[2], bool homing)
{
    QrxCmd *cmd = command(code);
    for (int k = 0; k < 2; ++k) {
        const AxisSetting &s = pair[k].setting;
        const AxisRunData &r = pair[k].runData;
        const float start = homing ? s.zeroStartSpeed : r.startSpeed;
        const float run = homing ? s.zeroRunSpeed : r.runSpeed;
        const float acc = homing ? s.zeroAcc : r.accSpeed;
        // The run speed is never below the start speed unless maxRunSpeed forces it, since that
        // limit is applied last.
        const float limited = std::min(s.maxRunSpeed, std::max(start, run));
        const float ppm = pulsesPerMm(s);
        // The time to get from the start speed to the limited speed: from 10 to 60 at 500 takes
        // 0.1, sent as 100.
        const float ramp = (limited - start) / acc;
        // Each axis takes five bytes, two for each speed and one for the ramp, so the second axis
        // begins at position 7.
        const long at = 2 + 5 * k;
        cmd->setField(at, fieldValue<std::uint16_t>(ppm * start, false), 2);
        cmd->setField(at + 2, fieldValue<std::uint16_t>(ppm * limited, false), 2);
        // The ramp is held in a single byte of thousandths, so anything longer than 0.255 is sent
        // as 255.
        cmd->setField(at + 4, ramp > 0.255f ? 255u : fieldValue<std::uint8_t>(ramp * 1000.0f, false), 1);
    }
    addCmd(cmd);
}

// Codes 0x0230 and 0x0231 serve axes 0 and 1, and 0x0234 and 0x0235 serve axes 2 and 3, with the
// same field layout.
void Executor5::sendAxis_0230(ExtAxisPar pair[2], const double dist[2], const bool reverse[2], bool homing)
{
    axisDistance(0x0230, pair, dist, reverse, homing);
}

void Executor5::sendAxis_0234(ExtAxisPar pair[2], const double dist[2], const bool reverse[2], bool homing)
{
    axisDistance(0x0234, pair, dist, reverse, homing);
}

void Executor5::sendAxis_0231(ExtAxisPar pair[2], bool homing) { axisSpeed(0x0231, pair, homing); }
void Executor5::sendAxis_0235(ExtAxisPar pair[2], bool homing) { axisSpeed(0x0235, pair, homing); }

// Sends the length of the speed ramp in pulses, the mean speed times the ramp time. From 10 to 60
// at 500 that is 35 times 0.1, or 3.5 units, which at 640 pulses per unit gives 2240. For homing
// the command is queued without lengths.
void Executor5::sendAxis_0232(ExtAxisPar pair[2], bool homing)
{
    QrxCmd *cmd = command(0x0232);
    if (!homing) {
        for (int k = 0; k < 2; ++k) {
            const AxisRunData &r = pair[k].runData;
            const float length =
                pulsesPerMm(pair[k].setting) * ((r.startSpeed + r.runSpeed) * ((r.runSpeed - r.startSpeed) / r.accSpeed) * 0.5f);
            cmd->setField(2 + 2 * k, fieldValue<std::uint16_t>(length, false), 2);
        }
    }
    addCmd(cmd);
}

// Closes each axis sequence, after the distance, ramp and speed commands have been queued.
void Executor5::sendAxis_0233() { queue(0x0233); }

// Queued ahead of the commands for axes 2 and 3; moves of axes 0 and 1 do without it.
void Executor5::sendAxis_0236(bool on)
{
    QrxCmd *cmd = command(0x0236);
    cmd->setField(2, on ? 1 : 0, 1);
    addCmd(cmd);
}

// Builds the same sequence as sendAxisMovePulse for one axis, but from values already in pulses,
// so no screw pitch or speed limit is applied.
void Executor5::sendMovePulse(AxisID axis, bool homing, bool signalLevel, std::uint32_t pulses, bool reverse,
                              float startSpeed, float runSpeed, std::uint16_t accMs)
{
    QrxCmd *distance = command(0x0230);
    QrxCmd *speed = command(0x0231);
    QrxCmd *ramp = command(0x0232);
    if (axis == AxisID_0 || axis == AxisID_1) {
        const int k = axis;
        distance->setField(2 + 4 * k, pulses, 4);
        distance->setField(10, reverse ? 1u << k : 0u, 1);
        // The signal level counts only when homing; a plain move sends 0 here.
        distance->setField(11, (homing ? 1u << k : 0u) | (homing && signalLevel ? 4u << k : 0u), 1);
        speed->setField(2 + 5 * k, fieldValue<std::uint16_t>(startSpeed, false), 2);
        speed->setField(4 + 5 * k, fieldValue<std::uint16_t>(runSpeed, false), 2);
        speed->setField(6 + 5 * k, std::min<std::uint16_t>(accMs, 255), 1);
        // Ramp length as mean speed times ramp time: from 1000 to 5000 in 100 ms gives 6000 times
        // 0.1 times 0.5, or 300 pulses.
        ramp->setField(2 + 2 * k, fieldValue<std::uint16_t>((startSpeed + runSpeed) * (accMs / 1000.0f) * 0.5f, false),
                       2);
    }
    addCmd(distance);
    addCmd(speed);
    addCmd(ramp);
    sendAxis_0233();
}

namespace {

// Pulses to travel: a rotary axis turns its gear ratio; never less than one pulse.
double axisDistanceOf(const ExtAxisPar &axis, int pulses)
{
    double dist = pulses;
    if (axis.setting.bRotAxis && axis.setting.gearRatio > 0)
        dist *= axis.setting.gearRatio;
    // The direction travels in the separate reverse flag, so a count of 0 or below is raised to 1
    // rather than read as a backward move. 100 pulses with a gear ratio of 2.5 give 250.
    return std::max(dist, 1.0);
}

} // namespace

// Queues three more homing runs after the first one: the opposite way at the precise speed, the
// same way again with the signal level swapped, and finally in the original direction with the
// original signal at half the precise speed. It changes the settings in pair as it goes, so
// callers must pass working copies.
void Executor5::preciseHoming(ExtAxisPar pair[2], const double dist[2], const bool reverse[2], bool pairB, bool both,
                              int axisIndex)
{
    // Limits each change to the axes taking part: both of the pair, or only the one at axisIndex.
    auto each = [&](auto change) {
        for (int k = 0; k < 2; ++k) {
            if (both || k == axisIndex)
                change(pair[k].setting);
        }
    };
    auto distance = [&] {
        if (pairB)
            sendAxis_0234(pair, dist, reverse, true);
        else
            sendAxis_0230(pair, dist, reverse, true);
    };
    auto speed = [&] {
        if (pairB)
            sendAxis_0235(pair, true);
        else
            sendAxis_0231(pair, true);
    };
    // Saved before the runs change them. Swapping the signal type back would not do, since any
    // value other than 0 turns into 0.
    std::int32_t signal[2] = {pair[0].setting.signalValidType, pair[1].setting.signalValidType};
    bool revert[2] = {pair[0].setting.zeroRevert, pair[1].setting.zeroRevert};

    each([](AxisSetting &s) {
        s.zeroRunSpeed = s.zeroPreciseRunSpeed;
        s.zeroRevert = !s.zeroRevert;
    });
    distance();
    sendAxis_0232(pair, true);
    speed();
    sendAxis_0233();

    // The direction stays reversed from the run before; only the signal level is swapped.
    each([](AxisSetting &s) { s.signalValidType = s.signalValidType == 0 ? 1 : 0; });
    distance();
    sendAxis_0232(pair, true);
    speed();
    sendAxis_0233();

    for (int k = 0; k < 2; ++k) {
        if (both || k == axisIndex) {
            pair[k].setting.signalValidType = signal[k];
            pair[k].setting.zeroRevert = revert[k];
            // The speed is already the precise one at this point, so a precise speed of 4 ends at
            // 2. It is not restored afterwards.
            pair[k].setting.zeroRunSpeed /= 2;
        }
    }
    distance();
    speed();
    sendAxis_0233();
}

bool Executor5::sendAxisMovePulse(const ExtAxisPar &axis, int pulses, bool reverse)
{
    const double dist = axisDistanceOf(axis, pulses);
    const bool homing = axis.moveMode == 1;
    // Both checks come before the first command is queued, so a refused move leaves nothing
    // half-built in the list.
    if (homing && !axis.setting.zeroEnable) {
        executorlog::error(kNoZero);
        return false;
    }
    const int id = axis.setting.axisId;
    if (id < 0 || id >= 4) {
        executorlog::error(kAxisId);
        return false;
    }
    // The commands address axes in pairs, so the axis is placed in its slot and the other slot
    // keeps default settings and a distance of 0.
    ExtAxisPar pair[2];
    double dists[2] = {0, 0};
    bool reverses[2] = {false, false};
    const bool pairB = id >= 2;
    // Id 3 is the second axis of the second pair, so k is 1.
    const int k = id - (pairB ? 2 : 0);
    pair[k] = axis;
    dists[k] = dist;
    reverses[k] = reverse;
    if (!pairB) {
        sendAxis_0230(pair, dists, reverses, homing);
        sendAxis_0232(pair, homing);
        sendAxis_0231(pair, homing);
    } else {
        sendAxis_0236(true);
        sendAxis_0234(pair, dists, reverses, homing);
        sendAxis_0232(pair, homing);
        sendAxis_0235(pair, homing);
    }
    sendAxis_0233();
    // The precise runs follow the ordinary homing run and touch only slot k.
    if (homing && axis.runData.bPreciseZero)
        preciseHoming(pair, dists, reverses, pairB, false, k);
    return true;
}

bool Executor5::sendAxisMovePulse(const ExtAxisParArray &axes, std::vector<int> pulses, std::vector<bool> reverse)
{
    // The three lists run in parallel by index, so unequal lengths, or more axes than the protocol
    // has, are refused.
    if (axes.size() != pulses.size() || axes.size() != reverse.size() || axes.size() > 4)
        return false;
    struct Pair
    {
        ExtAxisPar axes[2];
        double dist[2] = {0, 0};
        bool reverse[2] = {false, false};
        bool used = false;
        bool homing = false;
        bool precise = false;
    } pairs[2];
    // Sorts all axes into their pairs before anything is queued, so a homing axis that is not
    // enabled stops the whole request cleanly. If an id occurs twice, the later entry replaces the
    // earlier one.
    for (std::size_t i = 0; i < axes.size(); ++i) {
        const ExtAxisPar &axis = axes[i];
        const int id = axis.setting.axisId;
        if (id < 0 || id >= 4) {
            executorlog::error(kAxisId);
            continue;
        }
        Pair &p = pairs[id >= 2 ? 1 : 0];
        p.used = true;
        // One flag serves both axes of a pair, and the later one in the list sets it.
        p.homing = axis.moveMode == 1;
        if (p.homing)
            p.precise = axis.runData.bPreciseZero;
        if (p.homing && !axis.setting.zeroEnable) {
            executorlog::error(kNoZero);
            return false;
        }
        const int k = id >= 2 ? id - 2 : id;
        p.axes[k] = axis;
        p.dist[k] = axisDistanceOf(axis, pulses[i]);
        p.reverse[k] = reverse[i];
    }
    // The first pair's sequence, including its precise homing, is queued in full before that of
    // the second pair.
    if (pairs[0].used) {
        Pair &p = pairs[0];
        sendAxis_0230(p.axes, p.dist, p.reverse, p.homing);
        sendAxis_0232(p.axes, p.homing);
        sendAxis_0231(p.axes, p.homing);
        sendAxis_0233();
        // With both set, the precise runs change both slots and the axis index passed last is not
        // used.
        if (p.homing && p.precise)
            preciseHoming(p.axes, p.dist, p.reverse, false, true, 0);
    }
    if (pairs[1].used) {
        Pair &p = pairs[1];
        sendAxis_0236(true);
        sendAxis_0234(p.axes, p.dist, p.reverse, p.homing);
        sendAxis_0232(p.axes, p.homing);
        sendAxis_0235(p.axes, p.homing);
        sendAxis_0233();
        if (p.homing && p.precise)
            preciseHoming(p.axes, p.dist, p.reverse, true, true, 0);
    }
    return true;
}

// There is no wait for a single axis here: the axis number is ignored and the call waits for the
// end of the whole list.
bool Executor5::waitForMoveFinish(std::uint8_t)
{
    return waitForFinish();
}

// Board protocol 1: the marking list commands (laser and signal settings, the laser source
// blocks, delays, jumps and marks, bitmap lighting, marking on the fly, galvo corrections).
#include "Executor7.h"

#include "Executor7Wire.h"
#include "card/FlyParam.h"
#include "card/LmcParam.h"
#include "pen/PenParam.h"

#include <algorithm>
#include <cmath>
#include <vector>

using namespace wire7;

namespace {

// A percentage as the board's 12-bit analogue level; more than 100 % is full scale.
std::uint16_t analogueLevel(std::uint16_t percent)
{
    return fieldValue<std::uint16_t>(std::min<double>(percent, 100.0) * 40.95);
}

// Timing fields are unsigned: a negative setting is none.
std::uint16_t time16(std::int32_t value)
{
    return fieldValue<std::uint16_t>(value);
}

} // namespace

Executor7::Executor7() : Executor(7) {}

Executor7::~Executor7() = default;

QrxCmd *Executor7::listCommand(std::uint16_t code, int len)
{
    auto *cmd = new QrxCmd(code, false);
    cmd->resize(static_cast<std::uint16_t>(len - 4), true);
    return cmd;
}

void Executor7::sendRedSignal(bool on)
{
    QrxCmd *cmd = listCommand(0x0212, 6);
    cmd->setField(4, on ? 1 : 0, 1);
    addCmd(cmd);
}

bool Executor7::setRedSignal(bool on)
{
    QrxCmd cmd(0xAA2E, true);
    cmd.setField(2, on ? 0x0100 : 0, 2);
    return accepted(cmd);
}

void Executor7::sendLenPara(const LmcParam &lmc, bool, MarkType markType)
{
    const GalvoParam &g = lmc.galvoParam;
    std::int32_t x = g.nResolution;
    std::int32_t y = g.nResolution;
    if (g.galvoSize > 0) {
        bitsPerMm = g.nResolution / g.galvoSize;
        if (markType >= 100 && markType <= 199) {
            x = std::min(g.nResolution,
                         fieldValue<std::int32_t>(std::ceil(g.workSize.x / g.galvoSize * g.nResolution), false));
            y = std::min(g.nResolution,
                         fieldValue<std::int32_t>(std::ceil(g.workSize.y / g.galvoSize * g.nResolution), false));
        }
    }
    const bool swapped = g.bUseCorFile ? g.calPar.lenXYFlip != 0 : g.bXYFlip;
    QrxCmd *cmd = listCommand(0x0221, 12);
    cmd->setField(4, static_cast<std::uint32_t>(x) & 0xFFFFu, 2);
    cmd->setField(6, static_cast<std::uint32_t>(y) & 0xFFFFu, 2);
    cmd->setField(8, swapped ? 1 : 0, 1);
    cmd->setField(10, (static_cast<std::uint32_t>(x) >> 16) & 0xFFu, 1);
    cmd->setField(11, (static_cast<std::uint32_t>(y) >> 16) & 0xFFu, 1);
    addCmd(cmd);
}

void Executor7::sendPreionFPS(const LaserParam &laser)
{
    QrxCmd *cmd = listCommand(0x021B, 12);
    if (laser.laserType == QRX_CO2 && laser.co2Par.preionEnable) {
        cmd->setBit(0, 0, true);
        cmd->setField(6, fieldValue<std::uint16_t>(48000.0 / laser.co2Par.preionFreq), 2);
        cmd->setField(8, fieldValue<std::uint16_t>(laser.co2Par.preionPw * 48.0), 2);
    } else if (laser.laserType == QRX_YAG && laser.yagPar.fpsEnable) {
        cmd->setBit(0, 1, true);
        cmd->setBit(0, 2, laser.yagPar.fpsEndOpenPwm);
        cmd->setField(10, time16(laser.yagPar.fpsTime), 2);
    } else if (laser.laserType == QRX_UV && laser.uvPar.fpsEnable) {
        cmd->setBit(0, 1, true);
        cmd->setBit(0, 2, laser.uvPar.fpsEndOpenPwm);
        cmd->setField(10, time16(laser.uvPar.fpsTime), 2);
    }
    addCmd(cmd);
}

void Executor7::sendLightOnDelay(const PenParam &pen)
{
    QrxCmd *cmd = listCommand(0x0208, 8);
    cmd->setField(4, time16(pen.openBehind), 2);
    cmd->setField(6, time16(pen.openDelay), 2);
    addCmd(cmd);
}

void Executor7::sendMOSignal(bool on, std::uint16_t delay)
{
    QrxCmd *cmd = listCommand(0x0210, 8);
    cmd->setField(4, on ? 1 : 0, 1);
    cmd->setField(6, delay, 2);
    addCmd(cmd);
}

void Executor7::sendAPSignal(bool on)
{
    QrxCmd *cmd = listCommand(0x0211, 6);
    cmd->setField(4, on ? 1 : 0, 1);
    addCmd(cmd);
}

void Executor7::sendPRRSignal(LaserType type, float freq, double ratio)
{
    if (type != QRX_FIBER && type != QRX_MOPA)
        return;
    // A frequency of 0 is the longest period the fields hold, not a division by zero.
    const std::uint32_t x = fieldValue<std::uint32_t>(48000.0 / freq * ratio);
    QrxCmd *cmd = listCommand(0x0213, 12);
    cmd->setField(4, std::min(x, 0xFFFFu), 2);
    cmd->setField(6, std::min(x, 0xFFFFFFu), 3);
    addCmd(cmd);
}

void Executor7::sendFiberPower(LaserType type, double, double, std::uint16_t power, std::uint16_t extra)
{
    if (type != QRX_FIBER && type != QRX_MOPA)
        return;
    // More than 100 % is full power, not a wrapped level.
    const std::uint32_t level = std::min<std::uint32_t>(power * 65535u / 100u, 0xFFFFu);
    QrxCmd *cmd = listCommand(0x0214, 10);
    cmd->setField(4, level, 2);
    cmd->setField(6, 1, 2);
    cmd->setField(8, extra, 2);
    addCmd(cmd);
}

void Executor7::sendPWMSignal(const LaserParam &l, double freq, double width, bool rampFlag, bool bit3)
{
    bool on = false;
    switch (l.laserType) {
    case QRX_CO2:
        on = l.co2Par.pwmEnable;
        break;
    case QRX_YAG:
        on = l.yagPar.pwmEnable;
        break;
    case QRX_UV:
        on = l.uvPar.pwmEnable;
        break;
    case QRX_QCW:
        on = l.qcwPar.pwmEnable;
        break;
    default:
        break;
    }
    QrxCmd *cmd = listCommand(0x0218, 30);
    cmd->setBit(0, 3, bit3);
    if (on) {
        const std::uint32_t period = fieldValue<std::uint32_t>(48000.0 / freq);
        std::uint32_t pulse = fieldValue<std::uint32_t>(width * 48);
        std::uint32_t rampStart = 0;
        std::uint32_t rampStep = 0;
        bool ramp = false;
        const bool inverse = (l.laserType == QRX_UV && l.uvPar.pwmPulseInverse) ||
                             (l.laserType == QRX_YAG && l.yagPar.pwmPulseInverse);
        if (inverse) {
            // The board takes the low time of each period.
            const double p = 1000.0 / freq;
            double r = p - width;
            if (r >= p)
                r = p - 1;
            else if (r <= 0)
                r = 1;
            pulse = fieldValue<std::uint32_t>(r * 48);
        } else if (l.laserType == QRX_CO2 && l.co2Par.fpsEnable) {
            rampStart = fieldValue<std::uint32_t>(static_cast<float>(period) * l.co2Par.fpsStartPower / 100.0f, false);
            rampStep = fieldValue<std::uint32_t>(static_cast<float>(period) * l.co2Par.fpsPowerStep / 100.0f, false);
            ramp = rampFlag;
        }
        cmd->setBit(0, 0, true);
        cmd->setBit(0, 2, ramp);
        cmd->setField(6, period, 4);
        cmd->setField(10, rampStart, 4);
        cmd->setField(14, pulse, 4);
        cmd->setField(22, rampStep, 4);
    }
    addCmd(cmd);
}

void Executor7::sendPWM2Signal(const LaserParam &l, double freq, double width, bool, bool bit3)
{
    QrxCmd *cmd = listCommand(0x0217, 30);
    cmd->setBit(0, 3, bit3);
    if (l.laserType == QRX_QCW && l.qcwPar.pwm2Enable) {
        cmd->setBit(0, 0, true);
        cmd->setField(6, fieldValue<std::uint32_t>(48000.0 / freq), 4);
        cmd->setField(14, fieldValue<std::uint32_t>(width * 48), 4);
    }
    addCmd(cmd);
}

void Executor7::sendSignalLevel(std::uint16_t code, std::uint16_t percent, bool a, bool b)
{
    QrxCmd *cmd = listCommand(code, 20);
    cmd->setField(6, analogueLevel(percent), 2);
    cmd->setBit(6, 0, percent != 0);
    cmd->setBit(6, 1, a);
    cmd->setBit(6, 2, b);
    addCmd(cmd);
}

void Executor7::sendDASignal(std::uint16_t percent, bool a, bool b)
{
    sendSignalLevel(0x021A, percent, a, b);
}

void Executor7::sendDA2Signal(std::uint16_t percent, bool a, bool b)
{
    sendSignalLevel(0x0219, percent, a, b);
}

void Executor7::sendMOPALaser(LaserType type, std::uint16_t pulse)
{
    if (type != QRX_MOPA || pulse == lastMopaPulse)
        return;
    lastMopaPulse = pulse;
    QrxCmd *cmd = listCommand(0x0216, 8);
    cmd->setField(4, 0xA501, 2);
    cmd->setField(6, pulse, 2);
    addCmd(cmd);
}

void Executor7::sendLaserEffectTime(std::uint16_t time)
{
    QrxCmd *cmd = listCommand(0x0220, 6);
    cmd->setField(4, time, 2);
    addCmd(cmd);
}

void Executor7::sendSisd16(std::uint16_t code, std::uint16_t v0, std::uint16_t v1, std::uint16_t v2, bool flag)
{
    QrxCmd *cmd = listCommand(code, 12);
    cmd->setField(4, v0, 2);
    cmd->setField(6, v1, 2);
    cmd->setField(8, v2, 2);
    cmd->setField(10, flag ? 1 : 0, 1);
    addCmd(cmd);
}

void Executor7::sendDA1SISD(DASISDPara p) { sendSisd16(0x0250, p.value0, p.value1, p.value2, p.flag); }
void Executor7::sendDA2SISD(DASISDPara p) { sendSisd16(0x0251, p.value0, p.value1, p.value2, p.flag); }
void Executor7::sendPowerSISD(PowerSISDPara p) { sendSisd16(0x0254, p.value0, p.value1, p.value2, p.flag); }

void Executor7::sendSisd32(std::uint16_t code, const PWMSISDPara &p)
{
    QrxCmd *cmd = listCommand(code, 18);
    cmd->setField(4, p.value0, 4);
    cmd->setField(8, p.value1, 4);
    cmd->setField(12, p.value2, 4);
    cmd->setField(16, p.flag ? 1 : 0, 1);
    addCmd(cmd);
}

void Executor7::sendPWM1SISD(PWMSISDPara p) { sendSisd32(0x0252, p); }
void Executor7::sendPWM2SISD(PWMSISDPara p) { sendSisd32(0x0253, p); }

bool Executor7::setWatchDog(bool on, std::uint16_t time)
{
    QrxCmd cmd(0xAA24, true);
    cmd.setField(2, on ? 0x0100 : 0, 2);
    cmd.setField(6, time, 2);
    return delivered(cmd);
}

// Delays, jumps and marks.

void Executor7::sendDelayTime(std::uint32_t us)
{
    if (us == 0)
        return;
    QrxCmd *cmd = listCommand(0x0A00, 8);
    // Half microseconds; a delay past the field's range is the longest one, not a short one.
    cmd->setField(4, times(us, 2), 4);
    addCmd(cmd);
}

std::uint32_t Executor7::sendMove(std::uint16_t code, Point2dConcept<int> pt, std::uint16_t steps, std::uint16_t delay,
                                  bool relative)
{
    if (steps == 0 && !(relative && pt.x == 0 && pt.y == 0))
        steps = 1;
    QrxCmd *cmd = listCommand(code, 18);
    cmd->setField(4, steps, 2);
    cmd->setField(6, delay, 2);
    cmd->setField(8, static_cast<std::uint32_t>(pt.x) & 0xFFFFFFu, 3);
    cmd->setField(11, static_cast<std::uint32_t>(pt.y) & 0xFFFFFFu, 3);
    addCmd(cmd);
    return static_cast<std::uint32_t>(steps) + delay;
}

std::uint32_t Executor7::sendMoveToAbs(Point2dConcept<int> pt, std::uint16_t steps, std::uint16_t delay)
{
    return sendMove(0x0241, pt, steps, delay, false);
}

std::uint32_t Executor7::sendMoveToRel(Point2dConcept<int> d, std::uint16_t steps, std::uint16_t delay)
{
    return sendMove(0x0242, d, steps, delay, true);
}

std::uint32_t Executor7::sendLineToAbs(Point2dConcept<int> pt, std::uint16_t steps, std::uint16_t delay)
{
    return sendMove(0x0245, pt, steps, delay, false);
}

std::uint32_t Executor7::sendLineToRel(Point2dConcept<int> d, std::uint16_t steps, std::uint16_t delay)
{
    return sendMove(0x0246, d, steps, delay, true);
}

void Executor7::sendDelayDistanceClear() { addCmd(listCommand(0x022A, 6)); }

void Executor7::sendDelayDistanceWait(float a, float b)
{
    QrxCmd *cmd = listCommand(0x022B, 12);
    cmd->setField(4, fieldValue<std::uint32_t>(a * bitsPerMm), 4);
    cmd->setField(8, fieldValue<std::uint32_t>(b * bitsPerMm), 4);
    addCmd(cmd);
}

void Executor7::sendDelayTimeClear() { addCmd(listCommand(0x022C, 6)); }

void Executor7::sendDelayTimeWait(std::uint32_t ms)
{
    QrxCmd *cmd = listCommand(0x022D, 8);
    cmd->setField(4, times(ms, 1000), 4);
    addCmd(cmd);
}

// Bitmap lighting and marking on the fly.

void Executor7::sendBitmapMode(bool on)
{
    QrxCmd *cmd = listCommand(0x022E, 6);
    cmd->setField(4, on ? 1 : 0, 1);
    addCmd(cmd);
}

void Executor7::sendBitmapLight(const std::uint8_t *levels, std::uint8_t count)
{
    if (count > 80 || (count > 0 && !levels))
        return;
    QrxCmd *cmd = listCommand(0x022F, 14);
    for (int i = 0; i < count; ++i)
        cmd->setBit(i / 8, i % 8, levels[i] != 0);
    addCmd(cmd);
}

void Executor7::sendStartFlyMark(bool on)
{
    QrxCmd *cmd = listCommand(0x0203, 6);
    cmd->setField(4, on ? 1 : 0, 1);
    addCmd(cmd);
}

void Executor7::sendBoundaryLength(std::uint32_t len)
{
    QrxCmd *cmd = listCommand(0x0206, 8);
    cmd->setField(4, len & 0xFFFFFFu, 3);
    addCmd(cmd);
}

void Executor7::sendEncoderParam(const FlyParam &f)
{
    const int e = f.flyEncoderID == 1 ? 1 : 0;
    QrxCmd *cmd = listCommand(0x0222, 16);
    // Device units per encoder pulse in 16.16 fixed point.
    cmd->setField(4, fieldValue<std::uint32_t>(f.encodePusleLen[e] / 1000.0 * bitsPerMm * 65536), 4);
    cmd->setField(8, static_cast<std::uint32_t>(e + 1), 1);
    cmd->setBit(6, 0, f.flowLineType != 0);
    cmd->setBit(6, 1, f.encodeRevert[e]);
    cmd->setBit(6, 2, f.encodeNoDirection[e]);
    cmd->setField(11, fieldValue<std::uint32_t>(f.flowFixSpeed * bitsPerMm * 32768 * 1000 / 1.2e8), 4);
    addCmd(cmd);
}

void Executor7::sendTriggerParam(const FlyParam &f)
{
    QrxCmd *cmd = listCommand(0x0223, 16);
    cmd->setBit(0, 0, f.triggerIntervalMode != 0);
    cmd->setBit(0, 1, f.triggerIntervalMode == 2);
    cmd->setBit(0, 2, f.triggerDelayMode != 0);
    cmd->setBit(0, 3, f.triggerDelayMode == 2);
    cmd->setBit(0, 4, f.continuousSignal);
    if (f.triggerIntervalMode != 0) {
        const double v = f.triggerIntervalMode == 2 ? static_cast<double>(f.triggerIntervalTime * 1000.0f)
                                                    : f.triggerIntervalDistance * bitsPerMm;
        cmd->setField(5, field24(v), 3);
    }
    if (f.triggerDelayMode != 0) {
        const double v = f.triggerDelayMode == 2 ? static_cast<double>(f.triggerDelayTime * 1000.0f)
                                                 : f.triggerDelayDistance * bitsPerMm;
        cmd->setField(8, fieldValue<std::uint32_t>(v), 4);
    }
    cmd->setField(12, fieldValue<std::uint32_t>(f.continuousDelayDistance * bitsPerMm), 4);
    addCmd(cmd);
}

// Galvo corrections.

void Executor7::sendGalvoBoxParam(GalvoParam g)
{
    const GalvoBox &box = g.boxCorPar;
    auto fixed = [](float v) { return signed16(v * 16384.0f, false); };
    QrxCmd *cmd = listCommand(0x0224, 24);
    cmd->setField(4, fixed(static_cast<float>(box.trapeX) - 1.0f), 2);
    cmd->setField(6, fixed(static_cast<float>(box.trapeY) - 1.0f), 2);
    cmd->setField(8, fixed(static_cast<float>(box.bucketX) - 1.0f), 2);
    cmd->setField(10, fixed(static_cast<float>(box.bucketY) - 1.0f), 2);
    const float sx = g.bXInvert ? -1.0f : 1.0f;
    const float sy = g.bYInvert ? -1.0f : 1.0f;
    const float a = g.bXYFlip ? 1.0f : 0.0f;
    const float b = 1.0f - a;
    const float kx = static_cast<float>(box.scaleX) / 100.0f;
    const float ky = static_cast<float>(box.scaleY) / 100.0f;
    const float px = static_cast<float>(box.prrlX) - 1.0f;
    const float py = static_cast<float>(box.prrlY) - 1.0f;
    cmd->setField(12, fixed(sx * (a * ky * px + b * kx)), 2);
    cmd->setField(14, fixed(sx * (b * kx * py + a * ky)), 2);
    cmd->setField(16, fixed(sy * (b * ky * px + a * kx)), 2);
    cmd->setField(18, fixed(sy * (a * kx * py + b * ky)), 2);
    addCmd(cmd);
}

namespace {

// The walk over set and measured positions that clips them to the field; its state carries
// from the X lists into the Y lists.
struct EquiWalk
{
    double prevS = 0;
    double prevT = 0;
    bool below = false;
    double belowS = 0;
    double belowT = 0;
};

bool apart(double s, double t, double s0, double t0)
{
    return std::fabs(s - s0) > 0.001 && std::fabs(t - t0) > 0.001;
}

void clipToField(std::vector<double> &set, std::vector<double> &actual, double h, EquiWalk &w)
{
    std::vector<double> outS;
    std::vector<double> outT;
    const std::size_t n = std::min(set.size(), actual.size());
    for (std::size_t i = 0; i < n; ++i) {
        const double s = set[i];
        const double t = actual[i];
        if (s < -h || t < -h) {
            w.below = true;
            w.belowS = s;
            w.belowT = t;
        } else if (s > h || t > h) {
            if (apart(s, t, w.prevS, w.prevT)) {
                const float k = static_cast<float>(s - w.prevS) / static_cast<float>(t - w.prevT);
                const double cross = (h - w.prevT) * k + w.prevS;
                if (cross > h) {
                    outS.push_back(h);
                    outT.push_back((h - w.prevS) / k + w.prevT);
                } else {
                    outS.push_back(cross);
                    outT.push_back(h);
                }
            }
            w.prevS = s;
            w.prevT = t;
            break;
        } else {
            if (w.below) {
                w.below = false;
                if (apart(s, t, w.belowS, w.belowT)) {
                    const float k = static_cast<float>(s - w.belowS) / static_cast<float>(t - w.belowT);
                    const double cross = (-h - t) * k + s;
                    if (cross < -h) {
                        outS.push_back(-h);
                        outT.push_back((-h - s) / k + t);
                    } else {
                        outS.push_back(cross);
                        outT.push_back(-h);
                    }
                }
            }
            if (apart(s, t, w.prevS, w.prevT)) {
                outS.push_back(s);
                outT.push_back(t);
            }
        }
        w.prevS = s;
        w.prevT = t;
    }
    set = std::move(outS);
    actual = std::move(outT);
}

// A millimetre value as a device value of the galvo's own field.
std::uint32_t equiDevice(double v, const GalvoParam &g)
{
    const double d = std::trunc(v * g.bitsPerMm + g.centre + 0.01);
    if (!(d > 0))
        return 0;
    return static_cast<std::uint32_t>(std::min<double>(d, std::max(g.nResolution, 0)));
}

} // namespace

void Executor7::sendGalvoEquiScaleParam(GalvoParam g)
{
    GalvoEquiScale &e = g.equiCorPar;
    if (!e.bEquiScaleCor)
        return;
    auto negate = [](std::vector<double> &values) {
        for (double &v : values)
            v = -v;
    };
    if (g.bXInvert) {
        negate(e.setValX);
        negate(e.actualValX);
    }
    if (g.bYInvert) {
        negate(e.setValY);
        negate(e.actualValY);
    }
    EquiWalk walk;
    const double h = g.galvoSize / 2;
    clipToField(e.setValX, e.actualValX, h, walk);
    clipToField(e.setValY, e.actualValY, h, walk);

    auto table = [&](std::uint16_t code, const std::vector<double> &set, const std::vector<double> &actual) {
        QrxCmd *start = listCommand(code, 14);
        start->setField(4, 1, 1);
        addCmd(start);
        for (std::size_t i = 0; i < set.size(); ++i) {
            QrxCmd *cmd = listCommand(code, 14);
            cmd->setField(6, equiDevice(set[i], g) & 0xFFFFFFu, 3);
            cmd->setField(9, equiDevice(actual[i], g) & 0xFFFFFFu, 3);
            if (i > 0) {
                const float slope =
                    static_cast<float>((set[i] - set[i - 1]) / (actual[i] - actual[i - 1]));
                cmd->setField(12, signed16(slope * 4096.0f, false), 2);
            }
            addCmd(cmd);
        }
        QrxCmd *end = listCommand(code, 14);
        end->setField(4, 2, 1);
        addCmd(end);
    };
    table(g.bXYFlip ? 0x02A1 : 0x02A0, e.setValX, e.actualValX);
    table(g.bXYFlip ? 0x02A0 : 0x02A1, e.setValY, e.actualValY);
}

// Immediate exchanges shared by the protocol 1 commands.

bool Executor7::exchange(QrxCmd &cmd, std::uint8_t reply[256], int need, bool checkStatus)
{
    if (checkStatus && need < 3)
        need = 3;
    if (!exchangeCmd(cmd, reply, need))
        return false;
    return !checkStatus || reply[2] == 0;
}

bool Executor7::accepted(QrxCmd &cmd)
{
    std::uint8_t reply[256];
    return exchange(cmd, reply, 3, true);
}

bool Executor7::delivered(QrxCmd &cmd)
{
    std::uint8_t reply[256];
    return exchange(cmd, reply, 0, false);
}

bool Executor7::exchangeValue(std::uint16_t code, std::uint16_t value)
{
    QrxCmd cmd(code, true);
    cmd.setField(2, value, 2);
    return accepted(cmd);
}

std::uint16_t Executor7::boardCode() const
{
    return static_cast<std::uint16_t>(sysInfo.infoByte0 << 8 | sysInfo.infoByte1);
}

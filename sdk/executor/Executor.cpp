/*
 * Holds what the two protocol executors share: picking one for a board, opening and binding the
 * board, turning logical moves into device moves, and sending commands. addCmd queues commands;
 * exeCurCmd takes the queue in chunks, waits for room on the board, sits out a hold and sends. The
 * waits publish their state reads under a lock, so other threads can ask for the state meanwhile.
 * A stop is announced by counters that the loops test, and a failed send sets commandsLost, after
 * which the queue takes and sends nothing more. setTransfer has to come before init.
 */
#include "Executor.h"

#include "CalibFunc.h"
#include "Executor5.h"
#include "Executor7.h"
#include "FieldValue.h"
#include "QrxCmd.h"
#include "axis/ExtAxisParArray.h"
#include "card/LmcParam.h"
#include "ExecutorLog.h"
#include "marking/MRPara.h"
#include "network/IPv4Helper.h"
#include "pen/PenParam.h"
#include "thread/Thread.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <memory>

namespace {

// The order of the tests matters: UDP keeps 1464 bytes whatever the protocol, and protocol 7 gets
// 500 over TCP and USB alike. USB falls to 2880 unless it runs at high speed.
std::uint32_t sizeOfChunks(Transfer &t, int protVer)
{
    if (t.isTypeUDP())
        return 1464;
    if (protVer == 7)
        return 500;
    if (t.isTypeTCP())
        return 23040;
    return t.getUsbSpeedType() == Transfer::USB_SPEED_HIGH ? 23040 : 2880;
}

} // namespace

Executor *Executor::create(BOARD_TYPE, BOARD_PROTOCOL protocol)
{
    if (protocol == BOARD_PROTOCOL_0)
        return new Executor5();
    if (protocol == BOARD_PROTOCOL_1)
        return new Executor7();
    return nullptr;
}

// Finds the protocol by asking: a fixed command goes out without head and tail, and its echo tells
// the two apart. The transfer is opened if need be and stays open; protocol is not touched when
// the exchange fails.
bool Executor::getProtocol(Transfer *t, BOARD_PROTOCOL &protocol)
{
    if (!t)
        return false;
    if (!t->isOpen() && !t->openDev())
        return false;
    t->setHeadTail(false, false);
    QrxCmd probe(0x0123, true);
    std::uint8_t reply[256] = {};
    int replyLen = sizeof reply;
    if (!t->writeAndReadCmd(probe.data(), probe.size(), reply, replyLen, false))
        return false;
    // A virtual transfer leaves the reply as it was; only a real echo means protocol 0.
    const bool echo = replyLen >= 2 && reply[0] == 0x01 && reply[1] == 0x23;
    protocol = echo ? BOARD_PROTOCOL_0 : BOARD_PROTOCOL_1;
    // The framing switched off for the probe is now set to suit the answer. UDP has it on under
    // both protocols, and the second argument is true for protocol 1 alone.
    if (t->isTypeUDP() || protocol == BOARD_PROTOCOL_1)
        t->setHeadTail(true, protocol == BOARD_PROTOCOL_1);
    else
        t->setHeadTail(false, false);
    return true;
}

Executor::Executor(int protocolVersion)
    : protVer(protocolVersion), sleeper([](std::uint32_t ms) { utils::Thread::sleep(ms); }),
      addressInUse([](unsigned dst, unsigned src) { return utils::IPv4Helper::isIPAddressExist(dst, src); })
{
}

Executor::~Executor() = default;

void Executor::sleepMs(std::uint32_t ms)
{
    sleeper(ms);
}

// Runs in a fixed order: open, size the buffers, bind, wait for the application mode, then read
// and reset the board. The early returns name their stage in the error code; the last result is
// just isEnable.
SdkError Executor::init(const DevPar &par, bool switchOnline, bool centreBeam, bool)
{
    if (!transfer) {
        executorlog::error("Executor::init m_transfer null");
        return static_cast<SdkError>(ExecutorError_NoTransfer);
    }
    if (!transfer->isOpen() && !transfer->openDev()) {
        executorlog::error("Executor::init openDev fail");
        setValid(false);
        return static_cast<SdkError>(ExecutorError_OpenFailed);
    }
    // Both sizes start at one chunk, so a setBufferSize call has to come after init to last.
    boardBufferSize = sizeOfChunks(*transfer, protVer);
    bufferSize = boardBufferSize;
    devPar = par;
    if (!isBind() && !setBind(true)) {
        executorlog::error("Executor::init setBind fail");
        return static_cast<SdkError>(ExecutorError_Bind);
    }
    // A board may already be bound by someone else: setBind is then skipped above, and this test
    // ends the call.
    if (!isBindByMe()) {
        executorlog::error("Executor::init isBindByMe fail");
        return static_cast<SdkError>(ExecutorError_BoundElsewhere);
    }
    // Three tries with a second's pause after each that fails, so a board stuck in another mode
    // costs about 3 seconds here.
    BoardMode mode = BoardMode_NoAnswer;
    for (int i = 0; i < 3; ++i) {
        mode = getBoardMode();
        if (mode == BoardMode_App)
            break;
        sleepMs(1000);
    }
    getDevType(boardType, boardSubType, sysInfo);
    if (mode == BoardMode_App)
        sleepMs(2);
    else
        Logger(LogLevel_Error, executorlog::kModule).printf("板卡异常,初始化时仍然处于工厂模式 uMode=%d", static_cast<int>(mode));
    lastMopaPulse = 0;
    if (mode == BoardMode_App) {
        getDevHardID(sysInfo);
        setReset();
        setResetCount();
        getDevState(baseState, true);
        if (switchOnline && sysInfo.offlineCapable && getDevOfflineState(false)) {
            setDevOnline();
            setReset();
            sleepMs(100);
            if (getDevOfflineState(true))
                executorlog::error("板卡异常,切换在线模式失败");
        }
        if (centreBeam) {
            setStartMark();
            sendMoveToCenter(10000, 500);
            exeCurCmd(true);
            setReset();
        }
    } else {
        setValid(false);
    }
    return isEnable() ? SdkError_Ok : SdkError_Failed;
}

// The binding is given up while the device is still open, because the request has to reach the
// board.
bool Executor::unInit()
{
    if (isBindByMe())
        setBind(false);
    if (transfer && transfer->isOpen())
        transfer->closeDev();
    setValid(false);
    return true;
}

// Makes the executor usable at once, before init. A null transfer still leaves it invalid, as
// isValid tests the pointer too.
void Executor::setTransfer(Transfer *t)
{
    transfer = t;
    setValid(true);
    setEnable(true);
}

void Executor::setBufferSize(std::uint32_t bytes) { bufferSize = bytes; }
void Executor::setSRamMaxSize(std::uint32_t bytes) { sramMaxSize = bytes; }
void Executor::setEnable(bool on) { enable = on; }
bool Executor::isEnable() { return isValid() && enable; }
bool Executor::isOfflineMode() { return offlineMode; }
int Executor::getProtVer() { return protVer; }
bool Executor::isVirtual() { return transfer && transfer->isVirtual(); }
void Executor::setValid(bool on) { valid = on; }
bool Executor::isValid() { return valid && transfer; }

void Executor::sendMarkPara(const LmcParam &lmc, bool red, MarkType markType)
{
    if (!isEnable())
        return;
    sendRedSignal(red);
    sendLenPara(lmc, red, markType);
    sendPortPara(lmc.ioParam);
    sendPreionFPS(lmc.laserParam);
    exeCurCmd(false);
}

// These defaults send nothing, and those with a result report success, so shared code such as
// setPower can call them for a board that has no such command.
void Executor::sendPortPara(const IOParam &) {}
void Executor::sendCO2PreionFPS(const LaserParam &, float) {}
void Executor::sendAPSignal(bool) {}
void Executor::sendPRRSignal(LaserType, float, double) {}
void Executor::sendSpiPower(std::uint16_t, std::uint16_t, std::uint8_t, std::uint8_t, bool) {}
void Executor::sendPWMSignal(const LaserParam &, double, double, bool, bool) {}
void Executor::sendPWM2Signal(const LaserParam &, double, double, bool, bool) {}
void Executor::sendDA2Signal(std::uint16_t, bool, bool) {}
bool Executor::setSPIMode(std::uint8_t) { return true; }
void Executor::sendLaserEffectTime(std::uint16_t) {}
void Executor::sendMarkInport(std::uint32_t, std::uint32_t, std::uint16_t, bool) {}
void Executor::sendOfflineStopIo(std::uint32_t, std::uint32_t) {}
void Executor::sendOfflineWarnIo(std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t) {}
bool Executor::sendReMarkStart() { return true; }
bool Executor::sendReMarkEnd() { return true; }

void Executor::sendPenPara(const LaserParam &laser, const PenParam &pen)
{
    sendCO2PreionFPS(laser, pen.laserFreq);
    sendLightOnDelay(pen);
    sendPRRSignal(static_cast<LaserType>(laser.laserType), pen.laserFreq, 1.0);
    setPower(laser, pen, -1, static_cast<std::uint16_t>(pen.effectWaitTime));
    sendMOPALaser(static_cast<LaserType>(laser.laserType), static_cast<std::uint16_t>(pen.mopaPulse));
}

// A power of 0 or more is a percentage that replaces the pen's; a negative one means that the pen
// decides. A pulse width, a mapped power and a DA value are worked out from it and sent in turn.
void Executor::setPower(const LaserParam &laser, const PenParam &pen, std::int16_t power, std::uint16_t extra)
{
    const LaserType type = static_cast<LaserType>(laser.laserType);
    std::uint16_t p = power >= 0 ? static_cast<std::uint16_t>(power) : static_cast<std::uint16_t>(pen.laserPower);
    if (type == QRX_CO2)
        p = calcPower(laser.co2Par.powerMap, p);
    else if (type == QRX_FIBER)
        p = calcPower(laser.fiberPar.powerMap, p);
    else if (type == QRX_MOPA)
        p = calcPower(laser.mopaPar.powerMap, p);

    // The period is 1000 over the frequency: 20 gives 50, and p = 30 then makes a width of 50 * 30
    // / 100 = 15.
    const double period = static_cast<double>(1000.0f / pen.laserFreq);
    double width = 0.0;
    switch (type) {
    case QRX_CO2:
        width = period * p / 100;
        break;
    case QRX_YAG:
    case QRX_UV:
        width = !laser.uvPar.powerEnable && power < 0 ? pen.pulseWidth : period * p / 100;
        // Keeps the pulse inside its period with a gap of 1: for a period of 50, a width of 50 or
        // more becomes 49, and 0.4 becomes 1.
        if (width > period || std::fabs(width - period) < 0.001)
            width = period - 1.0;
        else if (width < 1.0)
            width = 1.0;
        break;
    case QRX_SPI:
        width = power >= 0 ? period * p / 100 : period * pen.mopaPulse / 100;
        break;
    case QRX_QCW:
        width = pen.pulseWidth;
        break;
    default:
        break;
    }
    if (type == QRX_SPI)
        sendSpiPower(p, 0, 1, 0, false);
    else
        sendFiberPower(type, pen.laserFreq, width, p, extra);
    sendPWMSignal(laser, pen.laserFreq, width, power < 0, false);

    // The DA maps need the percentage as given; for CO2, p has already been through another map.
    const float q = power >= 0 ? power : static_cast<float>(pen.laserPower);
    std::uint16_t da = 0;
    if (type == QRX_CO2 && laser.co2Par.daEnable)
        da = calcPower(laser.co2Par.daPowerMap, q);
    else if (type == QRX_QCW && laser.qcwPar.daEnable)
        da = calcPower(laser.qcwPar.daPowerMap, q);
    else if (type == QRX_YAG && laser.yagPar.daEnable)
        da = power >= 0 ? calcPower(laser.yagPar.daCurrentMap, power)
                        : calcCurrentPower(laser.yagPar.daCurrentMap, pen.current);
    else if (type == QRX_UV && laser.uvPar.daEnable)
        da = power > 0 ? calcPower(laser.uvPar.daCurrentMap, power)
                       : calcCurrentPower(laser.uvPar.daCurrentMap, pen.current);
    sendDASignal(da, false, false);
}

// Reads a curve of 11 points, at 0, 10 .. 100 percent, and interpolates between neighbours. For 25
// the loop stops at k = 3; with map[2] = 18 and map[3] = 28 the value is 18 + 5 * (10 / 10) = 23.
std::uint16_t Executor::calcPower(const float map[11], float percent)
{
    // Without this test NaN would be clamped to 0 percent and give map[0], which need not be 0.
    if (std::isnan(percent))
        return 0;
    percent = std::min(100.0f, std::max(0.0f, percent));
    int k = 1;
    while (k < 10 && 10.0f * k < percent)
        ++k;
    const float value = map[k - 1] + (percent - 10.0f * (k - 1)) * ((map[k] - map[k - 1]) / 10.0f);
    return fieldValue<std::uint16_t>(value);
}

// The same interpolation with the points at currents 0, 1 .. 10. For 2.5 the loop stops at k = 3;
// map[2] = 20 and map[3] = 30 give 10 * 0.5 + 20 = 25.
std::uint16_t Executor::calcCurrentPower(const float map[11], float current)
{
    if (std::isnan(current))
        return 0;
    current = std::min(10.0f, std::max(0.0f, current));
    int k = 1;
    while (k < 10 && static_cast<float>(k) < current)
        ++k;
    const float value = (map[k] - map[k - 1]) * (current - (k - 1)) + map[k - 1];
    return fieldValue<std::uint16_t>(value);
}

namespace {

Point2dConcept<int> toDevice(const LmcParam &lmc, Point2dConcept<double> pt, const MarkCtrlData &mcd)
{
    Point2dConcept<int> dev;
    const auto *context = dynamic_cast<const MRPara *>(mcd.mrExt.ext);
    CalibFunc::LP2DPEX(mcd.markType, pt, dev, lmc.galvoParam, lmc.redParam, mcd.bRedLightMark, context);
    return dev;
}

} // namespace

// Works in absolute coordinates even for a relative move: the distance is added to the last
// logical point, the sum converted, and the difference of the device points sent. Converting the
// distance itself would add the galvo offset to it and build up rounding errors. From 40000 to
// 40250, a step of 250 is sent.
std::uint32_t Executor::moveLogical(const LmcParam &lmc, Point2dConcept<double> pt, bool relative, bool laserOn,
                                    std::uint16_t steps, std::uint16_t delay, const MarkCtrlData &mcd)
{
    if (relative)
        pt = {lastLogical.x + pt.x, lastLogical.y + pt.y};
    const Point2dConcept<int> dev = toDevice(lmc, pt, mcd);
    if (relative) {
        const Point2dConcept<int> d{dev.x - lastDevice.x, dev.y - lastDevice.y};
        if (laserOn)
            sendLineToRel(d, steps, delay);
        else
            sendMoveToRel(d, steps, delay);
    } else if (laserOn) {
        sendLineToAbs(dev, steps, delay);
    } else {
        sendMoveToAbs(dev, steps, delay);
    }
    // Kept after absolute moves too, so that a relative move can follow either kind.
    lastLogical = pt;
    lastDevice = dev;
    return static_cast<std::uint32_t>(steps) + delay;
}

std::uint32_t Executor::gotoPositionAbs(const LmcParam &lmc, Point2dConcept<double> pt, std::uint16_t steps,
                                        std::uint16_t delay, const MarkCtrlData &mcd)
{
    return moveLogical(lmc, pt, false, false, steps, delay, mcd);
}

std::uint32_t Executor::linetoPositionAbs(const LmcParam &lmc, Point2dConcept<double> pt, std::uint16_t steps,
                                          std::uint16_t delay, const MarkCtrlData &mcd)
{
    return moveLogical(lmc, pt, false, true, steps, delay, mcd);
}

std::uint32_t Executor::gotoPositionRel(const LmcParam &lmc, Point2dConcept<double> d, std::uint16_t steps,
                                        std::uint16_t delay, const MarkCtrlData &mcd)
{
    return moveLogical(lmc, d, true, false, steps, delay, mcd);
}

std::uint32_t Executor::linetoPositionRel(const LmcParam &lmc, Point2dConcept<double> d, std::uint16_t steps,
                                          std::uint16_t delay, const MarkCtrlData &mcd)
{
    return moveLogical(lmc, d, true, true, steps, delay, mcd);
}

bool Executor::sendMoveToCenter(std::uint16_t steps, std::uint16_t delay)
{
    if (steps == 0)
        return false;
    sendMoveToAbs({32768, 32768}, steps, delay);
    return true;
}

void Executor::moveAxis(const ExtAxisPar &axis, int pulses, bool reverse, bool wait)
{
    sendAxisMovePulse(axis, pulses, reverse);
    if (!wait)
        return;
    sendMoveToRel({0, 0}, 0, 1);
    // The queue has to be flushed and finished before the busy flag is polled; otherwise the axis
    // could look idle because its command had not reached the board.
    exeCurCmd(true);
    waitForMoveFinish(static_cast<std::uint8_t>(axis.setting.axisId));
}

void Executor::moveAxis(const ExtAxisParArray &axes, std::vector<int> pulses, std::vector<bool> reverse, bool wait)
{
    sendAxisMovePulse(axes, pulses, reverse);
    if (!wait)
        return;
    sendMoveToRel({0, 0}, 0, 1);
    exeCurCmd(true);
    for (const ExtAxisPar &axis : axes)
        waitForMoveFinish(static_cast<std::uint8_t>(axis.setting.axisId));
}

// Takes ownership of cmd in every case: a command that no list takes over is deleted on return.
// True does not prove that it was queued, since one dropped ahead of a reset gives true as well.
bool Executor::addCmd(QrxCmd *cmd)
{
    std::unique_ptr<QrxCmd> owned(cmd);
    if (!cmd || !transfer || !isEnable())
        return false;
    if (offlineMode) {
        if (cmd->size() + offlineList.totalBytes() > sramMaxSize)
            return false;
        offlineList.append(owned.release());
        return true;
    }
    // A command longer than one chunk could never be taken and would stop the queue for good.
    if (boardBufferSize > 0 && cmd->size() > boardBufferSize) {
        Logger(LogLevel_Error, executorlog::kModule)
            .printf("Executor::addCmd command %04X of %u bytes exceeds the chunk size %u", cmd->code(),
                    static_cast<unsigned>(cmd->size()), static_cast<unsigned>(boardBufferSize));
        return false;
    }
    if (commandsLost)
        return false;
    // The board is about to be reset: the rest of a long item goes nowhere, and at once.
    if (resetsUnderWay > 0)
        return true;
    if (cmd->size() + pending.totalBytes() > bufferSize && !exeCurCmd(false))
        return false;
    const std::uint32_t size = cmd->size();
    const std::uint32_t total = pending.append(owned.release());
    if (size + total == bufferSize)
        return exeCurCmd(false);
    return true;
}

namespace {

// The free cache of a state read holds bytes and the margin the board keeps.
bool hasRoom(const DevBaseState &state, std::uint32_t bytes)
{
    // Two chunks of 23040 need 46080 + 10000 = 56080 bytes: 54 KiB, or 55296, is too little, and
    // 55 KiB, or 56320, is enough.
    return state.freeCacheKiB * 1024u >= bytes + 10000u;
}

} // namespace

// True does not mean that the board got the commands: an executor that is offline, stopped or
// disabled returns it as well and leaves the queue alone, and one with a reset under way returns
// it after emptying the queue.
bool Executor::exeCurCmd(bool wait)
{
    if (offlineMode || stopRun || !transfer || !isEnable())
        return true;
    if (!isBindByMe()) {
        executorlog::error("Executor::exeCurCmd not bind");
        return false;
    }
    if (commandsLost) {
        pending.clear();
        return false;
    }
    if (resetsUnderWay > 0) {
        pending.clear();
        return true;
    }
    int budget = 3;
    for (;;) {
        std::uint32_t len = 0;
        std::unique_ptr<std::uint8_t[]> chunk(pending.take(len, boardBufferSize));
        if (!chunk) {
            if (pending.count() > 0) {
                // Only a command longer than the chunk limit stays behind; addCmd refuses those.
                executorlog::error("Executor::exeCurCmd command longer than the chunk size");
                return false;
            }
            if (wait)
                waitForFinish();
            return true;
        }
        bool room = false;
        while (!room && budget > 0) {
            --budget;
            room = waitForEnoughCache(2 * len);
        }
        if (!room) {
            executorlog::error("Executor::exeCurCmd waitForEnoughCache fail");
            loseCommands();
            return false;
        }
        if (stopRun)
            continue;
        // Placed between the wait for room and the write, so a hold that begins during that wait
        // still keeps this chunk back.
        waitOutAHold();
        // A virtual transfer is left out because the wait above reads no state for it. A stop
        // without a reset still lets the chunk go to a board that has room.
        if (stopUnderWay() && !isVirtual() && (resetsUnderWay > 0 || !hasRoom(baseState, 2 * len))) {
            // The wait gave up for a stop on a board without room, or the stop's reset would take
            // the chunk from the board again: the rest goes with the stop.
            pending.clear();
            if (wait)
                waitForFinish();
            return true;
        }
        std::uint8_t reply[256] = {};
        int replyLen = sizeof reply;
        if (!transfer->writeAndReadData(chunk.get(), static_cast<int>(len), reply, replyLen, false)) {
            executorlog::error("Executor::exeCurCmd ReadAndWriteData fail");
            loseCommands();
            // Earlier chunks may still be running on the board, so a caller that asked to wait
            // does so even after the failure.
            if (wait)
                waitForFinish();
            return false;
        }
    }
}

void Executor::clearCmdList()
{
    pending.clear();
}

// Ends what a wait published for boardWaitState.
struct Executor::BoardWaitScope
{
    Executor &ex;
    // Runs on every way out of a wait, so boardWaitState cannot go on reporting a wait that has
    // ended.
    ~BoardWaitScope()
    {
        std::lock_guard<std::mutex> guard(ex.waitStateLock);
        ex.inBoardWait = false;
    }
};

void Executor::noteWaitRead(const DevBaseState &state)
{
    std::lock_guard<std::mutex> guard(waitStateLock);
    waitState = state;
    inBoardWait = true;
}

// True ends the wait but does not promise room: a stop, a disabled executor or a virtual transfer
// gives it too, which is why exeCurCmd tests hasRoom again during a stop. False means a failed
// read or the time limit.
bool Executor::waitForEnoughCache(std::uint32_t bytes)
{
    if (isVirtual() || stopRun)
        return true;
    const BoardWaitScope roomWait{*this};
    // waited adds up the pauses and not the time of the reads. With a limit of 5000 the wait gives
    // up at the 501st read, and a limit of 0 allows one read.
    for (std::uint32_t waited = 0;; waited += 10) {
        if (!isEnable())
            return true;
        if (!getDevState(baseState, true)) {
            executorlog::error("Executor::waitForEnoughCache getDevState fail");
            return false;
        }
        noteWaitRead(baseState);
        if (hasRoom(baseState, bytes))
            return true;
        if (stopRun || stopUnderWay())
            return true;
        if (waited >= cacheWaitLimitMs) {
            Logger(LogLevel_Error, executorlog::kModule)
                .printf("Executor::waitForEnoughCache no room for %u bytes after %u ms", static_cast<unsigned>(bytes),
                        static_cast<unsigned>(waited));
            return false;
        }
        // In steps, so that a stop is not kept waiting for the rest of a poll's pause.
        for (int step = 0; step < 10 && !stopRun && !stopUnderWay(); ++step)
            sleepMs(1);
        if (stopRun || stopUnderWay())
            return true;
    }
}

namespace {

std::int64_t steadyMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

void Executor::holdSends(std::uint32_t ms)
{
    // Stored as a moment, not a length: 250 ms asked for at 10000 ends at 10250. A later call
    // replaces the earlier hold, even with a shorter one, and 0 lifts it.
    sendsHeldUntilMs = ms == 0 ? 0 : steadyMs() + ms;
}

bool Executor::waitingOutAHold() const
{
    return inHold.load();
}

bool Executor::boardWaitState(DevBaseState &state) const
{
    std::lock_guard<std::mutex> guard(waitStateLock);
    if (!inBoardWait)
        return false;
    state = waitState;
    return true;
}

// Unlike boardWaitState, this goes on answering after a wait ends; it gives false until
// noteStateRead has run once.
bool Executor::lastStateRead(DevBaseState &state) const
{
    std::lock_guard<std::mutex> guard(waitStateLock);
    if (!haveLastRead)
        return false;
    state = lastRead;
    return true;
}

void Executor::noteStateRead(const DevBaseState &state)
{
    std::lock_guard<std::mutex> guard(waitStateLock);
    lastRead = state;
    haveLastRead = true;
}

// This hold has no end time: it lasts until it is switched off, independently of holdSends.
void Executor::holdWhilePaused(bool on)
{
    pauseHeld = on;
}

void Executor::waitOutAHold()
{
    const auto held = [this] { return pauseHeld.load() || steadyMs() < sendsHeldUntilMs.load(); };
    if (isVirtual() || !held())
        return;
    // The last read of the wait for room before it: the board has the run in hand.
    const BoardWaitScope holding{*this};
    noteWaitRead(baseState);
    inHold = true;
    // held is worked out anew on each pass, so lifting or extending a hold takes effect at the
    // next pass. A stop ends the wait even while paused.
    while (!stopRun && !stopUnderWay() && held())
        sleepMs(1);
    inHold = false;
}

// Counters let stops overlap, and a call needs an endStop with the same argument. The reset count
// rises first and falls last, so a thread that sees this stop does not miss its reset.
void Executor::beginStop(bool resetFollows)
{
    if (resetFollows)
        ++resetsUnderWay;
    ++stopsUnderWay;
}

void Executor::endStop(bool resetFollows)
{
    --stopsUnderWay;
    if (resetFollows)
        --resetsUnderWay;
}

bool Executor::stopUnderWay() const
{
    return stopsUnderWay.load() > 0;
}

bool Executor::sendFailed() const
{
    return commandsLost.load();
}

void Executor::setCacheWaitLimit(std::uint32_t ms)
{
    cacheWaitLimitMs = ms;
}

void Executor::loseCommands()
{
    // Sending what follows a lost chunk would mark the job with a gap in it.
    commandsLost = true;
    pending.clear();
}

// Polls one axis until its busy bit clears. True can also mean that a stop ended the wait, so it
// does not prove that the axis stands still.
bool Executor::waitForMoveFinish(std::uint8_t axis)
{
    if (isVirtual()) {
        sleepMs(5);
        return true;
    }
    if (offlineMode || reMark)
        return true;
    // axis indexes axisBusy below, so a number above 3 must not get past here.
    if (axis > 3) {
        Logger(LogLevel_Error, executorlog::kModule).printf("Executor::waitForMoveFinish no axis %u", static_cast<unsigned>(axis));
        return false;
    }
    int failedReads = 0;
    for (std::uint32_t waited = 0; !stopRun && !stopUnderWay(); waited += 20) {
        if (!isEnable())
            break;
        if (getDevExtState(extState, true)) {
            // Failures count towards the limit when they come in a row; one good read starts the
            // count again.
            failedReads = 0;
            if (!(extState.axisBusy[axis] & 1))
                break;
        } else if (++failedReads >= kMoveReadFailLimit) {
            Logger(LogLevel_Error, executorlog::kModule)
                .printf("Executor::waitForMoveFinish axis %u: the board stopped answering", static_cast<unsigned>(axis));
            return false;
        }
        if (waited >= kMoveWaitLimitMs) {
            Logger(LogLevel_Error, executorlog::kModule)
                .printf("Executor::waitForMoveFinish axis %u still moving after %u ms", static_cast<unsigned>(axis),
                        static_cast<unsigned>(waited));
            return false;
        }
        sleepMs(20);
    }
    return isEnable();
}

// Waits for the board to work off what it has been sent, reading its state after pauses of about 5
// ms. A stop can end it with true as well; the time limit or a disabled executor gives false.
bool Executor::waitForFinish()
{
    if (isVirtual()) {
        sleepMs(5);
        return true;
    }
    if (offlineMode || reMark)
        return true;
    // A list's last stretch may take minutes: status reads meanwhile answer from these reads.
    const BoardWaitScope finishWait{*this};
    for (std::uint32_t waited = 0; !stopRun && !stopUnderWay(); waited += 5) {
        if (!isEnable())
            break;
        const bool answered = getDevState(baseState, true);
        if (!baseState.stateValid)
            break;
        // A read without an answer must not end the wait on values that it did not deliver.
        if (answered && (baseState.ready || baseState.runState <= 1))
            break;
        noteWaitRead(baseState);
        if (waited >= kFinishWaitLimitMs) {
            Logger(LogLevel_Error, executorlog::kModule)
                .printf("Executor::waitForFinish board still busy after %u ms", static_cast<unsigned>(waited));
            return false;
        }
        // In steps, so that a stop is not kept waiting for the rest of a poll's pause.
        for (int step = 0; step < 5 && !stopRun && !stopUnderWay(); ++step)
            sleepMs(1);
    }
    return isEnable();
}

// replyLen is the buffer's room on entry and the bytes received on return. A reply shorter than
// need fails: 6 bytes are not enough for a need of 8.
bool Executor::exchangeCmd(std::uint8_t *cmd, int size, std::uint8_t *reply, int &replyLen, bool checkEcho, int need)
{
    if (!transfer)
        return false;
    const int capacity = replyLen;
    if (!transfer->writeAndReadCmd(cmd, size, reply, replyLen, checkEcho))
        return false;
    // The transport reports what arrived; the decoders rely on having `need` bytes.
    if (replyLen > capacity)
        replyLen = capacity;
    return replyLen >= need;
}

bool Executor::exchangeCmd(QrxCmd &cmd, std::uint8_t *reply, int need, bool checkEcho)
{
    // reply has to hold 256 bytes whatever need says. Clearing it makes bytes that the board did
    // not send read as 0.
    std::memset(reply, 0, 256);
    int replyLen = 256;
    return exchangeCmd(cmd.data(), cmd.size(), reply, replyLen, checkEcho, need);
}

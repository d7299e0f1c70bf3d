// Execution control, status, I/O and the settings that take effect at once.
#include "Executor.h"
#include "QrxImpl.h"
#include "QrxLog.h"
#include "QrxMark.h"

#include "axis/AxisSetting.h"

#include <cmath>
#include <limits>
#include <mutex>
#include <vector>

namespace qrx {
namespace {

// The engine and the Executor of an open card, or the frame's answer.
struct OpenCard
{
    int refused = SdkError_Ok;
    CardMarker *engine = nullptr;
    std::shared_ptr<Executor> board;
};

OpenCard openCardOf(int card)
{
    OpenCard c;
    if (!assigned(card)) {
        c.refused = SdkError_OutOfRange;
        return c;
    }
    c.engine = engineOf(card);
    c.board = c.engine ? c.engine->executor() : nullptr;
    if (!c.board)
        c.refused = SdkError_NotPrepared;
    return c;
}

} // namespace

namespace impl {

int execute_list_pos(int cardNo, int list, int pos)
{
    if (const int refused = checkListNumber(cardNo, list))
        return refused;
    const OpenCard c = openCardOf(cardNo);
    if (c.refused)
        return c.refused;
    ItemList *l;
    {
        std::lock_guard<std::recursive_mutex> guard(c.engine->tableLock);
        l = &c.engine->list(static_cast<std::uint32_t>(list - 1));
    }
    return c.engine->executeList(*l, static_cast<std::uint32_t>(pos));
}

int execute_list(int cardNo, int list) { return execute_list_pos(cardNo, list, 0); }
int execute_list_2(int cardNo) { return execute_list_pos(cardNo, 1, 0); }
int execute_list_1(int) { return SdkError_InvalidArgument; }

int execute_at_pointer(int cardNo, int pos)
{
    if (!assigned(cardNo))
        return SdkError_OutOfRange;
    return execute_list_pos(cardNo, engineOf(cardNo)->loadListNo + 1, pos);
}

namespace {

int setAutoChange(int cardNo, int pos)
{
    if (!assigned(cardNo))
        return SdkError_OutOfRange;
    CardMarker *e = engineOf(cardNo);
    std::lock_guard<std::recursive_mutex> guard(e->tableLock);
    e->list(static_cast<std::uint32_t>(e->loadListNo)).autoChangePos = pos;
    return SdkError_Ok;
}

int setLoop(int cardNo, bool on)
{
    if (!assigned(cardNo))
        return SdkError_OutOfRange;
    engineOf(cardNo)->loopMode = on;
    return SdkError_Ok;
}

} // namespace

int auto_change(int cardNo) { return setAutoChange(cardNo, 0); }
int auto_change_pos(int cardNo, int pos) { return setAutoChange(cardNo, pos); }
int start_loop(int cardNo) { return setLoop(cardNo, true); }
int quit_loop(int cardNo) { return setLoop(cardNo, false); }

int pause_list(int cardNo)
{
    const OpenCard c = openCardOf(cardNo);
    if (c.refused)
        return c.refused;
    c.engine->paused = true;
    // Before the pause goes out: the worker sends no further chunk, so it does not compete with
    // the pause for the link, and the paused board gets nothing more of the run.
    c.board->holdWhilePaused(true);
    // Only an exchange: it does not wait for the worker's hold on the Executor.
    c.board->setPauseMark();
    return SdkError_Ok;
}

int stop_list(int cardNo) { return pause_list(cardNo); }

// A paused run is stopped by a restart and the reset right after it: the worker, waiting for room
// on the paused board, found it at once and sent the run's next chunk in between (the board then
// marks until the reset, which waits for that send). So after the restart of a paused list the
// run sends nothing until the host's next call has ended, a stop of that call first: a Resume
// marks on at the next call, with no gap on a board that holds little. The bound is for a host
// that makes no further call.
constexpr std::uint32_t RestartHoldMs = 250;

int restart_list(int cardNo)
{
    const OpenCard c = openCardOf(cardNo);
    if (c.refused)
        return c.refused;
    if (c.engine->paused)
        holdSendsUntilNextCall(c.board, RestartHoldMs);
    c.board->setResumeMark();
    c.engine->paused = false;
    c.board->holdWhilePaused(false);
    return SdkError_Ok;
}

int stop_execution(int cardNo)
{
    qrxlog::debug() << "stopExecution cardNo=" << cardNo;
    const OpenCard c = openCardOf(cardNo);
    // A card let go during a run still has the run's worker to stop.
    if (c.refused == SdkError_NotPrepared && c.engine)
        return c.engine->stopRunning() ? SdkError_Ok : c.refused;
    if (c.refused)
        return c.refused;
    c.engine->stop(*c.board);
    return SdkError_Ok;
}

namespace {

// The board's state for a host's read, at once: a host never waits for the card. Read from the
// board (one exchange under boardLock) when no run is in hand, or the run is paused, and nothing
// else holds the card. Else what was last read of it, by the worker or by a host: busy while a
// run is in hand or a wait holds the card. Waiting for the card here, up to a tenth of a second
// each read while the worker sent a job's chunks, held the window and a Pause or a Stop behind
// it. False when nothing was ever read.
bool hostState(const OpenCard &c, DevBaseState &s)
{
    CardMarker &e = *c.engine;
    const bool running = e.runInProgress();
    if (!running || e.paused) {
        std::unique_lock<std::recursive_timed_mutex> board(e.boardLock, std::try_to_lock);
        if (board.owns_lock()) {
            c.board->getDevState(s, true);
            return true;
        }
    }
    DevBaseState waiting;
    const bool inAWait = c.board->boardWaitState(waiting);
    if (!c.board->lastStateRead(s)) {
        if (!inAWait)
            return false;
        s = waiting;
    }
    if (running || inAWait)
        s.ready = false;
    return true;
}

} // namespace

int read_status(int cardNo, int *bits)
{
    const OpenCard c = openCardOf(cardNo);
    if (c.refused)
        return c.refused;
    if (!bits)
        return SdkError_InvalidArgument;
    CardMarker &e = *c.engine;
    std::lock_guard<std::recursive_mutex> guard(e.tableLock);
    int v = 0;
    v |= e.loadingList ? 1 : 0;
    v |= e.loadingSub ? 2 : 0;
    v |= e.loadingChar ? 4 : 0;
    v |= e.loopMode ? 8 : 0;
    v |= e.paused ? 16 : 0;
    v |= e.list(0).executing ? 0x100 : 0;
    v |= e.list(1).executing ? 0x200 : 0;
    *bits = v;
    return SdkError_Ok;
}

int get_status(int cardNo, int *state, int *progress)
{
    const OpenCard c = openCardOf(cardNo);
    if (c.refused)
        return c.refused;
    if (!state || !progress)
        return SdkError_InvalidArgument;
    DevBaseState s;
    if (!hostState(c, s)) {
        // Held before its first read: the card is there and busy, with no room.
        s.stateValid = true;
        s.ready = false;
        s.freeCacheKiB = 0;
    }
    const std::uint32_t cache = (s.freeCacheKiB / 4u) & 0xFFu;
    *state = static_cast<int>((s.ready ? 1u : 0u) | (s.stateValid ? 2u : 0u) | cache << 24);
    *progress = c.engine->progress;
    return SdkError_Ok;
}

int write_io_port_mask(int cardNo, int value, int mask)
{
    qrxlog::debug() << "writeIoPortMask value=" << value << " mask=" << mask;
    const OpenCard c = openCardOf(cardNo);
    if (c.refused)
        return c.refused;
    std::lock_guard<std::recursive_timed_mutex> guard(c.engine->boardLock);
    c.board->setOutPortStateAll(static_cast<std::uint32_t>(mask), static_cast<std::uint32_t>(value));
    return SdkError_Ok;
}

int write_io_port(int cardNo, int value) { return write_io_port_mask(cardNo, value, 0xFFFF); }

int read_io_port(int cardNo)
{
    const OpenCard c = openCardOf(cardNo);
    if (c.refused)
        return 0xFFFF;
    // The inputs come with the board's state, so the window's poll of them during a job need
    // not wait for the worker either.
    DevBaseState s;
    if (hostState(c, s)) {
        const int inputs = s.stateValid ? static_cast<int>(s.inputs) : 0xFFFF;
        if (s.stateValid)
            c.engine->lastInputs = inputs;
        return inputs;
    }
    // Held before its first read: the inputs a host last read.
    return c.engine->lastInputs;
}

int get_io_status(int cardNo)
{
    const OpenCard c = openCardOf(cardNo);
    if (c.refused)
        return 0;
    std::uint32_t bits = 0;
    std::lock_guard<std::recursive_timed_mutex> guard(c.engine->boardLock);
    c.board->getOutPortState(bits, true);
    return static_cast<int>(bits);
}

int set_standby(int cardNo, unsigned period, int pulseLength)
{
    const OpenCard c = openCardOf(cardNo);
    if (c.refused)
        return c.refused;
    // A period of 0 has no frequency: nothing changes.
    if (period == 0)
        return SdkError_InvalidArgument;
    const double frequency = 1000.0 / double(period);
    std::lock_guard<std::recursive_timed_mutex> guard(c.engine->boardLock);
    c.engine->setStandby(c.board.get(), frequency, static_cast<std::uint32_t>(pulseLength));
    return SdkError_Ok;
}

int get_standby(int cardNo, int *period, int *pulseLength)
{
    const OpenCard c = openCardOf(cardNo);
    if (c.refused)
        return c.refused;
    if (!period || !pulseLength)
        return SdkError_InvalidArgument;
    const LaserParam &laser = c.engine->lmcParam.laserParam;
    const double p = 1000.0 / laser.co2Par.preionFreq;
    // Nearest: the stored frequency is a float, so 1000 / (1000 / 3) reads as 2.9999999.
    *period = std::isfinite(p) && p < double(std::numeric_limits<int>::max()) ? static_cast<int>(std::lround(p)) : 0;
    *pulseLength = laser.co2Par.preionPw;
    return SdkError_Ok;
}

int set_laser_pulses_ctrl(int cardNo, unsigned period, unsigned pulseLength, unsigned short mopaPulse)
{
    qrxlog::debug() << "setLaserPulsesCtrl period=" << period << " pulseLength=" << pulseLength
                    << " mopaPulse=" << mopaPulse;
    const OpenCard c = openCardOf(cardNo);
    if (c.refused)
        return c.refused;
    if (period == 0)
        return SdkError_InvalidArgument;
    c.engine->currentPen().mopaPulse = mopaPulse;
    std::lock_guard<std::recursive_timed_mutex> guard(c.engine->boardLock);
    // Nanoseconds, as the list form takes them.
    c.engine->setLaserPulses(c.board.get(), 1.0e6 / double(period), double(pulseLength) / 1000.0, mopaPulse);
    return SdkError_Ok;
}

int set_firstpulse_killer(int cardNo, int length)
{
    const OpenCard c = openCardOf(cardNo);
    if (c.refused)
        return c.refused;
    c.engine->setFirstPulseKiller(length);
    std::lock_guard<std::recursive_timed_mutex> guard(c.engine->boardLock);
    c.board->sendPreionFPS(c.engine->lmcParam.laserParam);
    c.board->exeCurCmd(false);
    return SdkError_Ok;
}

int set_qswitch_delay(int cardNo, int delay)
{
    const OpenCard c = openCardOf(cardNo);
    if (c.refused)
        return c.refused;
    PenParam &pen = c.engine->currentPen();
    pen.openBehind = delay;
    std::lock_guard<std::recursive_timed_mutex> guard(c.engine->boardLock);
    c.board->sendLightOnDelay(pen);
    c.board->exeCurCmd(false);
    return SdkError_Ok;
}

int set_laser_mode(int cardNo, int mode, unsigned char redLight)
{
    qrxlog::debug() << "setLaserMode cardNo=" << cardNo << " mode=" << mode
                    << " bRedLight=" << static_cast<unsigned>(redLight);
    const OpenCard c = openCardOf(cardNo);
    if (c.refused)
        return c.refused;
    CardMarker &e = *c.engine;
    e.lmcParam.laserParam.laserType = mode;
    e.markCtrlData.bRedLightMark = redLight != 0;
    std::lock_guard<std::recursive_timed_mutex> guard(e.boardLock);
    c.board->sendMarkPara(e.lmcParam, redLight != 0, e.markCtrlData.markType);
    return SdkError_Ok;
}

int set_laser_control(int cardNo, unsigned char on)
{
    const OpenCard c = openCardOf(cardNo);
    if (c.refused)
        return c.refused;
    std::lock_guard<std::recursive_timed_mutex> guard(c.engine->boardLock);
    if (on)
        c.board->setStartMark();
    else
        c.board->setStopMark();
    return SdkError_Ok;
}

int home_position(int cardNo, double x, double y)
{
    if (!assigned(cardNo))
        return SdkError_OutOfRange;
    CardMarker *e = engineOf(cardNo);
    e->homePosition = Point2dConcept<double>{x, y};
    e->homeAtEnd = true;
    return SdkError_Ok;
}

int goto_xy(int cardNo, double x, double y)
{
    const OpenCard c = openCardOf(cardNo);
    if (c.refused)
        return c.refused;
    std::lock_guard<std::mutex> run(c.engine->runMutex);
    std::lock_guard<std::recursive_timed_mutex> guard(c.engine->boardLock);
    if (c.board->isStopRun())
        c.board->setStartMark();
    c.engine->jumpTo(c.board.get(), Point2dConcept<double>{x, y});
    c.board->sendDelayTime(1);
    c.board->exeCurCmd(true);
    return SdkError_Ok;
}

int set_offset(int cardNo, int, double x, double y)
{
    const OpenCard c = openCardOf(cardNo);
    if (c.refused)
        return c.refused;
    c.engine->lmcParam.galvoParam.offset = Point2dConcept<double>{x, y};
    return SdkError_Ok;
}

int set_angle(int cardNo, int, double angle)
{
    const OpenCard c = openCardOf(cardNo);
    if (c.refused)
        return c.refused;
    c.engine->lmcParam.galvoParam.rotateAngle = static_cast<float>(angle);
    return SdkError_Ok;
}

int set_delay_mode(int cardNo, unsigned char cornerDelayOn, int minDelay, int maxDelay, double maxDist)
{
    const OpenCard c = openCardOf(cardNo);
    if (c.refused)
        return c.refused;
    PenParam &pen = c.engine->currentPen();
    pen.bChangeCornerDelay = cornerDelayOn != 0;
    pen.jumpMinDelay = minDelay;
    pen.jumpMaxDelay = maxDelay;
    pen.jumpMaxDist = static_cast<float>(maxDist);
    return SdkError_Ok;
}

int set_jump_speed_ctrl(int cardNo, double speed)
{
    const OpenCard c = openCardOf(cardNo);
    if (c.refused)
        return c.refused;
    c.engine->currentPen().jumpSpeed = static_cast<float>(speed);
    return SdkError_Ok;
}

int set_mark_speed_ctrl(int cardNo, double speed)
{
    const OpenCard c = openCardOf(cardNo);
    if (c.refused)
        return c.refused;
    c.engine->currentPen().runSpeed = static_cast<float>(speed);
    return SdkError_Ok;
}

int select_cor_table(int cardNo, unsigned char use)
{
    if (!assigned(cardNo))
        return SdkError_NotPrepared;
    const OpenCard c = openCardOf(cardNo);
    if (c.refused)
        return c.refused;
    c.engine->lmcParam.galvoParam.bUseCorFile = use != 0;
    return SdkError_Ok;
}

int set_manual_correction_params(int cardNo, double scaleX, double scaleY, double bucketX, double bucketY,
                                 double prrlX, double prrlY, double trapeX, double trapeY)
{
    if (!assigned(cardNo))
        return SdkError_OutOfRange;
    GalvoParam &g = engineOf(cardNo)->lmcParam.galvoParam;
    g.boxCorPar.scaleX = scaleX;
    g.boxCorPar.scaleY = scaleY;
    g.boxCorPar.bucketX = bucketX;
    g.boxCorPar.bucketY = bucketY;
    g.boxCorPar.prrlX = prrlX;
    g.boxCorPar.prrlY = prrlY;
    g.boxCorPar.trapeX = trapeX;
    g.boxCorPar.trapeY = trapeY;
    g.bUseCorFile = false;
    return SdkError_Ok;
}

int set_scanahead_params(int cardNo, double galvoSize, unsigned char xyFlip, unsigned char xInvert,
                         unsigned char yInvert, double rotateAngle, double offsetX, double offsetY)
{
    if (!assigned(cardNo))
        return SdkError_OutOfRange;
    GalvoParam &g = engineOf(cardNo)->lmcParam.galvoParam;
    g.galvoSize = galvoSize;
    g.bXYFlip = xyFlip != 0;
    g.bXInvert = xInvert != 0;
    g.bYInvert = yInvert != 0;
    g.calPar.lenXYFlip = xyFlip != 0 ? 1 : 0;
    g.calPar.lenXInvert = xInvert != 0 ? 1 : 0;
    g.calPar.lenYInvert = yInvert != 0 ? 1 : 0;
    g.rotateAngle = static_cast<float>(rotateAngle);
    g.offset = Point2dConcept<double>{offsetX, offsetY};
    return SdkError_Ok;
}

int clear_mark_count(int cardNo)
{
    const OpenCard c = openCardOf(cardNo);
    if (c.refused)
        return c.refused;
    std::lock_guard<std::recursive_timed_mutex> guard(c.engine->boardLock);
    c.board->setResetCount();
    return SdkError_Ok;
}

int get_mark_count(int cardNo)
{
    const OpenCard c = openCardOf(cardNo);
    if (c.refused)
        return c.refused;
    std::uint32_t count = 0;
    std::lock_guard<std::recursive_timed_mutex> guard(c.engine->boardLock);
    c.board->getMarkCount(true, count);
    return static_cast<int>(count);
}

int get_axis_status(int cardNo, int *bits, int *pos0, int *pos1)
{
    if (!assigned(cardNo))
        return SdkError_NotPrepared;
    const OpenCard c = openCardOf(cardNo);
    if (c.refused)
        return c.refused;
    if (!bits || !pos0 || !pos1)
        return SdkError_InvalidArgument;
    std::vector<AxisSetting> settings(2);
    settings[0].axisId = 0;
    settings[1].axisId = 1;
    std::vector<AxisState> states;
    CardMarker &e = *c.engine;
    {
        // As the state: a host never waits for the card. While a run is in hand or a wait holds
        // the card, the axes as last read (none read yet: no flag set, at 0). The window's wait
        // for a rotary turn waited here for the library's wait for the turn's list to end.
        std::unique_lock<std::recursive_timed_mutex> board(e.boardLock, std::defer_lock);
        if ((e.runInProgress() && !e.paused) || !board.try_lock()) {
            const CardMarker::AxisRead last = e.lastAxisRead();
            *bits = last.bits;
            *pos0 = last.position[0];
            *pos1 = last.position[1];
            return SdkError_Ok;
        }
        if (!c.board->getAxisStates(settings, states, true))
            return SdkError_Failed;
    }
    CardMarker::AxisRead read;
    for (std::size_t axis = 0; axis < 2 && axis < states.size(); ++axis) {
        for (int f = 0; f < 4; ++f)
            read.bits |= states[axis].flags[f] ? 1 << (f + 8 * static_cast<int>(axis)) : 0;
        read.position[axis] = states[axis].position;
    }
    e.noteAxisRead(read);
    *bits = read.bits;
    *pos0 = read.position[0];
    *pos1 = read.position[1];
    return SdkError_Ok;
}

} // namespace impl
} // namespace qrx

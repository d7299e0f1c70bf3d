/*
 * Runs mark lists on a worker thread and turns their items into board commands. executeList moves
 * a list's items out and hands them over with the Executor; run then passes them one by one to
 * executeItem, which sends commands, changes parameters or expands text and sub-lists in place.
 * Points stay in field units until devicePoint converts them, and lastPoint is where the next move
 * starts. runMutex is held for a whole run, boardLock for one item, tableLock around list changes.
 * A stop therefore raises its flags before it waits for a lock.
 */
#include "CardMarker.h"

#include "CalibFunc.h"
#include "Executor.h"
#include "FieldValue.h"
#include "QrxLog.h"

#include "algorithm/Geometry.h"
#include "pen/WobblePathProc.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace {

// Goes to lastError when a run's commands failed to reach the board or exeCurCmd returned false.
constexpr std::uint32_t kBoardRejected = 0x200001;

// The steps of a move of length d at speed (field units per second): its duration in µs, the
// nearest whole one (the one place a speed is rounded).
std::uint16_t stepsOf(double d, double speed)
{
    // A move of 30 units at 1000 units per second takes 30000 steps. A move of length 0 still gets
    // one step.
    const std::uint16_t steps = fieldValue<std::uint16_t>(d * 1000000.0 / speed);
    return steps == 0 ? 1 : steps;
}

// The most steps one move command holds.
constexpr double kMaxSteps = 65535.0;

double distanceOf(Point2dConcept<double> a, Point2dConcept<double> b)
{
    return utils::_impl::distance(b.x - a.x, b.y - a.y);
}

// A stop under way on an Executor (none: nothing) for the life of the scope.
class StopScope
{
public:
    // The flag is kept so that endStop gets the same value as beginStop.
    explicit StopScope(Executor *ex, bool resetFollows = false) : m_ex(ex), m_resetFollows(resetFollows)
    {
        if (m_ex)
            m_ex->beginStop(m_resetFollows);
    }
    ~StopScope()
    {
        if (m_ex)
            m_ex->endStop(m_resetFollows);
    }
    // A copy would end the same stop twice.
    StopScope(const StopScope &) = delete;
    StopScope &operator=(const StopScope &) = delete;

private:
    // Not owned: the Executor must outlive the scope.
    Executor *m_ex;
    bool m_resetFollows;
};

} // namespace

// A run's own items, with the expansion depth each came from.
struct CardMarker::RunState
{
    std::vector<ListItem> items;
    // Runs parallel to items: each change to one must be made to the other at the same place. A
    // list's own items have depth 0.
    std::vector<int> depth;
    std::uint32_t itemCost = 18;
};

CardMarker::CardMarker()
{
    penArray.resize(256);
    for (std::uint32_t n : {0u, 1u}) {
        ItemList &l = lists[n];
        // endOfList uses this number to find the other list of the pair.
        l.number = n;
    }
}

CardMarker::~CardMarker()
{
    shutdown();
}

void CardMarker::startWorker(const std::shared_ptr<CardMarker> &self)
{
    // Excludes a second start at the same time; a worker that exists already is left alone.
    std::lock_guard<std::mutex> guard(runMutex);
    if (worker)
        return;
    stopRequested = false;
    m_quit = false;
    // The captured pointer keeps the marker alive as long as the thread object exists, so the
    // destructor alone cannot end the worker: shutdown has to be called first.
    worker = std::make_shared<utils::ThreadMaker<void>>([self] { self->run(); });
    worker->start();
}

void CardMarker::shutdown()
{
    // The flags first: a run in progress holds runMutex until it sees them.
    m_quit = true;
    stopRequested = true;
    paused = false;
    // Taken out of the member, so a second call, such as the one from the destructor, finds no
    // thread and returns.
    std::shared_ptr<utils::ThreadMaker<void>> thread = std::move(worker);
    if (!thread)
        return;
    std::shared_ptr<Executor> running;
    {
        std::lock_guard<std::mutex> guard(m_executorLock);
        running = m_runningExecutor;
    }
    // A run waiting on a full board lets go at once.
    const StopScope stopping(running.get());
    if (running)
        running->holdWhilePaused(false);
    // runMutex is not held here, so the worker can miss this call; it then sees m_quit at its next
    // check, at most about 50 ms later.
    wakeUp.notify_all();
    thread->join();
    // The thread's body holds the marker: it goes with the thread object, outside the worker.
    thread.reset();
}

void CardMarker::stop(Executor &board)
{
    // A counter and not a flag, since stops may overlap. endOfRun waits until it is back at 0, so
    // its steps come after the stop marks.
    ++m_stopsSending;
    // The flags first: the worker takes no further item while the stop waits for the board.
    stopRequested = true;
    paused = false;
    std::shared_ptr<Executor> running;
    {
        // The lock covers the copy of the pointer only; the copy keeps the Executor alive while
        // the stop goes on without the lock.
        std::lock_guard<std::mutex> guard(m_executorLock);
        running = m_runningExecutor;
    }
    {
        // The worker's waits on the board give up, so it lets go of boardLock within an item,
        // and it sends nothing more to the board this stop resets.
        const StopScope onCard(&board, true);
        // The run may still use an earlier Executor when the card was reopened meanwhile. Both are
        // stopped then, but one board is not stopped twice.
        const StopScope onRun(running.get() == &board ? nullptr : running.get());
        // Taken after the scopes have begun, because the worker may hold boardLock while it waits
        // on the board. It is also released before the scopes end.
        std::lock_guard<std::recursive_timed_mutex> guard(boardLock);
        board.setStopMark();
        // The next run is not held by a restart this stop followed, nor by a pause it ended.
        board.holdSends(0);
        board.holdWhilePaused(false);
        if (running && running.get() != &board)
            running->holdWhilePaused(false);
        // Otherwise the end of a list would keep its change position and begin another pass.
        loopMode = false;
    }
    // Set before the run may end: the run this stop ends takes the wake-up with it.
    m_stopWake = true;
    --m_stopsSending;
    wakeUp.notify_all();
}

bool CardMarker::stopRunning()
{
    std::shared_ptr<Executor> running;
    {
        std::lock_guard<std::mutex> guard(m_executorLock);
        running = m_runningExecutor;
    }
    if (!running)
        return false;
    // The local reference keeps the Executor alive until the stop is done.
    stop(*running);
    return true;
}

bool CardMarker::runInProgress()
{
    std::lock_guard<std::mutex> guard(m_executorLock);
    // A pass without an Executor does not count as a run here.
    return m_runningExecutor != nullptr;
}

CardMarker::AxisRead CardMarker::lastAxisRead()
{
    std::lock_guard<std::mutex> guard(m_axisReadLock);
    return m_axisRead;
}

void CardMarker::noteAxisRead(const AxisRead &read)
{
    // This lock guards the stored reading alone, so readers need not wait for a run or for the
    // board.
    std::lock_guard<std::mutex> guard(m_axisReadLock);
    m_axisRead = read;
}

std::shared_ptr<Executor> CardMarker::executor()
{
    std::lock_guard<std::mutex> guard(m_executorLock);
    return m_executor;
}

void CardMarker::setExecutor(std::shared_ptr<Executor> executor)
{
    // Declared outside the locked block: if this is the last reference, the Executor is destroyed
    // after m_executorLock is free.
    std::shared_ptr<Executor> old;
    {
        std::lock_guard<std::mutex> guard(m_executorLock);
        old = std::move(m_executor);
        m_executor = std::move(executor);
    }
    // A run in progress keeps its own reference; the last one closes the board.
}

std::uint32_t CardMarker::itemCostOf(Executor *executor)
{
    // What one item or point adds to progress: 12 for protocol version 5, 18 for other versions
    // and without a board.
    return executor && executor->getProtVer() == 5 ? 12 : 18;
}

ItemList &CardMarker::list(std::uint32_t n)
{
    return lists[n];
}

ItemList &CardMarker::subList(std::uint32_t n)
{
    return subLists[n];
}

ItemList &CardMarker::charList(std::uint32_t c)
{
    return charLists[c];
}

void CardMarker::clearAutoChange()
{
    std::lock_guard<std::recursive_mutex> guard(tableLock);
    // A negative position means that no change to the other list is waiting.
    for (std::uint32_t n = 0; n < lists.size(); ++n)
        list(n).autoChangePos = -1;
}

PenParam &CardMarker::currentPen()
{
    // The index is not checked here; it must lie inside penArray, which starts with 256 pens.
    return penArray[currentPenIndex];
}

SdkError CardMarker::executeList(ItemList &l, std::uint32_t pos)
{
    qrxlog::debug() << "executeList pos=" << pos;
    // The worker gives this mutex up only while it waits for work, so a call made during a run
    // blocks until that run has ended.
    std::lock_guard<std::mutex> guard(runMutex);
    // Clears a stop left from an earlier run, which would end the new one before its first item.
    stopRequested = false;
    const std::shared_ptr<Executor> ex = executor();
    if (!ex)
        return SdkError_NotPrepared;
    DevBaseState state;
    {
        std::lock_guard<std::recursive_timed_mutex> board(boardLock);
        ex->getDevState(state, true);
    }
    // The checks come before the list is touched, so a refused start leaves its items in place.
    if (!state.stateValid)
        return static_cast<SdkError>(0x300002);
    if (!state.ready)
        return SdkError_ServiceRunning;
    {
        std::lock_guard<std::recursive_mutex> tables(tableLock);
        // The worker keeps this pointer through the run, so the list object must stay where it is.
        // Its items are moved out, which leaves the list free to be filled again meanwhile.
        currentList = &l;
        l.executing = true;
        m_runItems = std::move(l.items);
        l.items.clear();
    }
    startPos = pos;
    // The run keeps this Executor even when the card is closed before the worker wakes.
    m_runExecutor = ex;
    // Set last and under runMutex, so the worker finds the items, the start position and the
    // Executor complete.
    m_handedOver = true;
    wakeUp.notify_one();
    return SdkError_Ok;
}

void CardMarker::run()
{
    std::unique_lock<std::mutex> lock(runMutex);
    for (;;) {
        // A list handed over before the first wait is not missed: the flag is checked under the lock.
        // A wake-up that falls between the check and the wait is caught by the next check.
        if (!wakeUp.wait_for(lock, std::chrono::milliseconds(50),
                             [this] { return m_handedOver || m_stopWake || m_quit; }))
            continue;
        if (m_quit)
            return;
        m_handedOver = false;
        m_stopWake = false;
        // A stop may wake the worker before any list was handed over.
        if (!currentList)
            continue;
        // A stop's wake-up runs with the card's present Executor.
        const std::shared_ptr<Executor> ex = m_runExecutor ? std::move(m_runExecutor) : executor();
        m_runExecutor.reset();
        {
            std::lock_guard<std::mutex> guard(m_executorLock);
            // Published so that stop and shutdown can reach the board this run uses, even after
            // setExecutor has put another in place.
            m_runningExecutor = ex;
        }
        RunState run;
        run.itemCost = itemCostOf(ex.get());
        if (ex) {
            std::lock_guard<std::recursive_timed_mutex> board(boardLock);
            ex->setStartMark();
        }
        // After a wake-up by a stop alone there are no items: the loop is skipped and only the
        // end-of-run steps follow.
        run.items = std::move(m_runItems);
        m_runItems.clear();
        run.depth.assign(run.items.size(), 0);
        progress = 0;
        listPos = startPos;
        bool lost = false;
        // The size is read anew each time, because an expansion or a change of list alters the
        // items during the loop.
        while (listPos < run.items.size()) {
            if (stopRequested || m_quit) {
                run.items.clear();
                clearAutoChange();
                break;
            }
            if (paused) {
                // Neither boardLock nor tableLock is held during this sleep, so a stop gets
                // through while the run is paused.
                utils::Thread::sleep(20);
                continue;
            }
            {
                std::lock_guard<std::recursive_mutex> tables(tableLock);
                currentList->executing = true;
            }
            // The result may be the same position, when an item was replaced by its expansion, or
            // an earlier one, for a repeat or a jump.
            listPos = executeItem(run, ex.get());
            if (ex && ex->sendFailed()) {
                lost = true;
                break;
            }
        }
        if (ex && !lost) {
            endOfRun(ex.get());
            // Its flush may give up on the board as well.
            lost = ex->sendFailed();
        }
        // lost is set only with an Executor present, so the dereference holds.
        if (lost)
            abandonRun(run, *ex);
        {
            std::lock_guard<std::mutex> guard(m_executorLock);
            m_runningExecutor.reset();
        }
        {
            std::lock_guard<std::recursive_mutex> tables(tableLock);
            currentList->executing = false;
        }
        // A stop that came during the run has ended it; it does not start another pass.
        m_stopWake = false;
        // The Executor goes here when the card was closed during the run.
    }
}

void CardMarker::endOfRun(Executor *ex)
{
    // The end-of-run steps follow a stop's mark; on a stopped board they wait for nothing.
    while (m_stopsSending > 0)
        utils::Thread::sleep(1);
    std::lock_guard<std::recursive_timed_mutex> board(boardLock);
    // Begun only for a stopped run; otherwise the scope holds null and does nothing.
    const StopScope stopped(stopRequested || m_quit ? ex : nullptr);
    if (!loopMode && homeAtEnd) {
        // A run marked as stopped gets a new start mark before the home jump is sent.
        if (ex->isStopRun())
            ex->setStartMark();
        jumpTo(ex, homePosition);
        ex->sendDelayTime(1);
    }
    ex->exeCurCmd(true);
}

void CardMarker::abandonRun(RunState &run, Executor &ex)
{
    qrxlog::Line(LogLevel_Error) << "CardMarker run ended at item " << listPos
                                 << ": the board did not take its commands";
    // Looping and pending list changes are dropped along with the items, so nothing of this run
    // carries over into the next.
    lastError = kBoardRejected;
    run.items.clear();
    clearAutoChange();
    loopMode = false;
    // What the board holds of the run would mark it with a gap: the board stops.
    std::lock_guard<std::recursive_timed_mutex> board(boardLock);
    ex.setStopMark();
}

// Carries out one item and returns the position of the next one to run. boardLock is held for the
// whole item, so a stop waiting for it gets its turn between items. Items that only change pen or
// field parameters add nothing to progress.
std::uint32_t CardMarker::executeItem(RunState &run, Executor *ex)
{
    const std::uint32_t pos = listPos;
    const std::uint32_t next = pos + 1;
    ListItem &item = run.items[pos];
    const std::int32_t cost = static_cast<std::int32_t>(run.itemCost);
    std::lock_guard<std::recursive_timed_mutex> board(boardLock);
    if (!ex) {
        // No board: only the flow items mean anything.
        if (item.type != ItemListJumpAbs && item.type != ItemListJumpRel && item.type != ItemRepeat &&
            item.type != ItemUntil && item.type != ItemTextRel && item.type != ItemTextAbs &&
            item.type != ItemSubCall)
            return next;
    }
    // A reference into penArray: what an item changes here stays in the pen after the run.
    PenParam &pen = currentPen();
    switch (item.type) {
    case ItemDelay:
        ex->sendDelayTime(static_cast<std::uint32_t>(item.delay));
        progress += cost;
        return next;
    case ItemQSwitchDelay:
        pen.openBehind = item.delay;
        ex->sendLightOnDelay(pen);
        progress += cost;
        return next;
    case ItemTextRel:
    case ItemTextAbs:
    case ItemSubCall: {
        // expand erases this item from run.items, so it works from a copy, and the reference item
        // must not be used afterwards.
        const ListItem copy = item;
        expand(run, copy);
        progress += cost;
        // Stays at this position, where the first expanded item now stands, or the following item
        // when the expansion was empty.
        return pos;
    }
    case ItemPolyline:
        if (pen.wobble.bEnable) {
            WobblePathProc wobble;
            wobble.setWobblePar(pen.wobble);
            std::vector<Point2dConcept<double>> path;
            wobble.doWobble(item.points, path);
            markPolyline(ex, std::move(path), cost);
        } else {
            // The points are copied and not moved, since a repeat may run this item again.
            markPolyline(ex, item.points, cost);
        }
        return next;
    case ItemLaserOnDwell:
        laserOnFor(ex, static_cast<std::uint32_t>(item.delay));
        progress += cost;
        return next;
    case ItemMarkCountInc:
        ex->sendCountOnce();
        progress += cost;
        return next;
    case ItemPower:
        setPower(ex, item.power);
        progress += cost;
        return next;
    case ItemFirstPulseKiller:
        setFirstPulseKiller(item.firstPulseKiller);
        // The values are stored for every laser type but sent for these two only.
        if (lmcParam.laserParam.laserType == QRX_YAG || lmcParam.laserParam.laserType == QRX_UV)
            ex->sendPreionFPS(lmcParam.laserParam);
        progress += cost;
        return next;
    case ItemStandby:
        setStandby(ex, item.frequency, static_cast<std::uint32_t>(item.pulseLength));
        progress += cost;
        return next;
    case ItemPulses:
        // The list holds the pulse length in nanoseconds.
        setLaserPulses(ex, item.frequency, double(static_cast<std::uint32_t>(item.pulseLength)) / 1000.0,
                       item.mopaPulse);
        progress += cost;
        return next;
    case ItemLaserEnable:
        ex->sendMOSignal(true, 5000);
        progress += cost;
        return next;
    case ItemLaserDisable:
        ex->sendMOSignal(false, 100);
        progress += cost;
        return next;
    case ItemWriteIo:
        ex->sendOutPortStateAll(item.ioMask, item.ioValue);
        progress += cost;
        return next;
    case ItemWriteDa:
        // Other indexes send nothing but still count towards progress.
        if (item.daIndex == 1)
            ex->sendDASignal(static_cast<std::uint16_t>(item.daValue), false, false);
        else if (item.daIndex == 2)
            ex->sendDA2Signal(static_cast<std::uint16_t>(item.daValue), false, false);
        progress += cost;
        return next;
    case ItemOffset:
        lmcParam.galvoParam.offset = Point2dConcept<double>{item.x, item.y};
        return next;
    case ItemAngle:
        lmcParam.galvoParam.rotateAngle = static_cast<float>(item.angle);
        return next;
    case ItemUseCorFile:
        lmcParam.galvoParam.bUseCorFile = item.useCorFile != 0;
        return next;
    case ItemWobble:
        pen.wobble = item.wobble;
        return next;
    case ItemMarkSpeed:
        pen.runSpeed = static_cast<float>(item.speed);
        // A red-light list moves at the red-light speed only: the speed it sets is that one.
        if (markCtrlData.bRedLightMark)
            lmcParam.redParam.speed = pen.runSpeed;
        return next;
    case ItemJumpSpeed:
        pen.jumpSpeed = static_cast<float>(item.speed);
        if (markCtrlData.bRedLightMark)
            lmcParam.redParam.speed = pen.jumpSpeed;
        return next;
    case ItemLaserDelays:
        pen.openDelay = item.laserOnDelay;
        pen.shutDelay = item.laserOffDelay;
        ex->sendLightOnDelay(pen);
        progress += cost;
        return next;
    case ItemScannerDelays:
        pen.endDelay = item.endDelay;
        pen.cornerDelay = item.cornerDelay;
        return next;
    case ItemDelayMode:
        pen.bChangeCornerDelay = item.cornerDelayOn;
        pen.jumpMinDelay = item.jumpMinDelay;
        pen.jumpMaxDelay = item.jumpMaxDelay;
        pen.jumpMaxDist = static_cast<float>(item.jumpMaxDist);
        return next;
    case ItemAxisMove:
        ex->sendMovePulse(static_cast<AxisID>(item.axisIndex), item.axisToZero, item.axisZeroFlag != 0,
                          fieldValue<std::uint32_t>(item.axisDistance, false), item.axisReverse != 0,
                          static_cast<float>(item.axisSpeed2), static_cast<float>(item.axisSpeed1), item.axisAccel);
        progress += cost;
        return next;
    case ItemEndOfList: {
        // Stays at the following item unless endOfList sets another position.
        std::uint32_t after = next;
        endOfList(run, ex, after);
        return after;
    }
    case ItemListJumpAbs:
        // The run goes on after the target: target 4 leads to item 5, and -1 wraps to item 0.
        // Positions count the run's items as they are now, expanded ones included.
        return static_cast<std::uint32_t>(item.listTarget) + 1u;
    case ItemListJumpRel:
        // Unsigned wrap-around makes backward jumps work: from position 10, target -3 leads to 8
        // and target 0 to 11. A position past the end finishes the loop in run.
        return pos + static_cast<std::uint32_t>(item.listTarget) + 1u;
    case ItemRepeat:
        // There is one mark only; a later repeat item replaces it.
        m_repeatMark = pos;
        return next;
    case ItemUntil: {
        // The count is that of extra passes: with 2, this item jumps back at 2 and at 1 and goes
        // on at 0, so the block runs three times.
        const std::int32_t m = item.repeatCount;
        // A negative count repeats until a stop, without running past the integer range.
        if (m != INT32_MIN)
            item.repeatCount = m - 1;
        if (m != 0)
            return static_cast<std::uint32_t>(m_repeatMark + 1);
        return next;
    }
    default:
        return next;
    }
}

// Replaces the text or sub-list item at listPos by the items it stands for, each one level deeper
// than the item itself.
void CardMarker::expand(RunState &run, const ListItem &item)
{
    const std::uint32_t pos = listPos;
    const int depth = run.depth[pos] + 1;
    std::vector<ListItem> buffer;
    // Ends sub-lists that call themselves: the item is then removed with nothing in its place, and
    // the run goes on.
    if (depth > kMaxExpansionDepth) {
        qrxlog::Line(LogLevel_Warning) << "CardMarker expansion deeper than " << kMaxExpansionDepth
                                       << " levels stopped at item type " << item.type;
    } else {
        std::lock_guard<std::recursive_mutex> tables(tableLock);
        if (item.type == ItemSubCall) {
            // Copied under the lock, so the stored sub-list can be used again and may change
            // during the run.
            buffer = subList(static_cast<std::uint32_t>(item.subIndex)).items;
        } else {
            Point2dConcept<double> offset = lastPoint;
            for (char c : item.text) {
                // The character is sign-extended: 'A' gives 65, while byte 0xE9 gives 0xFFFFFFE9.
                // charList must be filled under the same keys.
                const auto key = static_cast<std::uint32_t>(static_cast<std::int32_t>(static_cast<std::int8_t>(c)));
                std::vector<ListItem> copy = charList(key).items;
                // Shifts all polylines of a character by one offset, then moves the offset to the
                // last shifted point. From (10, 0), a character ending at (3, 0) ends at (13, 0),
                // where the next one begins. ItemTextRel items keep their points.
                if (item.type == ItemTextAbs) {
                    const ListItem *lastPolyline = nullptr;
                    for (ListItem &each : copy) {
                        if (each.type != ItemPolyline)
                            continue;
                        for (auto &p : each.points) {
                            p.x += offset.x;
                            p.y += offset.y;
                        }
                        if (!each.points.empty())
                            lastPolyline = &each;
                    }
                    if (lastPolyline)
                        offset = lastPolyline->points.back();
                }
                buffer.insert(buffer.end(), std::make_move_iterator(copy.begin()), std::make_move_iterator(copy.end()));
            }
        }
    }
    run.items.erase(run.items.begin() + pos);
    run.depth.erase(run.depth.begin() + pos);
    // The same range is replaced in both vectors, so each item keeps its depth beside it.
    run.depth.insert(run.depth.begin() + pos, buffer.size(), depth);
    run.items.insert(run.items.begin() + pos, std::make_move_iterator(buffer.begin()),
                     std::make_move_iterator(buffer.end()));
}

void CardMarker::endOfList(RunState &run, Executor *ex, std::uint32_t &next)
{
    std::int32_t pos;
    {
        std::lock_guard<std::recursive_mutex> tables(tableLock);
        pos = currentList->autoChangePos;
    }
    // No list change is waiting: the commands are flushed and the run goes on with the following
    // item.
    if (pos < 0) {
        if (!ex->exeCurCmd(true))
            lastError = kBoardRejected;
        return;
    }
    if (!ex->exeCurCmd(false)) {
        lastError = kBoardRejected;
        return;
    }
    std::unique_lock<std::recursive_mutex> tables(tableLock);
    // Outside loop mode a change position serves once, so the next end of list takes the branch
    // above.
    if (!loopMode)
        currentList->autoChangePos = -1;
    ItemList &other = list(currentList->number == 0 ? 1 : 0);
    // The host is still loading it: wait, unless the run is being stopped.
    while (other.loading && !stopRequested) {
        // Released so that the loading can finish. The worker has locked it only once here, so one
        // unlock frees the recursive mutex. boardLock stays held, but a stop raises stopRequested
        // before asking for it, which ends this wait.
        tables.unlock();
        utils::Thread::sleep(20);
        tables.lock();
    }
    next = static_cast<std::uint32_t>(pos);
    // With nothing in the other list, the present items go on from pos; in loop mode with pos 0
    // the same list starts over.
    if (stopRequested || other.items.empty())
        return;
    other.executing = true;
    currentList->executing = false;
    currentList = &other;
    run.items = std::move(other.items);
    other.items.clear();
    // The new items come straight from a list, so expansion depth starts again at 0.
    run.depth.assign(run.items.size(), 0);
}

double CardMarker::markSpeed()
{
    const double s = markCtrlData.bRedLightMark ? lmcParam.redParam.speed : currentPen().runSpeed;
    // stepsOf divides by this value, so zero, negative and NaN speeds become 0.1.
    return s > 0 ? s : 0.1;
}

double CardMarker::jumpSpeed()
{
    const double s = markCtrlData.bRedLightMark ? lmcParam.redParam.speed : currentPen().jumpSpeed;
    return s > 0 ? s : 0.1;
}

// Reads the field parameters at each call, so a new offset or angle applies from the next point
// on, while lastPoint stays in unconverted field units.
Point2dConcept<int> CardMarker::devicePoint(Point2dConcept<double> p)
{
    Point2dConcept<int> device{0, 0};
    // Nothing in this library fills the pen extension, so no MRPara reaches the conversion.
    CalibFunc::LP2DPEX(markCtrlData.markType, p, device, lmcParam.galvoParam, lmcParam.redParam,
                       markCtrlData.bRedLightMark, nullptr);
    return device;
}

SdkError CardMarker::jumpTo(Executor *ex, Point2dConcept<double> p)
{
    if (!ex)
        return SdkError_NotPrepared;
    const PenParam &pen = currentPen();
    const double d = distanceOf(lastPoint, p);
    const double speed = jumpSpeed();
    // A jump longer than one command's steps goes in equal parts, each at the jump speed.
    const double parts = std::ceil(d * 1000000.0 / speed / kMaxSteps);
    // A jump of 100 units at 1000 units per second needs 100000 steps and goes in two parts of
    // 50000. The upper bound also keeps an infinite count out of the loop.
    if (parts > 1 && parts < 1e7) {
        const Point2dConcept<double> from = lastPoint;
        for (double k = 1; k < parts; ++k) {
            // Each point is computed from the fixed start, so rounding does not add up along the
            // way.
            const Point2dConcept<double> q{from.x + k * (p.x - from.x) / parts, from.y + k * (p.y - from.y) / parts};
            // Parts on the way carry no delay; only the final command waits for the mirrors to
            // settle.
            ex->sendMoveToAbs(devicePoint(q), stepsOf(distanceOf(lastPoint, q), speed), 0);
            lastPoint = q;
        }
    }
    // Measured from lastPoint, which the loop may have moved, so this covers only the remaining
    // part.
    const std::uint16_t steps = stepsOf(distanceOf(lastPoint, p), speed);
    double delay;
    if (d <= pen.jumpMaxDist) {
        // Grows linearly with the length: with delays of 100 to 500 and a jump distance of 10, a
        // jump of 5 waits 300.
        delay = static_cast<double>(pen.jumpMaxDelay - pen.jumpMinDelay) * d / pen.jumpMaxDist + pen.jumpMinDelay;
        // 0 / 0 for a jump of length 0 with no jump distance.
        if (!std::isfinite(delay))
            delay = 0;
    } else {
        delay = pen.jumpMaxDelay;
    }
    // A delay longer than the command holds waits out the rest after it.
    const std::uint32_t wait = fieldValue<std::uint32_t>(delay, false);
    // A wait of 70000 puts 65535 into the move and 4465 into the delay command.
    ex->sendMoveToAbs(devicePoint(p), steps, static_cast<std::uint16_t>(std::min<std::uint32_t>(wait, 0xFFFF)));
    if (wait > 0xFFFF)
        ex->sendDelayTime(wait - 0xFFFF);
    lastPoint = p;
    return SdkError_Ok;
}

SdkError CardMarker::markTo(Executor *ex, Point2dConcept<double> p, std::uint16_t endDelay)
{
    if (!ex)
        return SdkError_NotPrepared;
    const double d = distanceOf(lastPoint, p);
    // The line is not split here, unlike a jump; markPolyline cuts its segments to length
    // beforehand.
    ex->sendLineToAbs(devicePoint(p), stepsOf(d, markSpeed()), endDelay);
    lastPoint = p;
    return SdkError_Ok;
}

SdkError CardMarker::markPolyline(Executor *ex, std::vector<Point2dConcept<double>> points, std::int32_t cost)
{
    if (points.empty())
        return SdkError_Ok;
    const PenParam &pen = currentPen();
    float s = currentPen().runSpeed;
    if (markCtrlData.bRedLightMark)
        s = lmcParam.redParam.speed;
    // Written as a negation so that a NaN speed is replaced as well.
    if (!(s > 0.0f))
        s = 0.1f;
    // The distance covered in 65535 µs, the longest one command can last: 65.535 units at speed
    // 1000.
    float stepLimit = s * 0.065535f;
    if (pen.stepMark.bEnable)
        stepLimit = std::min(stepLimit, pen.stepMark.stepLen);
    // A limit of 0 or less turns the cutting off below.
    stepLimit = std::min(stepLimit, lmcParam.markParam.markLineMaxLen);

    std::vector<Point2dConcept<double>> path;
    path.reserve(points.size());
    path.push_back(points.front());
    for (std::size_t i = 1; i < points.size(); ++i) {
        const Point2dConcept<double> r = path.back();
        const Point2dConcept<double> q = points[i];
        const double d = distanceOf(r, q);
        // Compared with the last point kept, so a run of tiny steps adds a point once it has moved
        // far enough.
        if (d < 0.0001)
            continue;
        if (stepLimit > 0) {
            // A segment of 100 units with a limit of 65.535 gives two pieces of 50. The loop adds
            // the points between; the end point is added unchanged after it.
            const double n = std::ceil(d / stepLimit);
            // A segment cut into more pieces than memory holds is a field error; it is marked whole.
            if (n > 1 && n < 1e7) {
                for (double k = 1; k < n; ++k)
                    path.push_back(Point2dConcept<double>{r.x + k * (q.x - r.x) / n, r.y + k * (q.y - r.y) / n});
            }
        }
        path.push_back(q);
    }
    points.clear();

    // The path holds at least the first point, so this is valid; a single point gives a jump and
    // no mark.
    jumpTo(ex, path[0]);
    progress += cost;
    const std::size_t m = path.size();
    for (std::size_t i = 1; i < m; ++i) {
        // A stop takes no further point, as it takes no further item: a long polyline would keep
        // the board from it.
        if (stopRequested || m_quit)
            break;
        double endDelay;
        // The last point takes the laser-off delay in place of a corner delay.
        if (i == m - 1) {
            endDelay = pen.shutDelay;
        } else if (pen.bChangeCornerDelay) {
            // lastPoint is the path's previous point here, as the jump and each markTo update it.
            const double theta = utils::_impl::radianOf3Point(lastPoint.x, lastPoint.y, path[i].x, path[i].y,
                                                              path[i + 1].x, path[i + 1].y);
            // The factor depends on theta: 0 at pi, 1 at pi / 2 and 2 at 0. With a corner delay of
            // 100 this gives 0, 100 and 200, rounded to the nearest whole value.
            endDelay = std::floor((1 - std::cos(M_PI - theta)) * pen.cornerDelay + 0.5);
        } else {
            endDelay = pen.cornerDelay;
        }
        markTo(ex, path[i], fieldValue<std::uint16_t>(endDelay, false));
        progress += cost;
    }
    return SdkError_Ok;
}

SdkError CardMarker::laserOnFor(Executor *ex, std::uint32_t time)
{
    if (!ex)
        return SdkError_NotPrepared;
    std::uint32_t rest = time;
    // Split to fit the 16-bit field: 120000 gives two commands of 50000 and one of 20000. Exactly
    // 50000 goes out as a single command, and 0 sends nothing.
    if (time > 50000) {
        for (std::uint32_t i = 0; i < time / 50000; ++i)
            ex->sendLineToRel(Point2dConcept<int>{0, 0}, 0, 50000);
        rest = time % 50000;
    }
    if (rest != 0)
        ex->sendLineToRel(Point2dConcept<int>{0, 0}, 0, static_cast<std::uint16_t>(rest));
    return SdkError_Ok;
}

SdkError CardMarker::setPower(Executor *ex, std::uint8_t uPower)
{
    PenParam &pen = currentPen();
    qrxlog::debug() << "setPower uPower=" << static_cast<unsigned>(uPower) << " laserFreq=" << pen.laserFreq;
    // Stored in the pen even without a board, because setLaserPulses sends the power again with a
    // new frequency on protocol version 5.
    pen.laserPower = uPower;
    if (ex)
        ex->sendFiberPower(static_cast<LaserType>(lmcParam.laserParam.laserType), pen.laserFreq, pen.pulseWidth,
                           static_cast<std::uint16_t>(pen.laserPower), 20);
    return SdkError_Ok;
}

SdkError CardMarker::setStandby(Executor *ex, double frequency, std::uint32_t pulseLength)
{
    LaserParam &laser = lmcParam.laserParam;
    // Stored for every laser type, but sent only for a CO2 laser and protocol versions 5 and 7,
    // each with its own command.
    laser.co2Par.preionPw = static_cast<std::int32_t>(pulseLength);
    laser.co2Par.preionFreq = static_cast<float>(frequency);
    if (laser.laserType != QRX_CO2 || !ex)
        return SdkError_Ok;
    if (ex->getProtVer() == 5)
        ex->sendCO2PreionFPS(laser, currentPen().laserFreq);
    else if (ex->getProtVer() == 7)
        ex->sendPreionFPS(laser);
    return SdkError_Ok;
}

SdkError CardMarker::setLaserPulses(Executor *ex, double frequency, double pulseUs, std::uint16_t mopaPulse)
{
    PenParam &pen = currentPen();
    const LaserParam &laser = lmcParam.laserParam;
    // The pen is updated before the board is checked, so a later setPower uses the new frequency
    // and pulse width.
    pen.laserFreq = static_cast<float>(frequency);
    pen.pulseWidth = static_cast<float>(pulseUs);
    if (!ex)
        return SdkError_Ok;
    const auto type = static_cast<LaserType>(laser.laserType);
    if (laser.laserType == QRX_MOPA)
        ex->sendMOPALaser(QRX_MOPA, mopaPulse);
    if (ex->getProtVer() == 5) {
        ex->sendFiberPower(type, frequency, pulseUs, static_cast<std::uint16_t>(pen.laserPower), 20);
    } else if (ex->getProtVer() == 7) {
        // On protocol version 7 fiber and MOPA lasers get the frequency alone, without pulseUs;
        // the other types get both as a PWM signal.
        if (laser.laserType == QRX_FIBER || laser.laserType == QRX_MOPA)
            ex->sendPRRSignal(type, static_cast<float>(frequency), 1.0);
        else
            ex->sendPWMSignal(laser, frequency, pulseUs, false, false);
    }
    return SdkError_Ok;
}

void CardMarker::setFirstPulseKiller(std::int32_t length)
{
    LaserParam &laser = lmcParam.laserParam;
    // Sets the YAG and the UV parameters alike, whichever laser is in use; executeItem decides
    // whether they are sent.
    laser.yagPar.fpsEnable = true;
    laser.yagPar.fpsTime = length;
    laser.uvPar.fpsEnable = true;
    laser.uvPar.fpsTime = length;
}

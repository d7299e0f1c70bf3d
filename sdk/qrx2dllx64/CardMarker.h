#pragma once

#include "ListItem.h"

#include "card/LmcParam.h"
#include "debug/SdkError.h"
#include "marking/MarkCtrlData.h"
#include "pen/PenArray.h"
#include "shape/Point2dConcept.h"
#include "thread/Thread.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

class Executor;

// The list engine of one card: its marking parameters, its two main lists with the sub-list and
// character tables, and a worker thread that runs a handed-over list item by item as Executor
// commands. The card's Executor is shared: a run keeps the one it started with until it ends,
// so closing the card never pulls it from under the worker.
class CardMarker
{
public:
    // Sub-lists and characters nested deeper than this are not expanded (a list calling itself).
    static constexpr int kMaxExpansionDepth = 16;

    CardMarker();
    virtual ~CardMarker();
    CardMarker(const CardMarker &) = delete;
    CardMarker &operator=(const CardMarker &) = delete;

    // Starts the worker, which holds `self` until shutdown.
    void startWorker(const std::shared_ptr<CardMarker> &self);
    // Ends a run in progress, wakes the worker and joins it; the worker then lets go of the marker.
    void shutdown();

    SdkError executeList(ItemList &list, std::uint32_t pos);
    // Stops the board and the run in progress, and wakes the worker: it takes no further item (nor
    // point of a polyline), queues and sends nothing more before the reset, its waits on the board
    // give up so that the stop mark goes out under boardLock at once, and the end-of-run steps
    // that follow give up on a board without room as well.
    void stop(Executor &board);
    // Stops the run in progress on the Executor it runs with: a card let go during a run (lost)
    // has none of its own. False when no run is in progress.
    bool stopRunning();
    // A run is in hand: the worker owns the card from its start mark to its last flush.
    bool runInProgress();
    void run();

    // Table lookups that create missing entries; callers hold tableLock.
    ItemList &list(std::uint32_t n);
    ItemList &subList(std::uint32_t n);
    ItemList &charList(std::uint32_t c);
    void clearAutoChange();
    PenParam &currentPen();

    // The card's Executor (shared with a run in progress), or none while the card is closed.
    std::shared_ptr<Executor> executor();
    void setExecutor(std::shared_ptr<Executor> executor);
    // 12 for a protocol version 5 board, else 18.
    static std::uint32_t itemCostOf(Executor *executor);

    // Vector and timing conversion; each sends to the given Executor.
    SdkError jumpTo(Executor *ex, Point2dConcept<double> p);
    SdkError markTo(Executor *ex, Point2dConcept<double> p, std::uint16_t endDelay);
    SdkError markPolyline(Executor *ex, std::vector<Point2dConcept<double>> points, std::int32_t cost);
    SdkError laserOnFor(Executor *ex, std::uint32_t time);
    SdkError setPower(Executor *ex, std::uint8_t uPower);
    SdkError setStandby(Executor *ex, double frequency, std::uint32_t pulseLength);
    // frequency in kHz, pulse length in µs.
    SdkError setLaserPulses(Executor *ex, double frequency, double pulseUs, std::uint16_t mopaPulse);
    void setFirstPulseKiller(std::int32_t length);

    LmcParam lmcParam;
    MarkCtrlData markCtrlData;
    std::atomic<std::uint32_t> lastError{0};
    PenArray penArray{32};
    std::uint8_t currentPenIndex = 0;
    Point2dConcept<double> lastPoint{0.0, 0.0};
    std::map<std::uint32_t, ItemList> lists;
    std::map<std::uint32_t, ItemList> subLists;
    std::map<std::uint32_t, ItemList> charLists;
    bool loadingList = false;
    std::int32_t loadListNo = -1;
    bool loadingSub = false;
    std::uint32_t loadSubNo = 0;
    bool loadingChar = false;
    std::uint32_t loadCharNo = 0;
    std::atomic<bool> loopMode{false};
    std::atomic<bool> paused{false};
    std::atomic<bool> stopRequested{true};
    std::atomic<bool> homeAtEnd{false};
    Point2dConcept<double> homePosition{0.0, 0.0};
    std::shared_ptr<utils::ThreadMaker<void>> worker;
    ItemList *currentList = nullptr;
    std::uint32_t startPos = 0;
    std::uint32_t listPos = 0;
    std::atomic<std::int32_t> progress{0};
    std::condition_variable wakeUp;
    std::mutex runMutex;
    // The list tables and the loading state, shared by the loaders and the worker.
    std::recursive_mutex tableLock;
    // Calls into the Executor from host threads and from the worker, one at a time; taken
    // before tableLock where both are held.
    std::recursive_timed_mutex boardLock;
    // The inputs of the last state a host's read got (0xFFFF: none yet), its answer while the
    // card is held before the board was ever read.
    std::atomic<int> lastInputs{0xFFFF};
    // The axis status of the last host's read that reached the board, the answer while the card
    // is held (bits: four flags an axis, axis 0 in the low byte).
    struct AxisRead
    {
        int bits = 0;
        int position[2] = {0, 0};
    };
    AxisRead lastAxisRead();
    void noteAxisRead(const AxisRead &read);

private:
    struct RunState;
    // One item of a run; the position to go on with.
    std::uint32_t executeItem(RunState &run, Executor *ex);
    // Replaces the item at listPos by the expansion of a text or a sub-list call.
    void expand(RunState &run, const ListItem &item);
    void endOfList(RunState &run, Executor *ex, std::uint32_t &next);
    // The home jump and the last flush of a run.
    void endOfRun(Executor *ex);
    // Ends a run whose commands the board did not take: it sets the last error and stops the
    // board, and nothing further of the run is sent.
    void abandonRun(RunState &run, Executor &ex);
    double markSpeed();
    double jumpSpeed();
    Point2dConcept<int> devicePoint(Point2dConcept<double> p);

    // Guards the pointer only; taken last, under any other lock.
    std::mutex m_executorLock;
    std::shared_ptr<Executor> m_executor;
    // Handed over with the list, under runMutex.
    std::shared_ptr<Executor> m_runExecutor;
    // The list's items as they were when it was started: a list reopened for loading at once
    // after the start loses none of them, and none of the next load runs with them.
    std::vector<ListItem> m_runItems;
    std::atomic<bool> m_quit{false};
    std::atomic<bool> m_handedOver{false};
    std::atomic<bool> m_stopWake{false};
    // Stops that have not yet sent their stop mark: a stopped run's end-of-run steps follow it.
    std::atomic<int> m_stopsSending{0};
    // The Executor of the run in progress, for a stop or shutdown to end its waits; under
    // m_executorLock.
    std::shared_ptr<Executor> m_runningExecutor;
    std::int64_t m_repeatMark = -1;
    std::mutex m_axisReadLock;
    AxisRead m_axisRead; // under m_axisReadLock
};

#include "Protocol_MvkFiber_Thread.h"

#include "Protocol_MvkFiber.h"
#include "ProtocolMsgCallback.h"

#include <algorithm>

Protocol_MvkFiber_Thread::Protocol_MvkFiber_Thread(Protocol_MvkFiber *owner) : protocol(owner) {}

void Protocol_MvkFiber_Thread::requestStart(int bytes)
{
    listLength = bytes;
    jobFailed = false;
    startWithdrawn = false;
    {
        std::lock_guard<std::mutex> lock(timerMutex);
        stopTimer.invalidate();
    }
    startRequest = true;
}

qint64 Protocol_MvkFiber_Thread::elapsedMs() const
{
    std::lock_guard<std::mutex> lock(timerMutex);
    return jobTimer.isValid() ? jobTimer.elapsed() : 0;
}

float Protocol_MvkFiber_Thread::rawProgress(int length, int baseline, int boardState, int executed)
{
    if (length <= 0)
        return 0.0f;
    // The bytes still waiting on the board: the free cache at the start less the free cache now.
    const qint64 buffered = qint64(baseline) - qint64((unsigned(boardState) >> 24) & 0xFF) * 4096;
    const qint64 done = executed >= buffered ? executed - buffered : 0;
    return float(double(quint32(done)) / double(quint32(length)));
}

bool Protocol_MvkFiber_Thread::cancelPending()
{
    {
        std::lock_guard<std::mutex> lock(startMutex);
        if (state != Idle || !startRequest)
            return false;
        startRequest = false;
        std::lock_guard<std::mutex> timerLock(timerMutex);
        jobTimer.start();
    }
    finishJob();
    return true;
}

void Protocol_MvkFiber_Thread::noteStop()
{
    std::lock_guard<std::mutex> lock(timerMutex);
    if (!stopTimer.isValid())
        stopTimer.start();
}

void Protocol_MvkFiber_Thread::run()
{
    while (!stopRequest) {
        const int s = state;
        if (s == Running) {
            pollJob();
        } else if (s == Ended) {
            startRequest = false;
            progress = -1.0f;
            state = Idle;
        } else if (startRequest && !protocol->redLightWorkPending()) {
            // Not before the red light's stop has ended, which switches the laser control off.
            // A board without room (or still busy) is waited for here, where Stop can withdraw
            // the start, not inside the library, which would hold the lock the window needs. A
            // board with some room drains to the library's margin by itself.
            const Protocol_MvkFiber::Room room = protocol->boardRoom(1);
            if (room == Protocol_MvkFiber::Room::CardLost) {
                std::lock_guard<std::mutex> lock(startMutex);
                if (startRequest && state == Idle) {
                    jobFailed = true;
                    state = Ended;
                }
            } else if (room == Protocol_MvkFiber::Room::Yes) {
                std::lock_guard<std::mutex> lock(startMutex);
                if (!startRequest)
                    continue;
                state = Running;
                progress = 0.0f;
                {
                    std::lock_guard<std::mutex> lock(timerMutex);
                    jobTimer.start();
                }
                protocol->sendDeferredJobSetup();
                // The card's last error then belongs to this job alone.
                protocol->sdk(&QrxApi::reset_error, 0);
                // A board busy for a moment after the settings just sent refuses the start: the
                // job then ended at once as completed, nothing marked.
                const int started = protocol->executeListWhenReady(&startWithdrawn);
                startRequest = false;
                if (started != 0)
                    finishJob(!startWithdrawn);
            }
        }
        msleep(20);
    }
}

void Protocol_MvkFiber_Thread::pollJob()
{
    int list = 0;
    int r = protocol->sdk(&QrxApi::read_status, &list);
    if (r != 0) {
        if (Protocol_MvkFiber::isCardLost(r))
            endLost();
        return;
    }
    int board = 0, executed = 0;
    r = protocol->sdk(&QrxApi::get_status, &board, &executed);
    if (r != 0) {
        if (Protocol_MvkFiber::isCardLost(r))
            endLost();
        return;
    }
    if ((board & 0x2) == 0) {
        endLost();
        return;
    }
    // Shown as a fraction: the board's executed count can run ahead of the list length.
    progress = std::clamp(rawProgress(listLength, protocol->cacheBaseline, board, executed), 0.0f, 1.0f);
    if ((list & 0x100) != 0 || (board & 0x1) == 0) {
        // A run the library ended as failed (the board did not take its commands) is waited
        // for as a stopped one: its board may stay busy as well, and only a Stop started the wait.
        if ((list & 0x100) == 0 && protocol->sdk(&QrxApi::get_last_error) > 0)
            noteStop();
        // A stopped job on a board that stays busy would hold the window on Busy for good,
        // without a word: past the wait for the board it ends as failed, and says so.
        bool givenUp = false;
        {
            std::lock_guard<std::mutex> lock(timerMutex);
            givenUp = stopTimer.isValid() && stopTimer.elapsed() >= protocol->boardWaitMs;
        }
        if (givenUp) {
            finishJob(true);
            return;
        }
        msleep(50);
        return;
    }
    // The library ends a run whose commands the board did not take and says so here; the job
    // did not run to its end.
    finishJob(protocol->sdk(&QrxApi::get_last_error) > 0);
}

void Protocol_MvkFiber_Thread::finishJob(bool failed)
{
    protocol->sdk(&QrxApi::set_laser_control, static_cast<unsigned char>(0));
    // A job of a sequence leaves the report to the sequence's last one; a failure is always told.
    if (failed) {
        if (protocol->msgCallback)
            protocol->msgCallback->PostMessage(Protocol_MvkFiber::jobFailedText(), ProtocolMsgCallback::MsgError);
    } else if (protocol->msgCallback && !(sequenceActive && sequenceActive())) {
        protocol->msgCallback->PostMessage(Protocol_MvkFiber::jobCompletedText(elapsedMs()),
                                           ProtocolMsgCallback::MsgNormal);
    }
    protocol->writeOutputs(false, protocol->BusyPortBit, protocol->BusyBitHigh);
    protocol->writeOutputs(true, protocol->ReadyPortBit, protocol->ReadyBitHigh);
    progress = -1.0f;
    jobFailed = failed;
    state = Idle;
}

void Protocol_MvkFiber_Thread::endLost()
{
    jobFailed = true;
    state = Ended;
}

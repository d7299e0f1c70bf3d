#pragma once

#include <QElapsedTimer>
#include <QThread>

#include <atomic>
#include <functional>
#include <mutex>

class Protocol_MvkFiber;

// Starts the list the Mvk protocol built and watches it to its end: progress, the outputs, the
// laser control and the job-completed report. Polls every 20 ms.
class Protocol_MvkFiber_Thread : public QThread
{
    Q_OBJECT

public:
    enum State { Idle = 0, Running = 1, Ended = 2 };

    explicit Protocol_MvkFiber_Thread(Protocol_MvkFiber *protocol);

    // A job is pending (start requested) or running.
    bool jobActive() const { return state != Idle || startRequest; }
    // Arms the thread for a list of the given length in bytes; the thread starts it.
    void requestStart(int bytes);
    qint64 elapsedMs() const;
    // Withdraws a start the thread has not taken yet and ends that job as completed; false when
    // there was none (the list runs, or no job is pending).
    bool cancelPending();
    // The running job was stopped: from now on the board has the protocol's wait for the board
    // to come back ready, past which the job ends as failed.
    void noteStop();

    std::atomic<bool> stopRequest{false};
    std::atomic<int> state{Idle};
    std::atomic<bool> startRequest{false};
    // Set by Stop before it withdraws or stops the job: a list start still waiting for a busy
    // board gives up, so the Stop is not kept waiting behind it.
    std::atomic<bool> startWithdrawn{false};
    std::atomic<int> listLength{0};
    std::atomic<float> progress{-1.0f};
    // The last job ended without running to its end: the board did not take its commands or
    // the card was lost. Cleared when the next job is armed or a list of no job runs.
    std::atomic<bool> jobFailed{false};
    // True while a runner drives several jobs in a row: a job's end is then not reported.
    std::function<bool()> sequenceActive;

    // One poll of a running job; public for the tests that step it.
    void pollJob();
    // Progress of a list of length bytes, the free-cache baseline and the board's state and
    // executed count; not clamped.
    static float rawProgress(int length, int baseline, int boardState, int executed);

protected:
    void run() override;

private:
    // Reports the job's end (failed: the board did not take all of its commands) and restores
    // the outputs and the laser control.
    void finishJob(bool failed = false);
    // The card was lost while the job ran: the job ends unreported, as failed.
    void endLost();
    Protocol_MvkFiber *protocol;
    mutable std::mutex timerMutex;
    std::mutex startMutex; // a start is either taken or withdrawn, never both
    QElapsedTimer jobTimer;
    QElapsedTimer stopTimer; // under timerMutex; valid once the running job was stopped
};

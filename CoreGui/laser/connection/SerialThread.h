#pragma once

#include "SerialDeviceIdentity.h"
#include "SerialPortInfo.h"

#include <QElapsedTimer>

#include <QThread>

#include <atomic>
#include <memory>
#include <mutex>

class ByteRing;
class Connection_Serial_Async;
class PortWaiter;
class QSerialPort;

// Owns the port of an asynchronous serial transport: searches and opens it, writes from the
// send ring, reads into the receive ring, and reconnects when the device comes back.
class SerialThread : public QThread
{
    Q_OBJECT

public:
    SerialThread(Connection_Serial_Async *owner, ByteRing *input, ByteRing *output, PortWaiter *waiter);
    ~SerialThread() override;

    std::atomic<bool> stopRequested{false};
    std::atomic<bool> finishRequested{false};
    std::atomic<bool> drainRequested{false};
    std::atomic<bool> reopenRequested{false};
    std::atomic<bool> flushRequested{false};
    std::atomic<bool> portOpen{false};
    std::atomic<bool> gaveUp{false};
    // When the port that is open now was found and opened, by ClockMs; -1 while there is none.
    // Until the port counts as open the settle below may still follow.
    std::atomic<qint64> foundAtMs{-1};
    // With DTR low the port counts as open only this long after it was found.
    static constexpr int SettleMs = 1000;
    // A steady clock in milliseconds, the same in every thread.
    static qint64 ClockMs();

    // Puts bytes on the port from the caller's thread when nothing else waits to go out, so a
    // line need not wait for this thread to be scheduled; answers how many went out (0 when the
    // port is closed, busy or would block: the rest then goes through the send ring).
    int WriteDirect(const char *bytes, int n);
    std::atomic<qint64> directBytes{0}; // what WriteDirect put on the port
    // While this thread rests in its wait for input, the caller's thread may take what arrived
    // itself: a reply is then acted on by whichever of the two threads runs first. The
    // descriptor to wait on, or -1 while this thread uses the port.
    int DirectReadFd();
    // Moves what the port has into the input ring; false when nothing came or this thread is
    // using the port.
    bool ReadDirect();

protected:
    void run() override;

private:
    bool tryOpen();
    // False when the port failed and must be disconnected.
    bool writeChunk(const char *bytes, int n);
    // Lets WriteDirect use the port only while it has nothing of its own left to write.
    void updateDirectLocked();
    // Reads what the port has into the input ring, waiting up to waitMs for it; a Wake of the
    // waiter ends the wait early.
    int ReadAvailable(int waitMs = 1);
    void disconnectPort();
    // The port failed and is closed; the search goes on for the same device only.
    void portLost(const QString &reason, bool say = true);
    // A read met an error: said once a streak with a rest after it; one that comes back on
    // the following reads, or a node that has gone, loses the port.
    void readFailed();
    // Whether the port's path still leads to the device that is open.
    bool nodeStillThere() const;
    int storeInput();
    void sleepUnlessStopped(int ms);

    Connection_Serial_Async *owner;
    ByteRing *input;
    ByteRing *output;
    PortWaiter *waiter;
    std::unique_ptr<QSerialPort> port;
    std::unique_ptr<SerialPortInfo> portInfo;
    int writeChunkSize;
    // Guards directFd and directReadFd, and orders this thread's writes with WriteDirect's and
    // its reads with ReadDirect's.
    std::mutex writeMutex;
    int directFd = -1;
    int directReadFd = -1;
    std::atomic<unsigned> directReads{0};
    // When the device node was last looked for, to notice an unplugged adapter.
    qint64 lastNodeCheckMs = -1;

    // The device first opened; after a loss only that one is opened again.
    SerialDeviceIdentity device;
    bool haveDevice = false;
    // The device number of the open port.
    quint64 openNode = 0;
    // A pseudo-terminal has no identity and its number is handed out again at once: once lost
    // it stays lost until the user connects again.
    bool staysLost = false;
    bool otherDeviceSaid = false;

    // Read errors that follow each other within ReadErrorStreakGapMs are one streak.
    static constexpr int ReadErrorPauseMs = 100;
    static constexpr int ReadErrorsBeforeLost = 5;
    static constexpr int ReadErrorStreakGapMs = 5000;
    bool errorStreak = false;
    bool streakLossSaid = false;
    int streakFailures = 0;
    QElapsedTimer lastReadError;
};

#pragma once

#include "SerialPortInfo.h"

#include <QThread>

#include <atomic>
#include <memory>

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

protected:
    void run() override;

private:
    bool tryOpen();
    void writeChunk(const char *bytes, int n);
    // Reads what the port has into the input ring, waiting up to waitMs for it; a Wake of the
    // waiter ends the wait early.
    int ReadAvailable(int waitMs = 1);
    void disconnectPort();
    void sleepUnlessStopped(int ms);

    Connection_Serial_Async *owner;
    ByteRing *input;
    ByteRing *output;
    PortWaiter *waiter;
    std::unique_ptr<QSerialPort> port;
    std::unique_ptr<SerialPortInfo> portInfo;
    int writeChunkSize;
};

#pragma once

#include "SerialPortInfo.h"

#include <QThread>

#include <atomic>
#include <memory>

class ByteRing;
class Connection_Serial_Async;
class QSerialPort;

// Owns the port of an asynchronous serial transport: searches and opens it, writes from the
// send ring, reads into the receive ring, and reconnects when the device comes back.
class SerialThread : public QThread
{
    Q_OBJECT

public:
    SerialThread(Connection_Serial_Async *owner, ByteRing *input, ByteRing *output);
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
    int ReadAvailable();
    void disconnectPort();
    void sleepUnlessStopped(int ms);

    Connection_Serial_Async *owner;
    ByteRing *input;
    ByteRing *output;
    std::unique_ptr<QSerialPort> port;
    std::unique_ptr<SerialPortInfo> portInfo;
    int writeChunkSize;
};

#pragma once

#include "ByteRing.h"
#include "Connection_Serial.h"
#include "PortWaiter.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

class SerialThread;

// Serial transport served by a worker thread through two byte rings, for streaming protocols.
class Connection_Serial_Async : public Connection_Serial
{
    Q_OBJECT

public:
    explicit Connection_Serial_Async(QObject *parent = nullptr);
    ~Connection_Serial_Async() override;
    using Connection::Write;

    bool IsOpen() override;
    bool Open(int timeoutMs) override;
    void OpenPort() override;
    void Close() override;
    void CloseAfterDrain() override;
    void Reopen() override;
    int Write(const char *data, int length) override;
    void Wait(int bytes) override;
    void Flush() override;
    void Drain(int timeoutMs) override;
    bool Read(QByteArray &buffer) override;
    bool ReadLine(QByteArray &line) override;
    bool ReadLineTimeout(QByteArray &line, int ms) override;
    bool WaitForInput(int ms) override;
    bool SetInputListener(std::function<void()> listener) override;
    // Called by the port's thread after it stored received bytes.
    void NotifyInput();
    void ReleasePort() override;
    // Bytes that went from Write straight to the open port, past the send ring.
    qint64 BytesWrittenDirectly() const;
    QString TakeLossNotice() override;
    // Called by the port's thread when it lost the port; a pseudo-terminal is not looked for again.
    void NoteLoss(const QString &reason, bool searchGoesOn);

    ByteRing input{2048};
    ByteRing output{8192};

private:
    void endThread();
    // Makes the thread see a new request or new output now rather than after its wait.
    void wakeThread();

    PortWaiter waiter;
    std::unique_ptr<SerialThread> thread;
    std::mutex listenerMutex;
    std::function<void()> inputListener; // guarded by listenerMutex
    std::atomic<bool> listening{false};
    std::mutex noticeMutex;
    QString lossNotice; // guarded by noticeMutex
};

#pragma once

#include "BridgeMessage.h"
#include "Connection.h"

#include <QHostAddress>
#include <QList>
#include <mutex>

#include <atomic>
#include <memory>

class NetworkThread_R;

// A TCP link to the network bridge, which relays framed messages to a machine attached to it.
class Connection_TCP_Relay : public Connection
{
    Q_OBJECT

public:
    explicit Connection_TCP_Relay(QObject *parent = nullptr);
    ~Connection_TCP_Relay() override;
    using Connection::Write;

    int Kind() const override { return 4; }
    bool IsOpen() override;
    bool Open(int timeoutMs) override;
    void OpenPort() override;
    void Close() override;
    void CloseAfterDrain() override;
    int Write(const char *data, int length) override;
    void Drain(int timeoutMs) override;
    bool Read(QByteArray &buffer) override;
    bool ReadLine(QByteArray &line) override { return Read(line); }
    bool ConnectFailed() override;
    void SetPorts(int first, int second) override;

    void SetHost(const QString &address);

    // Called by the worker thread.
    bool takeFirstToSend(BridgeMessage &message);
    void deliver(const QList<BridgeMessage> &messages);
    bool sendQueueEmpty() const;
    void setIdleIfQueueEmpty(std::atomic<bool> &idle);

    quint16 LocalPort = 0;
    quint16 RemotePort = 0;
    QHostAddress host;
    // A Write waits at most this long for the send queue to shrink below two messages.
    static constexpr int QueueWaitMs = 5000;

private:
    void stopThread();
    int sendQueueSize() const;

    mutable std::mutex receiveMutex;
    mutable std::mutex sendMutex;
    QList<BridgeMessage> receiveQueue;
    QList<BridgeMessage> sendQueue;
    std::unique_ptr<NetworkThread_R> thread;
};

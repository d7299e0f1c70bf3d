#pragma once

#include "BridgeFrameReader.h"

#include <QHostAddress>
#include <QThread>

#include <atomic>
#include <memory>

class Connection_TCP_Relay;
class QTcpSocket;

// Owns the socket to the network bridge: sends one queued message per round as a frame and
// turns received frames into messages.
class NetworkThread_R : public QThread
{
    Q_OBJECT

public:
    NetworkThread_R(Connection_TCP_Relay *owner, const QHostAddress &host, quint16 port);
    ~NetworkThread_R() override;

    std::atomic<bool> stopRequested{false};
    std::atomic<bool> reconnectRequested{false};
    std::atomic<bool> connected{false};
    std::atomic<bool> idle{true};
    std::atomic<bool> gaveUp{false};

protected:
    void run() override;

private:
    bool connectAttempt();
    int ReadAvailable();
    void disconnectSocket();

    Connection_TCP_Relay *owner;
    const QHostAddress host;
    const quint16 port;
    std::unique_ptr<QTcpSocket> socket;
    BridgeFrameReader reader;
};

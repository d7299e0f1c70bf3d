#pragma once

#include <QHostAddress>
#include <QThread>

#include <atomic>
#include <memory>

class ByteRing;
class QTcpSocket;

// Owns the socket of a TCP transport: connects, writes from the send ring and reads into the
// receive ring, reconnecting whenever the link drops.
class NetworkThread : public QThread
{
    Q_OBJECT

public:
    NetworkThread(const QHostAddress &host, quint16 port, ByteRing *input, ByteRing *output);
    ~NetworkThread() override;

    std::atomic<bool> stopRequested{false};
    std::atomic<bool> reconnectRequested{false};
    std::atomic<bool> connected{false};

protected:
    void run() override;

private:
    int ReadAvailable();
    void disconnectSocket();

    const QHostAddress host;
    const quint16 port;
    ByteRing *input;
    ByteRing *output;
    std::unique_ptr<QTcpSocket> socket;
};

#pragma once

#include "Connection.h"

#include <QHostAddress>

#include <memory>

class QUdpSocket;

// Datagrams to and from a controller, in the calling thread.
class Connection_UDP : public Connection
{
    Q_OBJECT

public:
    explicit Connection_UDP(QObject *parent = nullptr);
    ~Connection_UDP() override;
    using Connection::Write;

    int Kind() const override { return 2; }
    bool IsOpen() override { return socket != nullptr; }
    bool Open(int timeoutMs) override;
    void OpenPort() override;
    void Close() override;
    int Write(const char *data, int length) override;
    bool Read(QByteArray &buffer) override;
    bool ReadLine(QByteArray &) override { return false; }
    void SetPorts(int first, int second) override;

    // Leading zeros of a dotted address are dropped ("010.000.000.005" is 10.0.0.5).
    void SetHost(const QString &address);
    static QString NormalizeAddress(const QString &address);

    quint16 LocalPort = 0;
    quint16 RemotePort = 0;
    QHostAddress host;

private:
    std::unique_ptr<QUdpSocket> socket;
};

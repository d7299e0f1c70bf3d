/*
 * Declares a connection whose public calls work on two in-memory rings while a worker thread,
 * created on opening and destroyed on closing, deals with the network.
 */
#pragma once

#include "ByteRing.h"
#include "Connection.h"

#include <QHostAddress>

#include <memory>

class NetworkThread;

// A TCP stream to a controller, served by a worker thread through two byte rings.
class Connection_TCP : public Connection
{
    Q_OBJECT

public:
    explicit Connection_TCP(QObject *parent = nullptr);
    // Defined in the source file, because unique_ptr needs the complete NetworkThread to delete
    // it.
    ~Connection_TCP() override;
    using Connection::Write;

    int Kind() const override { return 3; }
    bool IsOpen() override;
    bool Open(int timeoutMs) override;
    void OpenPort() override;
    void Close() override;
    int Write(const char *data, int length) override;
    void Wait(int bytes) override;
    bool Read(QByteArray &buffer) override;
    bool ReadLine(QByteArray &line) override;
    void SetPorts(int first, int second) override;

    void SetHost(const QString &address);

    quint16 LocalPort = 0;
    quint16 RemotePort = 0;
    QHostAddress host;
    ByteRing input{16384};
    ByteRing output{32768};

private:
    void stopThread();

    // Declared after the rings and therefore destroyed before them, as the worker points to both.
    std::unique_ptr<NetworkThread> thread;
};

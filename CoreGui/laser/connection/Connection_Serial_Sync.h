#pragma once

#include "Connection_Serial.h"

#include <memory>

// Serial transport used directly in the calling thread, for request/response protocols.
class Connection_Serial_Sync : public Connection_Serial
{
    Q_OBJECT

public:
    explicit Connection_Serial_Sync(QObject *parent = nullptr);
    using Connection::Write;
    ~Connection_Serial_Sync() override;

    bool IsOpen() override { return isOpenFlag; }
    bool Open(int timeoutMs) override;
    void OpenPort() override;
    void Close() override { ReleasePort(); }
    void CloseAfterDrain() override;
    void Reopen() override;
    int Write(const char *data, int length) override;
    void Flush() override;
    void Drain(int timeoutMs) override;
    bool Read(QByteArray &buffer) override;
    bool ReadLine(QByteArray &line) override;
    bool ReadLineTimeout(QByteArray &line, int ms) override;
    void ReleasePort() override;

    // Bounds the wait for the rest of a started line and for pending output at release.
    static constexpr int LineCompletionMs = 1000;
    static constexpr int ReleaseDrainMs = 1000;

private:
    bool portFailed(const char *where);

    bool isOpenFlag = false;
    std::unique_ptr<QSerialPort> port;
    std::unique_ptr<SerialPortInfo> portInfo;
    QByteArray partialLine;
};

#pragma once

#include "Connection.h"

#include <QStringList>
#include <QVector>

// Packet USB: a controller built on an FTDI chip, through the FTDI driver calls. Everything runs
// in the calling thread.
class Connection_CDM : public Connection
{
    Q_OBJECT

public:
    explicit Connection_CDM(QObject *parent = nullptr);
    ~Connection_CDM() override;
    using Connection::Write;

    int Kind() const override { return 1; }
    bool DevicePresent() override;
    bool IsOpen() override { return handle != nullptr; }
    bool Open(int timeoutMs) override;
    void OpenPort() override;
    void Close() override;
    int Write(const char *data, int length) override;
    bool Read(QByteArray &buffer) override;
    bool ReadLine(QByteArray &) override { return false; }

    // A serial number, or "product:vendor" pairs.
    void SetPortName(const QString &text);
    // Serial numbers of every FTDI device the driver lists.
    QStringList ListDevices();

    QVector<quint32> AllowedIds;
    QString PortName;

private:
    int findDevice();

    void *handle = nullptr;
};

#pragma once

#include "Connection.h"

#include <QStringList>
#include <QVector>

// Raw USB: bulk transfers to a claimed device through libusb, in the calling thread. The
// library is started by the first transport and shut down with the last.
class Connection_LibUSB : public Connection
{
    Q_OBJECT

public:
    explicit Connection_LibUSB(QObject *parent = nullptr);
    ~Connection_LibUSB() override;
    using Connection::Write;

    int Kind() const override { return 5; }
    bool IsOpen() override { return handle != nullptr; }
    bool Open(int timeoutMs) override;
    void OpenPort() override;
    void Close() override;
    int Write(const char *data, int length) override { return WriteTimeout(data, length, writeTimeoutMs); }
    bool Read(QByteArray &buffer) override;
    bool ReadLine(QByteArray &) override { return false; }

    void SetPortName(const QString &text);
    // An entry of ListDevices ("<index|bus address>") or a device serial number.
    void SetDeviceSelector(const QString &text) { deviceText = text; }
    int WriteTimeout(const char *data, int length, int ms);
    bool ListDevices(QStringList &list);
    bool ControlTransfer(quint8 requestType, quint8 request, quint16 value, quint16 index, unsigned char *data,
                         quint16 length);

    static bool LibraryUsable();

    QVector<quint32> AllowedIds;
    QString PortName;
    QString deviceTitle;
    QString deviceText;
    unsigned char writeEndpoint = 0x01;
    unsigned char readEndpoint = 0x81;
    quint16 foundVendor = 0;
    quint16 foundProduct = 0;
    int writeTimeoutMs = 3000;
    int readTimeoutMs = 500;

private:
    void logError(const char *text, int code);

    void *handle = nullptr;
};

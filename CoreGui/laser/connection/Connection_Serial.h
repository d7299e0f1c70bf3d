#pragma once

#include "Connection.h"
#include "SerialDeviceIdentity.h"
#include "SerialPortInfo.h"

#include <QList>
#include <mutex>
#include <QString>
#include <QStringList>
#include <QVector>

#include <atomic>

class QSerialPort;

// Base of the two serial transports: the port selection, the line settings and the port search.
class Connection_Serial : public Connection
{
    Q_OBJECT

public:
    using Connection::Connection;
    using Connection::Write;

    int Kind() const override { return 0; }
    bool DevicePresent() override;
    void SetTextBased(bool textBased) override { IsTextBased = textBased; }

    virtual void ReleasePort() = 0;
    // Like ReadLine, but waits up to ms milliseconds for a line.
    virtual bool ReadLineTimeout(QByteArray &line, int ms) = 0;

    // A text without ':' is a port name; otherwise comma-separated "product:vendor" pairs.
    void SetPortName(const QString &text);
    static bool PortMatches(const SerialPortInfo &port, quint32 id);

    // The system's serial ports minus the excluded ones, which go to left when it is given.
    static QVector<SerialPortInfo> AvailablePorts(QVector<SerialPortInfo> *left = nullptr);
    // Where the exclusion file lives and the excluded names (a copy is kept; an empty folder and
    // list: no exclusions). The owner of the preferences sets it and clears it before they go.
    static void SetPortExclusion(const QString &prefsFolder, const QStringList &excludedPorts);
    // The list with the names taken from the exclusion file, for the preferences to keep.
    static QStringList ExcludedPorts();
    static void ShowExcludedPorts(bool show);

    bool UseHardwareFlow = false;
    bool EnableDTR = false;
    bool IsTextBased = false;
    int BaudRate = 115200;
    int WriteChunkSize = 3968;
    QVector<quint32> AllowedIds;
    QString PortName;
    QList<QByteArray> Manufacturers;

    // The port named by PortName was found but would not open.
    bool NamedPortFailed() const;
    // The port named by PortName was not there at the last search.
    bool NamedPortMissing() const;
    QString LastPort() const;
    // The path PortName names ("/dev/" is put before a bare name); empty without a name.
    QString NamedPortPath() const { return configuredPath(); }

    // Runs the port search and opens the first accepted candidate; null when none opens. Called
    // from the calling thread (synchronous) or the serial thread; stop ends the search early.
    // With sameAs only that device is accepted, and only at the configured path when there is
    // one; otherDevice then tells whether another device was found in its place.
    QSerialPort *OpenMatchingPort(SerialPortInfo &opened, const std::atomic<bool> *stop,
                                  const SerialDeviceIdentity *sameAs = nullptr, bool *otherDevice = nullptr);

protected:
    QString configuredPath() const;

private:
    mutable std::mutex stateMutex;
    bool namedPortFailed = false;
    bool namedPortMissing = false;
    QString lastPort;
};

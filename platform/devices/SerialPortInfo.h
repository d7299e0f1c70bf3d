#pragma once

#include <QString>
#include <QVector>

// One serial port as the system lists it. Port names are device paths (/dev/ttyUSB0).
struct SerialPortInfo
{
    QString portName;
    QString description;
    QString manufacturer;
    QString serialNumber;
    quint16 vendorId = 0;
    quint16 productId = 0;
    bool hasUsbIds = false;

    // Whether a name can stand for a serial port here (the role "COM<n>" plays elsewhere).
    static bool isPortName(const QString &name);

    // The USB serial ports present now (ttyUSB*, ttyACM*), sorted by name. sysRoot lets tests
    // point the scan at a made-up tree.
    static QVector<SerialPortInfo> availablePorts(const QString &sysRoot = QStringLiteral("/sys"),
                                                  const QString &devRoot = QStringLiteral("/dev"));

    // Fills the USB fields of info from the USB device that carries the tty named ttyName
    // (ttyUSB0); leaves them untouched when there is none.
    static void readUsbAttributes(const QString &ttyName, SerialPortInfo &info,
                                  const QString &sysRoot = QStringLiteral("/sys"));

    // A port given by path that no list shows (a pseudo-terminal, a serial device with another
    // driver, a link outside /dev): a record with no USB ids when the absolute path names a
    // character device, links followed.
    static bool fromPath(const QString &path, SerialPortInfo &out);
};

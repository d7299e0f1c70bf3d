#pragma once

#include <QByteArray>
#include <QString>
#include <QVector>

// One present USB device as the device-finding wizard sees it: its identity, where the system
// keeps it, and the serial port it provides (empty when it provides none).
struct UsbSerialDevice
{
    QByteArray portName;   // e.g. /dev/ttyUSB0
    QByteArray devicePath; // the device's sysfs folder
    quint16 productId = 0;
    quint16 vendorId = 0;

    bool operator==(const UsbSerialDevice &o) const
    {
        return productId == o.productId && vendorId == o.vendorId && devicePath == o.devicePath
               && portName == o.portName;
    }
};

// Clears the list and fills it with the present USB devices; false only when the device tree
// cannot be read at all.
bool listUsbSerialPorts(QVector<UsbSerialDevice> &list, const QString &sysRoot = QStringLiteral("/sys"),
                        const QString &devRoot = QStringLiteral("/dev"));

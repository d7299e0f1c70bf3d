#pragma once

#include <QString>
#include <QtGlobal>

// What tells one serial device from another that later bears the same name: the device node a
// port's path leads to and, for a USB adapter, its vendor, product and serial number.
struct SerialDeviceIdentity
{
    QString node;              // the device path with links followed; empty when it leads nowhere
    quint64 deviceNumber = 0;  // the node's device number
    bool pseudoTerminal = false;
    bool hasUsbIds = false;
    quint16 vendorId = 0;
    quint16 productId = 0;
    QString serialNumber;      // empty when the adapter gives none

    bool exists() const { return !node.isEmpty(); }
    // Whether `now` is this device again: a USB adapter by vendor, product and (where it has
    // one) serial number, anything else by its device node. A pseudo-terminal's number is
    // handed out again at once: whether its node may be trusted again is the caller's choice.
    bool sameDevice(const SerialDeviceIdentity &now) const;

    // The device the path leads to now; the system-specific part comes from
    // SerialIdentitySource::instance().
    static SerialDeviceIdentity of(const QString &portPath);
    // The device number of the character device the path leads to now, or of an open
    // descriptor; 0 when there is none.
    static quint64 deviceNumberOf(const QString &portPath);
    static quint64 deviceNumberOf(int descriptor);
};

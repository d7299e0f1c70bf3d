#pragma once

#include "SerialPortInfo.h"

#include <QString>
#include <QStringList>
#include <QVector>

// The entries of the Laser window's port box for a serial device: the first entry, then the
// ports through which the device can be reached, those with USB ids first, then the lasting
// names under /dev/serial/by-id of the ports listed.
class SerialPortList
{
public:
    struct Entry
    {
        QString text;
        QString data; // what the connection is given
    };
    // A port of the system's list and whether the device can be reached through it; when not,
    // why it was left out.
    struct Considered
    {
        SerialPortInfo port;
        bool valid = false;
        QString leftOut;
    };
    struct Result
    {
        QVector<Entry> entries;
        int current = 0; // the entry named by previous, else 0
        QVector<Considered> considered; // every port given to build, in the list's order
    };

    // ports: the system's ports, excluded ones already gone. usbIds: the device's ids, vendor in
    // the high 16 bits (none: every port). previous: the entry shown before, or the stored
    // "CommPort"; a pseudo-terminal or other character device named there that no list shows
    // is kept as an entry, so a port chosen by path survives a refresh, unless it is excluded.
    // byIdFolder: where the lasting names are looked for. stored: the device's own "CommPort",
    // kept the same way after previous (a device chosen while the box still shows the port of
    // the one before must find its own port listed); it does not make the current entry.
    static Result build(const QVector<SerialPortInfo> &ports, const QVector<quint32> &usbIds, bool autoSelects,
                        const QString &previous, const QStringList &excluded = QStringList(),
                        const QString &byIdFolder = QStringLiteral("/dev/serial/by-id"),
                        const QString &stored = QString());
    // The links in byIdFolder that lead to the port, sorted by name: names that stay the same
    // when the port's number changes.
    static QStringList byIdNames(const QString &portName, const QString &byIdFolder);
    // An FTDI device: the first entry, then one entry per serial number the driver lists.
    static Result buildFtdi(const QStringList &serials, bool autoSelects, const QString &previous);
    // A libusb device: "(Auto)", then one entry per device listed; an entry "<n|address>" reads
    // "PORT #:n", and its data stays the entry. previous matches the text or the data.
    static Result buildLibUsb(const QStringList &devices, const QString &previous);
    // "(Auto)" or "(Choose)": what entry 0 reads.
    static QString firstEntry(bool autoSelects);
};

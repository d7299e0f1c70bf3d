/*
 * Builds the entries of a port box from serial ports, FTDI serial numbers or libusb devices. Entry
 * 0 is the prompt in all three results, and current stays 0 unless previous names a later entry.
 * For serial ports the list grows in stages: matching ports, the lasting links that lead to them,
 * then previous and stored as paths. The order counts, since the link stage looks up the ports
 * already listed and the path stage skips names that any stage before it has added.
 */
#include "SerialPortList.h"

#include "Connection_Serial.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

QString SerialPortList::firstEntry(bool autoSelects)
{
    return autoSelects ? QCoreApplication::translate("MainWindow", "(Auto)", "software can make an automatic selection")
                       : QCoreApplication::translate("MainWindow", "(Choose)", "user needs to choose an option");
}

SerialPortList::Result SerialPortList::buildFtdi(const QStringList &serials, bool autoSelects,
                                                const QString &previous)
{
    Result r;
    r.entries.append({firstEntry(autoSelects), autoSelects ? QStringLiteral("(Auto)") : QStringLiteral("(Choose)")});
    for (const QString &serial : serials) {
        if (serial.isEmpty())
            continue;
        // Taken before the append, so size() is the index the serial is about to get: with only
        // the prompt present it is 1.
        if (serial == previous)
            r.current = r.entries.size();
        r.entries.append({serial, serial});
    }
    return r;
}

SerialPortList::Result SerialPortList::buildLibUsb(const QStringList &devices, const QString &previous)
{
    Result r;
    r.entries.append({firstEntry(true), QStringLiteral("(Auto)")});
    for (const QString &device : devices) {
        QString text = device;
        const int bar = device.indexOf(QLatin1Char('|'));
        // "<3|20>" has its bar at index 2, so mid(1, 1) yields "3" and the text becomes "PORT
        // #:3". An entry of another form is shown as it is.
        if (device.startsWith(QLatin1Char('<')) && bar > 0)
            text = QCoreApplication::translate("MainWindow", "PORT #:%1").arg(device.mid(1, bar - 1));
        // Empty devices are not skipped here, so without the first test an empty previous would
        // select one.
        if (!previous.isEmpty() && (text == previous || device == previous))
            r.current = r.entries.size();
        r.entries.append({text, device});
    }
    return r;
}

QStringList SerialPortList::byIdNames(const QString &portName, const QString &byIdFolder)
{
    QStringList names;
    const QString target = QFileInfo(portName).canonicalFilePath();
    // A path that does not exist has an empty canonical path, and so does a dangling link; going
    // on would match the two.
    if (target.isEmpty())
        return names;
    const QDir folder(byIdFolder);
    // QDir::System is needed because the links lead to device files, which QDir::Files alone
    // leaves out.
    for (const QFileInfo &link : folder.entryInfoList(QDir::Files | QDir::System | QDir::NoDotAndDotDot, QDir::Name)) {
        if (link.isSymLink() && link.canonicalFilePath() == target)
            names.append(link.absoluteFilePath());
    }
    return names;
}

SerialPortList::Result SerialPortList::build(const QVector<SerialPortInfo> &ports, const QVector<quint32> &usbIds,
                                             bool autoSelects, const QString &previous, const QStringList &excluded,
                                             const QString &byIdFolder, const QString &stored)
{
    Result r;
    r.entries.append({firstEntry(autoSelects),
                      autoSelects ? QStringLiteral("(Auto)") : QStringLiteral("(Choose)")});
    // Two passes rather than a sort keep the system's order within each group. One nonzero id is
    // enough for the first group.
    QVector<SerialPortInfo> ordered;
    for (const SerialPortInfo &p : ports)
        if (p.vendorId != 0 || p.productId != 0)
            ordered.append(p);
    for (const SerialPortInfo &p : ports)
        if (p.vendorId == 0 && p.productId == 0)
            ordered.append(p);
    for (const SerialPortInfo &p : qAsConst(ordered)) {
        // With ids given, one match suffices; without them the port is tested once against id 0.
        bool valid = usbIds.isEmpty() && Connection_Serial::PortMatches(p, 0);
        for (quint32 id : usbIds)
            valid = valid || Connection_Serial::PortMatches(p, id);
        Considered seen{p, valid, QString()};
        if (!valid)
            seen.leftOut = !SerialPortInfo::isPortName(p.portName) ? QStringLiteral("not a serial port name")
                           : p.hasUsbIds ? QStringLiteral("its USB ids are none of the device's")
                                         : QStringLiteral("it has no USB ids and the device needs its own");
        r.considered.append(seen);
        if (!valid)
            continue;
        r.entries.append({p.portName, p.portName});
        if (p.portName == previous)
            r.current = r.entries.size() - 1;
    }
    // The bound is fixed before the loop because the loop appends to the same list; otherwise the
    // added links would be looked up as ports too. Starting at 1 passes over the prompt.
    const int listed = r.entries.size();
    for (int k = 1; k < listed; ++k) {
        for (const QString &name : byIdNames(r.entries.at(k).data, byIdFolder)) {
            if (excluded.contains(name))
                continue;
            r.entries.append({name, name});
            if (name == previous)
                r.current = r.entries.size() - 1;
        }
    }
    // Any path to a character device, as "Enter port path" takes it: links made by udev rules
    // or socat may live outside /dev.
    const auto listedAlready = [&r](const QString &name) {
        // Entry 0 is compared as well, so a previous of "(Auto)" is not tried as a path while the
        // prompt holds that data.
        for (const Entry &e : qAsConst(r.entries))
            if (e.data == name)
                return true;
        return false;
    };
    const auto keepByPath = [&](const QString &name) {
        SerialPortInfo byPath;
        if (name.isEmpty() || excluded.contains(name) || listedAlready(name) || !SerialPortInfo::fromPath(name, byPath))
            return false;
        r.entries.append({name, name});
        return true;
    };
    // Current is still 0 only if no port or link matched previous.
    if (r.current == 0 && keepByPath(previous))
        r.current = r.entries.size() - 1;
    // A stored name equal to previous is already listed by now and is not added twice.
    keepByPath(stored);
    return r;
}

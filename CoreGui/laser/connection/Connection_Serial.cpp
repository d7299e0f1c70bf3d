/*
 * Lists the serial ports, filters out excluded ones and opens the first port that fits the
 * configured name, ids and manufacturers. The exclusion settings are shared by the whole process
 * under exclusionMutex, while the outcome of the last opening belongs to each connection under its
 * stateMutex. AvailablePorts merges the exclusion file on demand, and both DevicePresent and
 * OpenMatchingPort build on its result. OpenMatchingPort can also be told to accept only the
 * device that was lost, for a reconnection.
 */
#include "Connection_Serial.h"

#include "DebugLog.h"
#include "AppFolders.h"
#include "ConnectionLog.h"
#include "SerialIdentitySource.h"
#include "UsbIdList.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <mutex>
#include <QSerialPort>
#include <QTextStream>

#include <algorithm>

namespace {
// All guarded by exclusionMutex. The list is a copy of its own: the serial worker reads it while
// the preferences it came from may already be gone.
std::mutex exclusionMutex;
QString exclusionFolder;
QStringList excludedPortList;
// Cleared by SetPortExclusion and by ShowExcludedPorts(true), so that the next listing looks for
// the file again.
bool exclusionFileChecked = false;
bool showExcluded = false;

// Takes the names of "PortExclude.txt" into the list once, then sets the file aside.
void absorbExcludeFile()
{
    // The caller must hold exclusionMutex. With no folder set yet the check stays pending instead
    // of being used up.
    if (exclusionFileChecked || exclusionFolder.isEmpty())
        return;
    // Set before the open, so that a missing file is not looked for at each listing.
    exclusionFileChecked = true;
    const QString path = exclusionFolder + QStringLiteral("/PortExclude.txt");
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return;
    while (!file.atEnd()) {
        const QString name = QString::fromUtf8(file.readLine(4096)).trimmed();
        if (!name.isEmpty() && !excludedPortList.contains(name))
            excludedPortList.append(name);
    }
    file.close();
    const QString old = path + QStringLiteral(".old");
    // An older copy is removed first, because QFile::rename does not overwrite an existing file.
    QFile::remove(old);
    if (!QFile::rename(path, old))
        qWarning() << "Could not set aside" << path;
}

bool isExcluded(const QString &portName, const QStringList &excluded)
{
    // An entry may be a full path or a bare name: "/dev/ttyUSB0" is excluded by either
    // "/dev/ttyUSB0" or "ttyUSB0".
    return excluded.contains(portName) || excluded.contains(QFileInfo(portName).fileName());
}
}

void Connection_Serial::SetPortExclusion(const QString &prefsFolder, const QStringList &excludedPorts)
{
    std::lock_guard<std::mutex> lock(exclusionMutex);
    exclusionFolder = prefsFolder;
    excludedPortList = excludedPorts;
    exclusionFileChecked = false;
}

QStringList Connection_Serial::ExcludedPorts()
{
    std::lock_guard<std::mutex> lock(exclusionMutex);
    return excludedPortList;
}

void Connection_Serial::ShowExcludedPorts(bool show)
{
    std::lock_guard<std::mutex> lock(exclusionMutex);
    showExcluded = show;
    if (show)
        exclusionFileChecked = false;
}

QVector<SerialPortInfo> Connection_Serial::AvailablePorts(QVector<SerialPortInfo> *left)
{
    QVector<SerialPortInfo> ports = SerialIdentitySource::instance()->availablePorts();
    if (left)
        left->clear();
    std::lock_guard<std::mutex> lock(exclusionMutex);
    absorbExcludeFile();
    if (showExcluded || excludedPortList.isEmpty())
        return ports;
    const QStringList excluded = excludedPortList;
    // The stable form keeps the order of the source in both halves: ports to keep come before
    // split, excluded ones after it.
    const auto split = std::stable_partition(ports.begin(), ports.end(), [&](const SerialPortInfo &p) {
        return !isExcluded(p.portName, excluded);
    });
    if (left)
        *left = QVector<SerialPortInfo>(split, ports.end());
    ports.erase(split, ports.end());
    CONNECTION_DEBUG() << "Excluded ports: " << excluded;
    return ports;
}

bool Connection_Serial::DevicePresent()
{
    const QVector<SerialPortInfo> ports = AvailablePorts();
    for (const SerialPortInfo &p : ports)
        if (SerialPortInfo::isPortName(p.portName))
            return true;
    SerialPortInfo explicitPort;
    // A port given by path need not be in the list, so it is looked up on its own.
    return !PortName.isEmpty() && SerialPortInfo::fromPath(configuredPath(), explicitPort);
}

void Connection_Serial::SetPortName(const QString &text)
{
    AllowedIds.clear();
    if (!text.contains(QLatin1Char(':'))) {
        PortName = text;
        return;
    }
    AllowedIds = ParseUsbIdList(text);
}

bool Connection_Serial::PortMatches(const SerialPortInfo &port, quint32 id)
{
    // A zero half matches anything: 0x12340000 accepts each product of vendor 0x1234, and 0
    // accepts every id. The port name has to be acceptable in either case.
    const quint16 product = id & 0xFFFF;
    const quint16 vendor = id >> 16;
    if (product != 0 && product != port.productId)
        return false;
    if (vendor != 0 && vendor != port.vendorId)
        return false;
    return SerialPortInfo::isPortName(port.portName);
}

bool Connection_Serial::NamedPortFailed() const
{
    std::lock_guard<std::mutex> lock(stateMutex);
    return namedPortFailed;
}

bool Connection_Serial::NamedPortMissing() const
{
    std::lock_guard<std::mutex> lock(stateMutex);
    return namedPortMissing;
}

QString Connection_Serial::LastPort() const
{
    std::lock_guard<std::mutex> lock(stateMutex);
    return lastPort;
}

QString Connection_Serial::configuredPath() const
{
    // "ttyUSB0" becomes "/dev/ttyUSB0", a path with a leading slash stays as it is, and an empty
    // name stays empty, which means that no port is named.
    if (PortName.isEmpty() || PortName.startsWith(QLatin1Char('/')))
        return PortName;
    return QStringLiteral("/dev/") + PortName;
}

// Answers an open port without a parent, which the caller has to delete, or null when nothing fits
// or stop is set. The argument opened is written only on success. With sameAs given, otherDevice
// reports that a fitting port was turned down because it is another device.
QSerialPort *Connection_Serial::OpenMatchingPort(SerialPortInfo &opened, const std::atomic<bool> *stop,
                                                 const SerialDeviceIdentity *sameAs, bool *otherDevice)
{
    if (otherDevice)
        *otherDevice = false;
    const QString wanted = configuredPath();
    if (ConnectionLog::enabled()) {
        for (quint32 id : AllowedIds)
            CONNECTION_DEBUG() << "Allowed VID:" << (id >> 16) << "PID:" << (id & 0xFFFF);
        if (AllowedIds.isEmpty())
            CONNECTION_DEBUG() << "Any ID allowed";
        if (!wanted.isEmpty())
            CONNECTION_DEBUG() << "Looking for port:" << wanted;
    }

    QVector<SerialPortInfo> ports = AvailablePorts();
    // A port given by path opens even when no list shows it: a pseudo-terminal, or a link a
    // udev rule or socat made outside /dev.
    bool wantedFound = wanted.isEmpty()
        || std::any_of(ports.begin(), ports.end(), [&](const SerialPortInfo &p) { return p.portName == wanted; });
    if (!wantedFound) {
        SerialPortInfo explicitPort;
        wantedFound = SerialPortInfo::fromPath(wanted, explicitPort);
        if (wantedFound)
            ports.append(explicitPort);
    }
    {
        // The lock ends with this block, since LastPort takes the same mutex and would otherwise
        // deadlock.
        std::lock_guard<std::mutex> lock(stateMutex);
        namedPortMissing = !wantedFound;
    }
    const QString last = LastPort();
    // Among several ports with allowed ids the one used last is tried first; the others keep their
    // order.
    if (!last.isEmpty() && !AllowedIds.isEmpty()) {
        for (int i = 0; i < ports.size(); ++i) {
            if (ports[i].portName == last) {
                ports.move(i, 0);
                break;
            }
        }
    }

    // Without ids a single pass with 0 accepts every port. Otherwise the order of AllowedIds
    // outranks the order of the ports, as each id goes through the whole list before the next one.
    const QVector<quint32> passes = AllowedIds.isEmpty() ? QVector<quint32>{0} : AllowedIds;
    for (quint32 id : passes) {
        const quint16 product = id & 0xFFFF;
        const quint16 vendor = id >> 16;
        for (const SerialPortInfo &port : ports) {
            // Looked at before each candidate; an open already under way is not interrupted.
            if (stop && stop->load())
                return nullptr;
            // The same test as in PortMatches, except that the port asked for by name may have a
            // name that isPortName rejects.
            if ((product != 0 && product != port.productId) || (vendor != 0 && vendor != port.vendorId)
                || (!SerialPortInfo::isPortName(port.portName) && port.portName != wanted))
                continue;
            CONNECTION_DEBUG().nospace() << "-- candidate port PID " << port.productId << " VID " << port.vendorId;
            CONNECTION_DEBUG() << "    mfr:" << port.manufacturer;
            CONNECTION_DEBUG() << "    prod:" << port.description;
            CONNECTION_DEBUG() << "    name:" << port.portName;
            // In a search for a lost device a matching manufacturer is not enough: if a port is
            // named, only that one will do.
            if (sameAs && !wanted.isEmpty() && port.portName != wanted)
                continue;
            // With neither a name nor manufacturers set, any candidate passes. Otherwise one of
            // the two has to match, so a listed manufacturer can also admit a port other than the
            // named one.
            if (!wanted.isEmpty() || !Manufacturers.isEmpty()) {
                if (Manufacturers.contains(port.manufacturer.toUtf8()))
                    CONNECTION_DEBUG() << " - found matching manufacturer";
                else if (port.portName == wanted)
                    CONNECTION_DEBUG() << " - found matching port name";
                else
                    continue;
            }
            SerialDeviceIdentity candidate;
            if (sameAs) {
                candidate = SerialDeviceIdentity::of(port.portName);
                // Compared before the open, so that a port of another device is not opened at all.
                if (!sameAs->sameDevice(candidate)) {
                    CONNECTION_DEBUG() << " - another device than the one that was lost";
                    if (otherDevice)
                        *otherDevice = true;
                    continue;
                }
            }
            CONNECTION_DEBUG().nospace() << "Found port: PID " << port.productId << " VID " << port.vendorId;
            CONNECTION_DEBUG() << "Manufacturer:" << port.manufacturer << "Product:" << port.description
                                  << "Name:" << port.portName;

            auto *serial = new QSerialPort;
            // QSerialPort keeps these settings while closed and applies them when the port is
            // opened.
            serial->setPortName(port.portName);
            serial->setBaudRate(BaudRate, QSerialPort::AllDirections);
            const bool flowSet =
                serial->setFlowControl(UseHardwareFlow ? QSerialPort::HardwareControl : QSerialPort::NoFlowControl);
            if (UseHardwareFlow)
                CONNECTION_DEBUG() << "HWFlow:" << flowSet;
            serial->setDataBits(QSerialPort::Data8);
            serial->setParity(QSerialPort::NoParity);
            serial->setStopBits(QSerialPort::OneStop);
            const bool isOpen = serial->open(QIODevice::ReadWrite);
            // The node may have changed hands between the look and the open.
            if (isOpen && sameAs
                && SerialDeviceIdentity::deviceNumberOf(int(serial->handle())) != candidate.deviceNumber) {
                CONNECTION_DEBUG() << " - another device than the one that was lost";
                if (otherDevice)
                    *otherDevice = true;
                delete serial;
                continue;
            }
            if (isOpen) {
                CONNECTION_DEBUG() << "Port open succeeded";
                std::lock_guard<std::mutex> lock(stateMutex);
                lastPort = port.portName;
                // A success on any port clears the flag; until then an earlier failure of the
                // named port stays on record.
                namedPortFailed = false;
                opened = port;
                return serial;
            }
            if (DebugLogging())
                qDebug() << "Port open failed" << port.portName << serial->errorString();
            delete serial;
            // Failures of other candidates are passed over without a trace in the state, and the
            // search goes on with the next port.
            if (port.portName == wanted) {
                std::lock_guard<std::mutex> lock(stateMutex);
                namedPortFailed = true;
            }
        }
    }
    return nullptr;
}

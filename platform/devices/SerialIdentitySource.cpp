/*
 * Completes a device identity from sysfs and lists the ports from the same tree, through whichever
 * source is installed. The installed pointer is atomic because several threads read it; when it is
 * null, a default source built on first use serves.
 */
#include "SerialIdentitySource.h"

#include "SerialDeviceIdentity.h"
#include "SerialPortInfo.h"

#include <QFileInfo>

#include <atomic>

namespace {
// Read by the serial threads while a test may install its own.
std::atomic<SerialIdentitySource *> installedSource{nullptr};
}

SerialIdentitySource::SerialIdentitySource(const QString &sysRoot_) : sysRoot(sysRoot_) {}

void SerialIdentitySource::describe(SerialDeviceIdentity &identity) const
{
    identity.pseudoTerminal = identity.node.startsWith(QLatin1String("/dev/pts/"));
    // The USB fields keep the values they came with.
    if (identity.pseudoTerminal)
        return;
    SerialPortInfo info;
    // Sysfs files a tty under its bare name, so /dev/ttyUSB0 is looked up as ttyUSB0.
    SerialPortInfo::readUsbAttributes(QFileInfo(identity.node).fileName(), info, sysRoot);
    identity.hasUsbIds = info.hasUsbIds;
    identity.vendorId = info.vendorId;
    identity.productId = info.productId;
    identity.serialNumber = info.serialNumber;
}

QVector<SerialPortInfo> SerialIdentitySource::availablePorts() const
{
    return SerialPortInfo::availablePorts(sysRoot, QStringLiteral("/dev"));
}

SerialIdentitySource *SerialIdentitySource::instance()
{
    if (SerialIdentitySource *source = installedSource.load())
        return source;
    static SerialIdentitySource system;
    return &system;
}

void SerialIdentitySource::setInstance(SerialIdentitySource *source)
{
    // Only the pointer is kept: the source must outlive its use, and ownership stays with the
    // caller.
    installedSource = source;
}

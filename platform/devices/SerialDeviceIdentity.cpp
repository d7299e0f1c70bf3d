/*
 * Takes a snapshot of the device behind a port path and compares two snapshots. The node and its
 * number are found here with stat, and the installed SerialIdentitySource adds the USB fields; a
 * path that leads to no character device gives an empty identity, which matches nothing.
 */
#include "SerialDeviceIdentity.h"

#include "SerialIdentitySource.h"

#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

bool SerialDeviceIdentity::sameDevice(const SerialDeviceIdentity &now) const
{
    if (!exists() || !now.exists() || hasUsbIds != now.hasUsbIds || pseudoTerminal != now.pseudoTerminal)
        return false;
    // The node is left out on purpose of the comparison: an adapter that returns as ttyUSB1
    // instead of ttyUSB0 still matches. An empty serial number in this record accepts whatever
    // `now` reports.
    if (hasUsbIds)
        return vendorId == now.vendorId && productId == now.productId
            && (serialNumber.isEmpty() || serialNumber == now.serialNumber);
    return node == now.node && deviceNumber == now.deviceNumber;
}

SerialDeviceIdentity SerialDeviceIdentity::of(const QString &portPath)
{
    SerialDeviceIdentity identity;
    const quint64 number = deviceNumberOf(portPath);
    if (number == 0)
        return identity;
    identity.node = QFileInfo(portPath).canonicalFilePath();
    if (identity.node.isEmpty())
        return identity;
    identity.deviceNumber = number;
    // The source works from the node, so it has to be set before this call.
    SerialIdentitySource::instance()->describe(identity);
    return identity;
}

quint64 SerialDeviceIdentity::deviceNumberOf(const QString &portPath)
{
    struct stat st;
    if (portPath.isEmpty() || ::stat(QFile::encodeName(portPath).constData(), &st) != 0 || !S_ISCHR(st.st_mode))
        return 0;
    // st_rdev is the number of the device the node stands for; st_dev would name the file system
    // holding it.
    return quint64(st.st_rdev);
}

quint64 SerialDeviceIdentity::deviceNumberOf(int descriptor)
{
    struct stat st;
    if (descriptor < 0 || ::fstat(descriptor, &st) != 0 || !S_ISCHR(st.st_mode))
        return 0;
    return quint64(st.st_rdev);
}

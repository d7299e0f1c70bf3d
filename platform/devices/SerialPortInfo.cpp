/*
 * Finds serial ports and their USB identity by reading sysfs. A scan takes the tty names from the
 * class folder, and for each one climbs from the tty's device link to the folder with the USB ids,
 * where the text attributes lie too. A port given by path skips all this and is only checked to be
 * a character device.
 */
#include "SerialPortInfo.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <sys/stat.h>

namespace {

// A missing file and an empty one both give an empty string; trimming removes the newline sysfs
// ends its values with.
QString readAttribute(const QString &dir, const char *name)
{
    QFile f(dir + QLatin1Char('/') + QLatin1String(name));
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(f.read(256)).trimmed();
}

quint16 readHexId(const QString &dir, const char *name, bool &ok)
{
    const uint v = readAttribute(dir, name).toUInt(&ok, 16);
    // toUInt takes up to 32 bits, so the range is checked apart: "0403" gives 1027, while "10000"
    // parses as 65536 and is refused.
    ok = ok && v <= 0xFFFF;
    return ok ? quint16(v) : 0;
}

// Walks up from the tty's device folder to the USB device that carries idVendor/idProduct.
QString usbDeviceDir(const QString &ttyDir, const QString &sysRoot)
{
    // Sysfs is made of links; the canonical path is needed for its parents to be the real parent
    // devices.
    QString dir = QFileInfo(ttyDir + QStringLiteral("/device")).canonicalFilePath();
    const QString stop = QFileInfo(sysRoot).canonicalFilePath();
    // For a ttyUSB0 the climb may pass the port folder and the interface folder 1-2:1.0 before it
    // finds idVendor in 1-2. Eight folders are tried at most.
    for (int depth = 0; !dir.isEmpty() && depth < 8; ++depth) {
        if (QFile::exists(dir + QStringLiteral("/idVendor")))
            return dir;
        const QString up = QFileInfo(dir).path();
        // Stops at the file system's root or once the parent is no longer than the sysfs root's
        // path.
        if (up == dir || up.length() <= stop.length())
            break;
        dir = up;
    }
    return QString();
}

}

bool SerialPortInfo::isPortName(const QString &name)
{
    // The length test refuses the bare "/dev/", which has five characters.
    return name.startsWith(QLatin1String("/dev/")) && name.length() > 5;
}

QVector<SerialPortInfo> SerialPortInfo::availablePorts(const QString &sysRoot, const QString &devRoot)
{
    QVector<SerialPortInfo> ports;
    const QDir ttyClass(sysRoot + QStringLiteral("/class/tty"));
    const QStringList names = ttyClass.entryList({QStringLiteral("ttyUSB*"), QStringLiteral("ttyACM*")},
                                                 QDir::Dirs | QDir::System | QDir::NoDotAndDotDot);
    for (const QString &name : names) {
        SerialPortInfo info;
        info.portName = devRoot + QLatin1Char('/') + name;
        readUsbAttributes(name, info, sysRoot);
        ports.append(info);
    }
    // The order is by plain text, so ttyUSB10 comes before ttyUSB2.
    std::sort(ports.begin(), ports.end(),
              [](const SerialPortInfo &a, const SerialPortInfo &b) { return a.portName < b.portName; });
    return ports;
}

void SerialPortInfo::readUsbAttributes(const QString &ttyName, SerialPortInfo &info, const QString &sysRoot)
{
    // A slash would lead the lookup out of the tty class folder.
    if (ttyName.isEmpty() || ttyName.contains(QLatin1Char('/')))
        return;
    const QString usbDir = usbDeviceDir(sysRoot + QStringLiteral("/class/tty/") + ttyName, sysRoot);
    if (usbDir.isEmpty())
        return;
    bool okVendor = false;
    bool okProduct = false;
    info.vendorId = readHexId(usbDir, "idVendor", okVendor);
    info.productId = readHexId(usbDir, "idProduct", okProduct);
    // Both ids must parse; the texts below are filled in either way.
    info.hasUsbIds = okVendor && okProduct;
    info.manufacturer = readAttribute(usbDir, "manufacturer");
    info.description = readAttribute(usbDir, "product");
    info.serialNumber = readAttribute(usbDir, "serial");
}

bool SerialPortInfo::fromPath(const QString &path, SerialPortInfo &out)
{
    // Any absolute path to a character device: links made by udev rules or socat may live
    // outside /dev; stat follows them.
    if (!path.startsWith(QLatin1Char('/')) || path.length() < 2)
        return false;
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISCHR(st.st_mode))
        return false;
    // Clears whatever an earlier use left in the caller's record.
    out = SerialPortInfo();
    out.portName = path;
    return true;
}

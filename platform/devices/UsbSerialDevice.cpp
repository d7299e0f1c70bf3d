/*
 * Lists the USB devices in sysfs and pairs each with the serial port it provides. Every entry of
 * the bus folder is resolved to its real folder; those with readable ids become records, and their
 * interface folders are then searched for a tty.
 */
#include "UsbSerialDevice.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// Leaves out untouched on failure; a value above four hex digits counts as one.
bool readHex(const QString &path, quint16 &out)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    bool ok = false;
    const uint v = QString::fromLatin1(f.read(16)).trimmed().toUInt(&ok, 16);
    if (!ok || v > 0xFFFF)
        return false;
    out = quint16(v);
    return true;
}

// The first tty an interface of the device provides: ttyUSB<n> directly, ttyACM<n> under "tty".
QString ttyOf(const QString &deviceDir)
{
    const QDir dir(deviceDir);
    // Interface folders carry the device's name before a colon: device 1-2 has 1-2:1.0, 1-2:1.1
    // and so on. They are sorted, so the lowest name with a tty wins.
    const QString name = QFileInfo(deviceDir).fileName();
    const QStringList interfaces =
        dir.entryList({name + QStringLiteral(":*")}, QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString &iface : interfaces) {
        const QDir idir(dir.filePath(iface));
        const QStringList direct = idir.entryList({QStringLiteral("tty?*")}, QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
        for (const QString &t : direct)
            if (t != QLatin1String("tty"))
                return t;
        // Here the port sits one level deeper, as in 1-2:1.0/tty/ttyACM0.
        const QStringList nested = QDir(idir.filePath(QStringLiteral("tty"))).entryList(
            {QStringLiteral("tty*")}, QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
        if (!nested.isEmpty())
            return nested.first();
    }
    return QString();
}

}

bool listUsbSerialPorts(QVector<UsbSerialDevice> &list, const QString &sysRoot, const QString &devRoot)
{
    // The old content goes even when the call then returns false.
    list.clear();
    const QDir devices(sysRoot + QStringLiteral("/bus/usb/devices"));
    if (!devices.exists())
        return false;
    const QStringList names =
        devices.entryList(QDir::Dirs | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString &name : names) {
        const QString dir = QFileInfo(devices.filePath(name)).canonicalFilePath();
        UsbSerialDevice d;
        // The bus folder lists interfaces beside devices; they have no idVendor file and drop out
        // here.
        if (dir.isEmpty() || !readHex(dir + QStringLiteral("/idVendor"), d.vendorId)
            || !readHex(dir + QStringLiteral("/idProduct"), d.productId))
            continue;
        d.devicePath = QFile::encodeName(dir);
        const QString tty = ttyOf(dir);
        // A device without a tty is still listed, with an empty portName.
        if (!tty.isEmpty())
            d.portName = QFile::encodeName(devRoot + QLatin1Char('/') + tty);
        list.append(d);
    }
    return true;
}

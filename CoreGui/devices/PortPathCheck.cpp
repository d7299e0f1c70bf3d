/*
 * Tests a typed port path one condition at a time and returns the text for the first that fails:
 * not absolute, then missing, then not a serial port.
 */
#include "PortPathCheck.h"

#include "SerialPortInfo.h"

#include <QCoreApplication>
#include <QFileInfo>

QString portPathProblem(const QString &typed)
{
    const QString path = typed.trimmed();
    if (path.isEmpty())
        return QString();
    if (!path.startsWith(QLatin1Char('/')))
        return QCoreApplication::translate(
            "PortPath", "Enter the whole path of the port, starting with \"/\" (for example /dev/ttyUSB0).");
    if (!QFileInfo::exists(path))
        return QCoreApplication::translate("PortPath", "%1 does not exist.").arg(path);
    SerialPortInfo info;
    // Nothing reads info afterwards; the call needs it, but just the result counts here.
    if (!SerialPortInfo::fromPath(path, info))
        return QCoreApplication::translate("PortPath", "%1 is not a serial port (a character device).").arg(path);
    return QString();
}

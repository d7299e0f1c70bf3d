#include "SingleInstance.h"

#include "NamedMutex.h"

#include <QDir>
#include <QFileInfo>

const char SingleInstanceMutexName[] = "ZentrelMutex";

bool RunningInstanceExists(const QString &folder)
{
    return NamedMutex::exists(QLatin1String(SingleInstanceMutexName), folder);
}

QByteArray HandOffDatagram(const QString &file)
{
    const QString absolute = QDir::cleanPath(QFileInfo(file).absoluteFilePath());
    return QByteArrayLiteral("LOADFILE:") + absolute.toUtf8();
}

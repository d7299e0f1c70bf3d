/*
 * Sets up the folder listing for one backup extension and turns a backup's file name into a
 * readable time.
 */
#include "BackupHandler.h"

#include <QDateTime>
#include <QFileInfo>
#include <QLocale>

BackupHandler::BackupHandler(const QString &folderPath, const QString &extension)
    : folder(folderPath, QStringLiteral("*.%1").arg(extension), QDir::Name | QDir::IgnoreCase, QDir::Files)
{
}

QString BackupHandler::backupTime(const QFileInfo &file)
{
    // Cut at the first dot, so a name with a counter before its extension still gives its time.
    const QString stamp = file.fileName().section(QLatin1Char('.'), 0, 0);
    // Read as local time, as the backups are named.
    const QDateTime time = QDateTime::fromString(stamp, QStringLiteral("yyyyMMdd_hhmmss"));
    if (!time.isValid())
        return QString();
    return QLocale().toString(time, QLocale::ShortFormat);
}

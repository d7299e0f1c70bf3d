#include "ImportPrefsFromFile.h"

#include "AppFolders.h"
#include "Prefs.h"
#include "PrefsMessages.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <memory>

bool ImportPrefsFromFileTo(const QString &path, const QString &prefsDir, const QString &backupDir,
                           QString *message)
{
    if (path.isEmpty())
        return true;
    QString reason;
    auto check = std::make_unique<Prefs>();
    if (check->readFile(path, &reason) != PrefsReadStatus::Ok) {
        setMessage(message, tr("%1 could not be imported: %2\nThe current preferences are kept.")
                                .arg(QDir::toNativeSeparators(path), reason));
        return false;
    }
    const QString target = prefsDir + QStringLiteral("/prefs.ini");
    // The new file is complete beside the old one before the old one goes.
    const QString incoming = target + QStringLiteral(".import");
    QFile::remove(incoming);
    if (!QFile::copy(path, incoming)) {
        setMessage(message, tr("%1 could not be copied into the preferences folder.\nThe current preferences are kept.")
                                .arg(QDir::toNativeSeparators(path)));
        return false;
    }
    QString backup;
    if (QFileInfo::exists(target)) {
        QDir().mkpath(backupDir);
        const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_hhmmss"));
        backup = backupDir + QLatin1Char('/') + stamp + QStringLiteral(".ztprefs");
        // A second backup within the same second keeps the time stamp before its first dot, so
        // the backup browser still lists it.
        for (int n = 2; QFileInfo::exists(backup); ++n)
            backup = backupDir + QLatin1Char('/') + stamp + QLatin1Char('.') + QString::number(n)
                + QStringLiteral(".ztprefs");
        if (!QFile::copy(target, backup)) {
            QFile::remove(incoming);
            setMessage(message, tr("The current preferences could not be kept as a backup, so they were not replaced."));
            return false;
        }
    }
    // Renamed over the old file in one step: there is never a moment without "prefs.ini".
    if (std::rename(QFile::encodeName(incoming).constData(), QFile::encodeName(target).constData()) != 0) {
        QFile::remove(incoming);
        setMessage(message, tr("The imported preferences could not be put in place."));
        return false;
    }
    return true;
}

bool ImportPrefsFromFile(const QString &path, QString *message)
{
    return ImportPrefsFromFileTo(path, CachedPrefsDir(), PrefsBackupDir(), message);
}

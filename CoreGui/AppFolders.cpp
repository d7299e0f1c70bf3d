/*
 * Builds the folder paths for preferences, presets, backups and profiles, and creates some of them
 * on request. An override from the arguments or the environment replaces the preferences folder.
 * Presets and backups hang below the cached result and so follow the override, while profiles stay
 * in the per-user configuration location. The cache must first be used when QCoreApplication
 * exists, because the arguments are read from it.
 */
#include "AppFolders.h"

#include "Platform.h"
#include "Version.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

QString withProductName(QString path)
{
    const QString placeholder = QStringLiteral("<untitled>");
    if (path.contains(placeholder))
        return path.replace(placeholder, QLatin1String(ProductName));
    // The placeholder may also arrive translated. Without a translation, translate() returns the
    // source text, which is not in the path at this point, so the path stays unchanged.
    const QString translated = QCoreApplication::translate("QStandardPaths", "<untitled>");
    return path.replace(translated, QLatin1String(ProductName));
}

QString absoluteClean(const QString &path)
{
    return QDir::cleanPath(QDir(path).absolutePath());
}

QString ensured(const QString &path)
{
    const QString abs = QDir(path).absolutePath();
    // A folder that cannot be made is reported by the file operation that needs it.
    QDir().mkpath(abs);
    return abs;
}

QString appConfigLocation()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
}

} // namespace

QString PrefsDirOverride()
{
    return PrefsDirOverride(QCoreApplication::arguments());
}

QString PrefsDirOverride(const QStringList &arguments)
{
    // The match is exact and the first one wins, so "--prefsdir=x" is not recognised.
    const int at = arguments.indexOf(QStringLiteral("--prefsdir"));
    if (at >= 0 && at + 1 < arguments.size())
        return arguments.at(at + 1);
    return QString::fromLocal8Bit(qgetenv("ZT_SETTINGSFOLDER"));
}

QString PrefsDir(bool withoutSuffix)
{
    const QString over = PrefsDirOverride();
    // An override is taken as given: neither the build suffix nor the product name goes into it.
    if (!over.isEmpty())
        return absoluteClean(over);
    QString dir = appConfigLocation();
    if (!withoutSuffix)
        dir += BuildSuffix();
    return absoluteClean(withProductName(dir));
}

QString CachedPrefsDir()
{
    static const QString dir = PrefsDir(false);
    return dir;
}

QString PresetsDir()
{
    return ensured(CachedPrefsDir() + QStringLiteral("/presets/"));
}

QString BackupDir()
{
    return ensured(CachedPrefsDir() + QStringLiteral("/backup/"));
}

QString BackupSubDir(const QString &name)
{
    return ensured(BackupDir() + QLatin1Char('/') + name + QLatin1Char('/'));
}

QString PrefsBackupDir()
{
    return BackupSubDir(QStringLiteral("prefs"));
}

QString MachineSettingsBackupDir()
{
    return BackupSubDir(QStringLiteral("machine_settings"));
}

QString MachineSettingsBackupPath(const QString &name)
{
    // The name comes from a device profile, which may be imported: it must stay one folder
    // inside the backup folder.
    QString safe = name;
    safe.replace(QLatin1Char('/'), QLatin1Char('_')).replace(QLatin1Char('\\'), QLatin1Char('_'));
    // The name ".." becomes "___", "." becomes "__" and an empty name "_", so the result is always
    // a real folder name of its own.
    if (safe.isEmpty() || safe == QLatin1String(".") || safe == QLatin1String(".."))
        safe.replace(QLatin1Char('.'), QLatin1Char('_')).prepend(QLatin1Char('_'));
    return BackupSubDir(QStringLiteral("machine_settings/") + safe);
}

QString ProfileDir(const QString &key)
{
    if (key.isEmpty())
        return appConfigLocation();
    return appConfigLocation() + QStringLiteral("//profiles//") + key + QStringLiteral("//");
}

QString ProfilesFile()
{
    return appConfigLocation() + QStringLiteral("//profiles.json");
}

QString AppDir()
{
    return QDir(QCoreApplication::applicationDirPath()).absolutePath();
}

QString DocumentsDir()
{
    return withProductName(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
}

void AddToRecentDocuments(const QString &path)
{
    // The recent list is a convenience: a list that cannot be updated is left as it is.
    Platform::addToRecentDocuments(QFileInfo(path).absoluteFilePath());
}

bool MoveFileIntoDir(const QString &file, const QString &folder)
{
    const QFileInfo info(file);
    // QFile::rename does not overwrite: if the folder already has a file of that name, it returns
    // false and the source stays where it is.
    return QFile::rename(info.absoluteFilePath(), QDir(folder).absoluteFilePath(info.fileName()));
}

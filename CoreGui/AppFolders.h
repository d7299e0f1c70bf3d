#pragma once

#include <QString>
#include <QStringList>

// The folders the program keeps its files in. Paths use '/' separators.

// The "--prefsdir" value (when it is not the last argument), else ZT_SETTINGSFOLDER, else empty.
QString PrefsDirOverride();
QString PrefsDirOverride(const QStringList &arguments);
QString PrefsDir(bool withoutSuffix = false);
// PrefsDir(false), computed at the first call and fixed for the rest of the run.
QString CachedPrefsDir();
// These create the folder when it is missing; they return the path without a trailing '/'.
QString PresetsDir();
QString BackupDir();
QString BackupSubDir(const QString &name);
QString PrefsBackupDir();
QString MachineSettingsBackupDir();
QString MachineSettingsBackupPath(const QString &name);
// Inside the per-user configuration location; the default profile (empty key) is that location.
QString ProfileDir(const QString &key);
QString ProfilesFile();
QString AppDir();
QString DocumentsDir();

// Adds a file to the desktop's recent-documents list.
void AddToRecentDocuments(const QString &path);
bool MoveFileIntoDir(const QString &file, const QString &folder);

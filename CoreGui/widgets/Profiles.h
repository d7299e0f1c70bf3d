#pragma once

#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>

// Profiles: named preferences folders kept in "profiles.json" beside the default one.

// A key the program makes: exactly 8 characters of A-Z, a-z and 0-9. Only such keys name
// folders that are created, deleted or launched.
bool IsValidProfileKey(const QString &key);

bool ReadProfiles(QVariantMap &list, QString &error);
bool WriteProfiles(QVariantMap list, QString &error);
bool CurrentProfile(QString &key, QString &name, QString &icon, bool &isDefault);
bool CurrentProfile(const QString &prefsDir, QString &key, QString &name, QString &icon, bool &isDefault);
QString NewProfileFolderName();
bool EnsureProfileDir(const QString &key);
bool DuplicateProfile(const QString &sourceKey, QVariantMap &list, QString &newKey, QString &error);
bool DeleteProfile(const QString &key, QVariantMap &list, QString &error);
void LaunchProfile(const QString &key, bool keepArguments);
void LaunchInstance(const QString &prefsFolder, bool keepArguments, const QString &file);
// The arguments LaunchInstance gives the new process, from this process's arguments (the
// program first).
QStringList LaunchArguments(const QStringList &current, const QString &prefsFolder, bool keepArguments,
                            const QString &file);

// Starts a detached process (program, arguments); replaceable so that callers can be tested
// without starting the program.
using InstanceLauncher = std::function<bool(const QString &, const QStringList &)>;
void SetInstanceLauncher(InstanceLauncher launcher);

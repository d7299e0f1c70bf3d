/*
 * Keeps one switch in an ini file of its own; reading and writing build the path through the same
 * function, so they meet in the same file.
 */
#include "AutoLaunchSetting.h"

#include <QSettings>

namespace {

const char *const Key = "AutoLaunchInRunningCopy";

} // namespace

namespace AutoLaunchSetting {

QString filePath(const QString &prefsDir)
{
    return prefsDir + QStringLiteral("/launch.ini");
}

bool isOn(const QString &prefsDir)
{
    const QSettings settings(filePath(prefsDir), QSettings::IniFormat);
    // A value that is not a boolean reads as the default.
    const QVariant value = settings.value(QLatin1String(Key));
    const QString text = value.toString().trimmed().toLower();
    if (text == QLatin1String("false") || text == QLatin1String("0"))
        return false;
    return true;
}

bool store(const QString &prefsDir, bool on)
{
    QSettings settings(filePath(prefsDir), QSettings::IniFormat);
    settings.setValue(QLatin1String(Key), on);
    // QSettings may delay its writes; sync forces this one out, so that status can report its
    // failure.
    settings.sync();
    return settings.status() == QSettings::NoError;
}

} // namespace AutoLaunchSetting

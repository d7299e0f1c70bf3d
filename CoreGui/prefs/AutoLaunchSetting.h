#pragma once

#include <QString>

// The program's auto-launch setting: whether a file given to a second start is handed to the copy
// that already runs. It is not one of the preferences: a start reads it before they load, from
// "launch.ini" in the preferences folder. On when nothing was stored.
namespace AutoLaunchSetting {

QString filePath(const QString &prefsDir);
bool isOn(const QString &prefsDir);
// False when the setting could not be written.
bool store(const QString &prefsDir, bool on);

} // namespace AutoLaunchSetting

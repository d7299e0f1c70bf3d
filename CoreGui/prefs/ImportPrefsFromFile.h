#pragma once

#include <QString>

// Makes a chosen file the preferences folder's "prefs.ini". The file must read as preferences:
// "prefs.ini" also holds the device profiles, so a wrong file would lose them. The replaced
// file is kept in the backup folder first. Nothing happens, with true, for an empty path.
bool ImportPrefsFromFile(const QString &path, QString *message = nullptr);
bool ImportPrefsFromFileTo(const QString &path, const QString &prefsDir, const QString &backupDir,
                           QString *message = nullptr);

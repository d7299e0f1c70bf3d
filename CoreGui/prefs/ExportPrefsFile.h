#pragma once

#include <QString>

// Copies the preferences folder's "prefs.ini" to path. Written through a save file, so a failed
// export leaves an earlier file at path as it was; false with a message on failure.
bool ExportPrefsFile(const QString &path, QString *message = nullptr);
bool ExportPrefsFileFrom(const QString &prefsDir, const QString &path, QString *message = nullptr);

#pragma once

#include <QString>

class Prefs;

// Loading and saving "prefs.ini" of a preferences folder.

// The start-up load and the save of the global preferences in the program's preferences folder.
bool LoadPrefs(QString *message = nullptr, QString *damagedKeptAs = nullptr);
bool SavePrefsWithBackup(QString *message = nullptr);

// Reads "<prefsDir>/prefs.ini" into `target`, then applies "defaultprefs.ini" of the preferences
// folder and of the program folder over it. A damaged "prefs.ini" is moved aside (never
// overwritten later) and the previous copy ("prefs.ini.old") is used in its place when it reads.
// False, `target` untouched, when no preferences could be read; `message` then or after a
// recovery holds a text for the user. `damagedKeptAs` gets the name the damaged file was kept
// under (empty when none was kept): the file at "prefs.ini" is then no longer the user's only copy.
bool LoadPrefsFrom(const QString &prefsDir, const QString &programDir, Prefs &target,
                   QString *message = nullptr, QString *damagedKeptAs = nullptr);

// Copies an existing "<prefsDir>/prefs.ini" into `backupDir` as "yyyyMMdd_hhmmss.ztprefs" (keeping
// at most 250 copies), then writes `prefs` to it.
bool SavePrefsWithBackupTo(const QString &prefsDir, const QString &backupDir, const Prefs &prefs,
                           QString *message = nullptr);

// The name under which a damaged preferences file is kept: "<path>.damaged-yyyyMMdd_hhmmss".
QString DamagedPrefsFileName(const QString &path);

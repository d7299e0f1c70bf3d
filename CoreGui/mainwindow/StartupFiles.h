#pragma once

#include <QString>
#include <QStringList>

// What the first show reads at start: the project named on the command line and the restore
// record that auto-save leaves behind.
class StartupFiles
{
public:
    // The last argument that is not the program, a switch ("-l", "-p", "-d", "--prefsdir",
    // "--forcenew") nor the folder after "--prefsdir"; empty when none. A '~' is kept as typed.
    static QString commandLineFile(const QStringList &arguments);

    // The two lines of "restore.zt": the project's own path ("<untitled>" without one) and the
    // auto-save copy. At most two lines of 4096 bytes are read; false when the file is missing,
    // unreadable or a line is empty.
    static bool readRestoreFile(const QString &path, QString *projectPath, QString *backupPath);
    static constexpr int MaxRestoreLineBytes = 4096;
};

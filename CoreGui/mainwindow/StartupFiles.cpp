/*
 * Picks the project file out of the command line and reads the two paths of a restore record.
 */
#include "StartupFiles.h"

#include <QFile>

QString StartupFiles::commandLineFile(const QStringList &arguments)
{
    static const QStringList switches = {QStringLiteral("-l"), QStringLiteral("-p"), QStringLiteral("-d"),
                                         QStringLiteral("--prefsdir"), QStringLiteral("--forcenew")};
    QStringList rest;
    for (int k = 0; k < arguments.size(); ++k) {
        const QString &arg = arguments.at(k);
        // Tested by position before the switch list, so the folder is dropped whatever it is
        // called.
        if (k > 0 && arguments.at(k - 1) == QLatin1String("--prefsdir"))
            continue;
        if (switches.contains(arg))
            continue;
        rest.append(arg);
    }
    // The program itself stays in rest as its first item, so one item means no file: "app -l a b"
    // leaves app, a, b and gives b.
    return rest.size() > 1 ? rest.last() : QString();
}

bool StartupFiles::readRestoreFile(const QString &path, QString *projectPath, QString *backupPath)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QString lines[2];
    for (QString &line : lines) {
        QByteArray bytes = file.readLine(MaxRestoreLineBytes + 1);
        // A longer line is not a path auto-save wrote; a cut one would name another file.
        if (bytes.size() >= MaxRestoreLineBytes && !bytes.endsWith('\n') && !file.atEnd())
            return false;
        while (bytes.endsWith('\n') || bytes.endsWith('\r'))
            bytes.chop(1);
        line = QString::fromUtf8(bytes);
    }
    // The outputs are written only after this check, so a false return leaves the caller's strings
    // as they were.
    if (lines[0].isEmpty() || lines[1].isEmpty())
        return false;
    *projectPath = lines[0];
    *backupPath = lines[1];
    return true;
}

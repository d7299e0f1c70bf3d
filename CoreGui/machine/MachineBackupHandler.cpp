#include "MachineBackupHandler.h"

#include "AppFolders.h"
#include "MachineSettingsFile.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

MachineBackupHandler::MachineBackupHandler(const QString &deviceGuid)
    : BackupHandler(MachineSettingsBackupPath(deviceGuid), QStringLiteral("ztset"))
{
}

QString MachineBackupHandler::title() const
{
    return QCoreApplication::translate("QObject", "Load Machine Settings Backup");
}

QString MachineBackupHandler::describe(const QFileInfo &file) const
{
    QString text = QCoreApplication::translate("QObject", "<b>Backup Created:</b> %1\n\n").arg(backupTime(file));
    QFile f(file.absoluteFilePath());
    // Reading one byte past the bound is enough to refuse an oversized file.
    if (!f.open(QIODevice::ReadOnly))
        return text;
    const QByteArray bytes = f.read(MachineSettingsFile::MaxBytes + 1);
    if (bytes.isEmpty())
        return text;
    return text + MachineSettingsFile::describe(bytes);
}

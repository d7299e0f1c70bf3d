/*
 * Moves loose files of the backup folder into "legacy" and makes the two sub-folders of the
 * present layout; with no loose files, "legacy" is not made.
 */
#include "MoveLegacyBackups.h"

#include "AppFolders.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>

void MoveLegacyBackups()
{
    MoveLegacyBackupsIn(BackupDir());
}

void MoveLegacyBackupsIn(const QString &backupDir)
{
    QDir folder(backupDir);
    const QFileInfoList files = folder.entryInfoList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    if (!files.isEmpty()) {
        const QString legacy = folder.absoluteFilePath(QStringLiteral("legacy"));
        QDir().mkpath(legacy);
        // A file that does not move is only logged; the others still get their turn.
        for (const QFileInfo &file : files)
            if (!MoveFileIntoDir(file.absoluteFilePath(), legacy))
                qDebug() << "Unable to move: " << file.absoluteFilePath();
    }
    for (const char *sub : {"prefs", "machine_settings"})
        QDir().mkpath(folder.absoluteFilePath(QLatin1String(sub)));
}

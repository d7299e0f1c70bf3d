#pragma once

#include "BackupHandler.h"

// The backups of "prefs.ini" that every save of the preferences leaves in the backup folder.
class PrefsBackupHandler : public BackupHandler
{
public:
    PrefsBackupHandler();
    explicit PrefsBackupHandler(const QString &folderPath);

    // The backup's time and the devices it holds.
    QString describe(const QFileInfo &file) const override;
    QString title() const override;
};

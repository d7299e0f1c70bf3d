#pragma once

#include "BackupHandler.h"

// The automatic backups of one device's controller settings (".ztset"), as the backup browser
// lists them. A plain value made for one use of the browser.
class MachineBackupHandler : public BackupHandler
{
public:
    explicit MachineBackupHandler(const QString &deviceGuid);

    // The backup's time and the settings it holds.
    QString describe(const QFileInfo &file) const override;
    QString title() const override;
};

#pragma once

#include <QDir>
#include <QString>

class QFileInfo;

// One collection of time-stamped backups ("yyyyMMdd_hhmmss.<extension>" in one folder), as the
// backup browser lists it. A handler belongs to the code that opens the browser and outlives it;
// it is never deleted through this base.
class BackupHandler
{
public:
    // The folder with its name filter, sorted by name ignoring case: name order is time order.
    QDir folder;

    // Rich text for the browser's detail pane.
    virtual QString describe(const QFileInfo &file) const = 0;
    virtual QString title() const = 0;

    // The backup's time in the locale's short form, or empty when the base name is no time stamp.
    static QString backupTime(const QFileInfo &file);

protected:
    BackupHandler(const QString &folderPath, const QString &extension);
    ~BackupHandler() = default;
    BackupHandler(const BackupHandler &) = default;
    BackupHandler &operator=(const BackupHandler &) = default;
};

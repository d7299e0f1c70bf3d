#pragma once

#include <QString>

// Backups of the older layout lay directly in the backup folder: they move into its "legacy"
// folder, and the "prefs" and "machine_settings" folders are made. Sub-folders stay as they are.
void MoveLegacyBackups();
void MoveLegacyBackupsIn(const QString &backupDir);

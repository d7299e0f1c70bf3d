#include "PrefsBackupHandler.h"

#include "AppFolders.h"
#include "DeviceProfile.h"
#include "Prefs.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <memory>

namespace {

QString backupTr(const char *text)
{
    return QCoreApplication::translate("PrefsBackupHandler", text);
}

} // namespace

PrefsBackupHandler::PrefsBackupHandler() : PrefsBackupHandler(PrefsBackupDir())
{
}

PrefsBackupHandler::PrefsBackupHandler(const QString &folderPath)
    : BackupHandler(folderPath, QStringLiteral("ztprefs"))
{
}

QString PrefsBackupHandler::title() const
{
    return backupTr("Load Preferences Backup");
}

QString PrefsBackupHandler::describe(const QFileInfo &file) const
{
    // A file that does not read leaves the scratch record at its defaults: no devices.
    auto scratch = std::make_unique<Prefs>();
    scratch->loadFile(file.absoluteFilePath());
    QString text = backupTr("<b>Backup Created:</b> %1\n\n").arg(backupTime(file));
    if (scratch->deviceList.isEmpty())
        return text + backupTr("No configured devices found.\n\n");
    text += backupTr("<h2>Devices:</h2>\n\n<ul>\n");
    // The names come from the file: shown as text, never as markup.
    for (const DeviceProfile *device : qAsConst(scratch->deviceList))
        text += QStringLiteral("<li>%1 (%2)</li>\n").arg(device->DisplayName.toHtmlEscaped(), device->Name.toHtmlEscaped());
    return text + QStringLiteral("</ul>\n");
}

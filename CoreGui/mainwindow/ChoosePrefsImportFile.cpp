#include "ChoosePrefsImportFile.h"

#include "AppFolders.h"
#include "FileDialogs.h"
#include "MainWindowTr.h"
#include "MessageBoxes.h"
#include "ProgramPointers.h"
#include "ProjectDocument.h"

#include <QCoreApplication>

QString ActiveProjectPrefsRefusal()
{
    return tr("You may not import preferences with an active project. Please select File > New from the menu and try again.");
}

QString ChoosePrefsImportFile(bool confirmOverwrite, QWidget *parent)
{
    if (CurrentDocument && !CurrentDocument->isEmpty()) {
        ShowCriticalMessage(tr("Import Preferences"), ActiveProjectPrefsRefusal(), false, true, parent);
        return QString();
    }
    const QStringList filters{tr("%1 Preferences (*.%2 *.%3 *.%4)")
                                  .arg(QStringLiteral("Zentrel"), QStringLiteral("ztprefs"),
                                       QStringLiteral("ztzip"), QStringLiteral("ztvendor"))};
    int index = 0;
    const QStringList chosen =
        RunFileDialog(parent, tr("Import Prefences"), filters, index, DocumentsDir(), FileDialog_Open);
    if (chosen.isEmpty() || chosen.first().isEmpty())
        return QString();
    const QString path = chosen.first();
    if (confirmOverwrite && path.endsWith(QLatin1String("ztprefs"))
        && !ShowWarningMessage(tr("Import Preferences"), tr("Current preferences will be overwritten. Continue?"),
                               true, true, parent))
        return QString();
    return path;
}

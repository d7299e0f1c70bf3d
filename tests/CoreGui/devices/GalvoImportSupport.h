#pragma once

#include "AppFolders.h"
#include "GalvoConfigImport.h"
#include "NewDeviceWizard.h"
#include "TestFiles.h"

#include <QDir>
#include <QJsonObject>
#include <QStringList>

// What one import run leaves: its page, its laser error and the pending device it wrote.
struct ImportRun
{
    bool valid = false;
    QString page;
    QString error;
    NewDeviceRecord device;
    bool applied = false;
};

// Runs an importer the way the new-device wizard does.
inline ImportRun runImport(GalvoConfigImport &import, const QString &path)
{
    ImportRun run;
    import.load(path);
    run.valid = import.isValid();
    if (!run.valid)
        return run;
    import.resolveCorrectionFile();
    run.page = import.summaryHtml();
    run.error = import.errorText();
    if (run.error.isEmpty()) {
        import.applyToDevice(run.device);
        run.applied = true;
    }
    return run;
}

// The files in the preferences folder, which the program makes at start-up.
inline QStringList prefsFolderFiles()
{
    QDir().mkpath(CachedPrefsDir());
    return QDir(CachedPrefsDir()).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

inline QString galvoFixture(const char *relative)
{
    return QStringLiteral(ZT_GALVO_TEST_DATA "/") + QLatin1String(relative);
}

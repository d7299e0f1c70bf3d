#include "LibraryRestore.h"

#include "AutoSave.h"
#include "CutLibrary.h"
#include "ProjectFile.h"
#include "StartupFiles.h"

#include <QDir>

QString LibraryRestore::copyPath(const QString &prefsFolder)
{
    return prefsFolder + QStringLiteral("/library_restore.czt");
}

QString LibraryRestore::recordPath(const QString &prefsFolder)
{
    return prefsFolder + QStringLiteral("/restore_library.zt");
}

bool LibraryRestore::write(const CutLibrary &library, const QString &prefsFolder, QString *error)
{
    QString reason;
    QDir().mkpath(prefsFolder);
    const QString copy = copyPath(prefsFolder);
    // A library read only in part comes back untitled: saved under its name, it would replace the
    // whole file with the part.
    const QString own = library.partiallyLoaded ? QString() : library.filePath;
    // The record is written only over a whole copy, so it never names a half-written one.
    const bool ok = ProjectFile::saveBytesToFile(library.toXml(), copy, &reason)
                    && ProjectFile::saveBytesToFile(AutoSave::restoreRecord(own, copy), recordPath(prefsFolder),
                                                    &reason);
    if (!ok && error)
        *error = reason;
    return ok;
}

bool LibraryRestore::read(const QString &prefsFolder, QString *libraryPath, QString *copy)
{
    QString first;
    if (!StartupFiles::readRestoreFile(recordPath(prefsFolder), &first, copy))
        return false;
    *libraryPath = first == QLatin1String("<untitled>") ? QString() : first;
    return true;
}

/*
 * Reads the whole preferences file into memory before handing the bytes to the save-file writer,
 * so a failed read ends the export before the target is touched. Each failure goes through one
 * helper that fills the optional message and returns false.
 */
#include "ExportPrefsFile.h"

#include "AppFolders.h"
#include "PrefsMessages.h"
#include "SaveFileWriter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

namespace {

bool fail(QString *message, const QString &text)
{
    if (message)
        *message = text;
    return false;
}

} // namespace

bool ExportPrefsFileFrom(const QString &prefsDir, const QString &path, QString *message)
{
    QFile source(prefsDir + QStringLiteral("/prefs.ini"));
    if (!source.open(QIODevice::ReadOnly))
        return fail(message, tr("The preferences file %1 could not be read: %2")
                                 .arg(QDir::toNativeSeparators(source.fileName()), source.errorString()));
    const QByteArray data = source.readAll();
    // readAll has no failure result of its own: after a read error it returns the bytes it got,
    // and only error() tells these from a complete file.
    if (source.error() != QFileDevice::NoError)
        return fail(message, tr("The preferences file %1 could not be read: %2")
                                 .arg(QDir::toNativeSeparators(source.fileName()), source.errorString()));
    QString error;
    if (!SaveFileWriter::write(path, data, &error))
        return fail(message, tr("The preferences could not be exported to %1: %2")
                                 .arg(QDir::toNativeSeparators(path), error));
    return true;
}

bool ExportPrefsFile(const QString &path, QString *message)
{
    return ExportPrefsFileFrom(CachedPrefsDir(), path, message);
}

/*
 * Moves finished job bytes between memory, disk and controller, and keeps the job log. saveJob
 * asks for a path, remembers the choice in the device profile and writes through writeJobFile in
 * chunks with progress; sendMachineFile goes the other way and hands a file from disk to the
 * protocol. The name counter and the CSV helpers work on their arguments alone. Failures are shown
 * in message boxes by the two dialog functions, while the writers below them just return false.
 */
#include "MachineFiles.h"

#include "AppFolders.h"
#include "DeviceProfile.h"
#include "FileDialogs.h"
#include "MainWindowTr.h"
#include "MessageBoxes.h"
#include "Protocol.h"
#include "ProtocolMsgCallback.h"
#include "SaveFileWriter.h"
#include "Version.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTextCodec>
#include <QTextStream>

namespace {

constexpr qint64 MegaByte = 1048576;

} // namespace

// Finds the last run of digits by walking back from the end, adds one and puts the result back at
// the same width. Text after the digits is kept, so A9-x becomes A0-x.
QByteArray MachineFiles::incrementTargetName(const QByteArray &name)
{
    int end = name.size();
    while (end > 0 && !(name.at(end - 1) >= '0' && name.at(end - 1) <= '9'))
        --end;
    if (end == 0)
        return name;
    int begin = end;
    while (begin > 0 && name.at(begin - 1) >= '0' && name.at(begin - 1) <= '9')
        --begin;
    const int count = end - begin;
    bool ok = false;
    const qint32 value = name.mid(begin, count).toInt(&ok);
    // A run of digits too large for 32 bits leaves the name unchanged.
    if (!ok)
        return name;
    // The sum is made in 64 bits, so 2147483647 can still be counted up without overflow.
    QByteArray next = QByteArray::number(qint64(value) + 1);
    // The width stays fixed: 007 gives 8, padded to 008, while 99 gives 100, cut to its last two
    // digits, 00.
    if (next.size() > count)
        next = next.right(count);
    else
        next = QByteArray(count - next.size(), '0') + next;
    return name.left(begin) + next + name.mid(end);
}

// Reorders the caller's list as well as building the text. saveJob relies on that: it passes the
// first entry to the dialog as the default extension.
QString MachineFiles::saveFilter(const QString &fileType, QStringList &extensions, const QString &lastExportExt)
{
    if (!lastExportExt.isEmpty() && extensions.contains(lastExportExt)) {
        extensions.removeAll(lastExportExt);
        extensions.prepend(lastExportExt);
    }
    QStringList patterns;
    for (const QString &ext : qAsConst(extensions))
        patterns << QStringLiteral("*.") + ext;
    return fileType + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
}

bool MachineFiles::writeJobFile(const QString &path, const QByteArray &bytes, const Progress &progress, QString *error)
{
    const qint64 size = bytes.size();
    // Whole chunks only: 600000 bytes give a maximum of 2, and the last, shorter chunk also
    // reports 600000 / 262144 = 2, so the value does not pass the maximum.
    const int maximum = int(size / ChunkBytes);
    const auto writeChunks = [&](QSaveFile &file) {
        if (progress)
            progress(0, maximum, tr("Writing ..."));
        for (qint64 written = 0; written < size;) {
            const qint64 chunk = qMin(ChunkBytes, size - written);
            // A short write counts as a failure at once; the false goes back through
            // SaveFileWriter to the caller.
            if (file.write(bytes.constData() + written, chunk) != chunk)
                return false;
            written += chunk;
            if (progress)
                progress(int(written / ChunkBytes), maximum,
                         tr("Writing %1 of %2 Mb...").arg(written / MegaByte).arg(size / MegaByte));
        }
        return true;
    };
    const bool written = SaveFileWriter::write(path, writeChunks, error);
    // Ended whether or not the file was written: the caller's failure box comes next, and a
    // modal progress window left up would take its clicks and keys.
    if (progress)
        progress(maximum, maximum, QString());
    return written;
}

bool MachineFiles::saveJob(const QByteArray &bytes, Protocol &protocol, DeviceProfile &device,
                           const QString &projectPath, QWidget *parent, const Progress &progress,
                           ProtocolMsgCallback *messages)
{
    const QString fileType = protocol.JobFileType();
    QStringList extensions = protocol.JobFileFilters();
    QString folder, lastExtension, lastExport;
    device.GetString("LastMachineFilePath", folder);
    device.GetString("LastMachineFileExtension", lastExtension);
    device.GetString("LastExportExt", lastExport);
    const QString filter = saveFilter(fileType, extensions, lastExport);

    QString name = QFileInfo(projectPath).completeBaseName();
    // The round trip through the local 8-bit encoding replaces characters that encoding lacks, so
    // the proposed name holds just what it can express.
    name = QString::fromLocal8Bit(name.toLocal8Bit());
    if (name == QLatin1String("<untitled>"))
        name.clear();
    const QStringList chosen = showFileDialog(parent, tr("Save %1").arg(fileType), {filter}, folder, FileDialog_Save,
                                              name, extensions.value(0));
    if (chosen.isEmpty() || chosen.first().isEmpty())
        return false;
    QString path = chosen.first();
    const QFileInfo info(path);
    device.SetString("LastMachineFilePath", info.absolutePath());
    device.SetString("LastMachineFileExtension", lastExtension);
    if (info.suffix().isEmpty()) {
        // Takes the first extension out of a filter text: "GCode (*.nc *.gc)" gives nc, so a typed
        // name part becomes part.nc. Without a match the path keeps no extension.
        const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("\\(\\*\\.([^ )]+)")).match(lastExtension);
        if (m.hasMatch())
            path += QLatin1Char('.') + m.captured(1);
    }
    device.SetString("LastExportExt", QFileInfo(path).suffix());

    QString reason;
    if (!writeJobFile(path, bytes, progress, &reason)) {
        const QString text =
            tr("%1 was unable to write to '%2'").arg(QLatin1String(ProductName), path) + QStringLiteral("\n") + reason;
        qWarning().noquote() << text;
        // An empty status text clears the line, queued behind any success still on its way.
        if (messages)
            messages->PostMessage(QString(), ProtocolMsgCallback::MsgStatus);
        ShowCriticalMessage(tr("Save failed"), text, false, true, parent);
        return false;
    }
    return true;
}

bool MachineFiles::sendMachineFile(Protocol &protocol, const QByteArray &targetName, const QString &projectPath,
                                   const QString &folder, bool upload, QWidget *parent, QString *chosenFolder)
{
    // Stops only when the protocol can neither send nor find a connection; either one is enough to
    // go on.
    if (!protocol.CanSend() && !protocol.ConnectionAvailable()) {
        ShowCriticalMessage(tr("No device found"), tr("The laser does not appear to be connected to your computer"),
                            false, true, parent);
        return false;
    }
    const QString fileType = protocol.JobFileType();
    QStringList patterns;
    for (const QString &ext : protocol.JobFileFilters())
        patterns << QStringLiteral("*.") + ext;
    const QString filter = fileType + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
    const QStringList chosen = showFileDialog(parent, tr("Open %1").arg(fileType), {filter}, folder, FileDialog_Open);
    if (chosen.isEmpty() || chosen.first().isEmpty())
        return false;
    const QString path = chosen.first();
    if (chosenFolder)
        *chosenFolder = QFileInfo(path).absolutePath();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        ShowCriticalMessage(tr("Open failed"), tr("%1 was unable to open '%2'").arg(QLatin1String(ProductName), path),
                            false, true, parent);
        return false;
    }
    const QByteArray bytes = file.readAll();
    if (bytes.isEmpty())
        return false;
    // The target name is global to the protocol, so the file's upper-case base name is set just
    // for this transfer. The call after the transfer puts the project's name back whatever the
    // result was.
    protocol.SetJobTarget(QFileInfo(path).completeBaseName().toUpper().toLocal8Bit(), projectPath);
    const int result = upload ? protocol.UploadFile(bytes, true, false) : protocol.SendJob(bytes, 1, false);
    protocol.SetJobTarget(targetName, projectPath);
    // A refused transfer is not silent: the user would wait for a job that never comes.
    if (result == Protocol::TransferFailed)
        ShowCriticalMessage(tr("Transfer failed"),
                            tr("There was a problem sending data to the laser.\nThe machine may be busy or paused."),
                            false, true, parent);
    return result == Protocol::TransferDone;
}

QString MachineFiles::jobLogPath()
{
    return DocumentsDir() + QStringLiteral("/%1Jobs.csv").arg(QLatin1String(ProductName));
}

// Leaves plain values as they are. A value such as 5" disc comes out as "5"" disc", since a quote
// inside a quoted field must be doubled.
QString MachineFiles::csvField(const QString &value)
{
    static const QRegularExpression special(QStringLiteral("[,\"\r\n]"));
    if (!value.contains(special))
        return value;
    QString quoted = value;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

bool MachineFiles::writeJobLog(const QString &logPath, const QDateTime &when, const QString &device,
                               const QString &project, const QString &sentFile)
{
    // Asked before the file is opened, because opening for append creates it and a new log would
    // then get no header.
    const bool existed = QFile::exists(logPath);
    QFile file(logPath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return false;
    QTextStream out(&file);
    out.setCodec("UTF-8");
    if (!existed)
        out << jobLogHeader() << '\n';
    out << csvField(when.toString(Qt::ISODate)) << ',' << csvField(device) << ',' << csvField(project) << ','
        << csvField(sentFile) << '\n';
    // Pushes the buffered text out before the status is read, so that a failed write shows in the
    // result.
    out.flush();
    return out.status() == QTextStream::Ok;
}

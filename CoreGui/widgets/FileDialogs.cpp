/*
 * Shows open and save dialogs and returns the chosen paths. RunFileDialog() takes the answer from
 * an active DialogScript if there is one; otherwise it tries the helper program when the settings
 * call for it, and uses Qt's own dialog when the helper is not wanted or cannot do the job.
 * Whichever way a save path comes, AddSaveExtension() then completes it. The settings source and
 * the helper path are shared by the whole program and read anew for each dialog that needs them.
 */
#include "FileDialogs.h"

#include "AppFolders.h"
#include "DebugLog.h"
#include "DialogScript.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryFile>
#include <QWidget>

namespace {

std::function<FileDialogSettings()> settingsSource;
QString helperPathOverride;

// Turns "Text (*.txt *.md)" into "txt" and "md". A pattern without a leading "*." stays whole, so
// "*" stays "*".
QStringList patternExtensions(const QString &filter)
{
    QStringList out;
    for (QString p : FilterPatternPart(filter).split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        if (p.startsWith(QLatin1String("*.")))
            p.remove(0, 2);
        out.append(p);
    }
    return out;
}

bool anyFilterNames(const QStringList &filters, const QString &suffix)
{
    for (const QString &f : filters)
        if (patternExtensions(f).contains(suffix, Qt::CaseInsensitive))
            return true;
    return false;
}

// Nothing ends the request with an empty result; Fallback makes RunFileDialog() open the Qt dialog
// instead.
enum class HelperResult { Answered, Nothing, Fallback };

// Runs the helper with a private request file; the answer comes back in the same file.
HelperResult runHelper(QWidget *parent, const QString &caption, const QStringList &filters, int &filterIndex,
                       const QString &folder, int mode, const QString &defaultName,
                       const QString &defaultExtension, QStringList &result)
{
    const QString helper = FileDialogHelperPath();
    if (!QFileInfo::exists(helper)) {
        if (DebugLogging())
            qDebug() << "ZTFileDialog not found at" << helper;
        return HelperResult::Fallback;
    }
    // A random, owner-only name: a fixed name in the shared temporary folder could be a link
    // another user planted there.
    QTemporaryFile request(QDir::tempPath() + QStringLiteral("/ZentrelFileDialog_XXXXXX.txt"));
    if (!request.open()) {
        if (DebugLogging())
            qDebug() << "ZTFileDlg temporary file open failed";
        return HelperResult::Fallback;
    }
    const quint64 window = parent ? quint64(parent->window()->effectiveWinId()) : 0;
    request.write(FileDialogRequest(window, caption, filters, filterIndex, folder, mode, defaultName,
                                    defaultExtension));
    // Closing flushes the request for the helper to read. The file itself stays until request goes
    // out of scope, after the answer has been read.
    request.close();

    QProcess process;
    const QStringList args{request.fileName()};
    process.start(helper, args);
    if (!process.waitForStarted(30000))
        return HelperResult::Fallback;
    // Short waits with events handled in between keep the program's windows painting while the
    // helper is open. waitForFinished() also returns false when the process is no longer running,
    // hence the state check.
    while (!process.waitForFinished(20)) {
        if (process.state() == QProcess::NotRunning)
            break;
        QCoreApplication::processEvents();
    }
    if (process.exitStatus() != QProcess::NormalExit) {
        if (DebugLogging())
            qDebug() << "ZTFileDlg process launch error" << process.error() << process.errorString() << "Args:" << args;
        return HelperResult::Fallback;
    }
    // The exit code is the chosen filter, or a negative code as one byte.
    const int code = qint8(quint8(process.exitCode()));
    // Exit code 255 becomes -1 and counts as no choice; 2 means the third filter. One signed byte
    // leaves room for indexes 0 to 127.
    if (code < 0)
        return HelperResult::Nothing;
    QFile answer(request.fileName());
    if (!answer.open(QIODevice::ReadOnly))
        return HelperResult::Nothing;
    QStringList paths;
    for (bool first = true; !answer.atEnd(); first = false) {
        QByteArray line = answer.readLine();
        if (first && line.startsWith("\xEF\xBB\xBF"))
            line.remove(0, 3);
        // Only the line end goes: blanks at either end belong to the file's name.
        if (line.endsWith('\n'))
            line.chop(1);
        if (line.endsWith('\r'))
            line.chop(1);
        const QString text = QString::fromUtf8(line);
        // The request's own first line still in place shows that the helper wrote no answer, so
        // the Qt dialog takes over.
        if (first && text.trimmed() == QLatin1String("ZTDLG"))
            return HelperResult::Fallback;
        if (text.isEmpty())
            continue;
        // '\' is a name character here: no separator conversion.
        paths.append(text);
    }
    // The caller's filter index changes only on success, so a fallback starts from the index first
    // asked for.
    filterIndex = code;
    result = paths;
    return HelperResult::Answered;
}

QStringList runQtDialog(QWidget *parent, const QString &caption, const QStringList &filters, int &filterIndex,
                        const QString &folder, int mode, const QString &defaultName, bool bypass)
{
    QFileDialog dialog(parent, caption, folder);
    dialog.setNameFilters(filters);
    if (filterIndex >= 0 && filterIndex < filters.size())
        dialog.selectNameFilter(filters.at(filterIndex));
    if (mode == FileDialog_Save) {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        if (!defaultName.isEmpty())
            dialog.selectFile(defaultName);
    } else {
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(mode == FileDialog_OpenMany ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    }
    if (bypass)
        dialog.setOption(QFileDialog::DontUseNativeDialog);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    // Written only after acceptance, so cancelling leaves the caller's index alone. A filter not
    // found in the list gives -1, and AddSaveExtension() then has no filter to take an extension
    // from.
    filterIndex = filters.indexOf(dialog.selectedNameFilter());
    QStringList paths;
    for (const QString &path : dialog.selectedFiles())
        paths.append(QDir::fromNativeSeparators(path));
    return paths;
}

} // namespace

void SetFileDialogSettingsSource(std::function<FileDialogSettings()> source)
{
    settingsSource = std::move(source);
}

void SetFileDialogHelperPath(const QString &path)
{
    helperPathOverride = path;
}

QString FileDialogHelperPath()
{
    return helperPathOverride.isEmpty() ? AppDir() + QStringLiteral("/ZTFileDialog") : helperPathOverride;
}

QString FilterPatternPart(const QString &filter)
{
    const int open = filter.indexOf(QLatin1Char('('));
    if (open < 0)
        return QString();
    QString part = filter.mid(open + 1);
    part.chop(1);
    return part.replace(QLatin1Char(' '), QLatin1Char(';'));
}

QByteArray FileDialogRequest(quint64 parentWindow, const QString &caption, const QStringList &filters,
                             int filterIndex, const QString &folder, int mode, const QString &defaultName,
                             const QString &defaultExtension)
{
    // The first line doubles as the mark by which runHelper() sees an untouched request. A save
    // adds M:S and no O line, while an open tells one file from several by O:S or O:M.
    QString text = QStringLiteral("ZTDLG\nH:%1\n").arg(parentWindow);
    if (mode == FileDialog_Save)
        text += QStringLiteral("M:S\n");
    else
        text += mode == FileDialog_OpenMany ? QStringLiteral("M:O\nO:M\n") : QStringLiteral("M:O\nO:S\n");
    text += QStringLiteral("T:") + caption + QLatin1Char('\n');
    if (!defaultExtension.isEmpty())
        text += QStringLiteral("E:") + defaultExtension + QLatin1Char('\n');
    // Each filter becomes its full text and its patterns joined by '|': "Text (*.txt)" gives "Text
    // (*.txt)|*.txt".
    QStringList pairs;
    for (const QString &f : filters)
        pairs.append(f + QLatin1Char('|') + FilterPatternPart(f));
    text += QStringLiteral("F:") + pairs.join(QLatin1Char('|')) + QLatin1Char('\n');
    text += QStringLiteral("I:%1\n").arg(filterIndex);
    text += QStringLiteral("P:") + folder + QLatin1Char('\n');
    if (!defaultName.isEmpty())
        text += QStringLiteral("N:") + defaultName + QLatin1Char('\n');
    return text.toUtf8();
}

QString AddSaveExtension(const QString &chosen, const QStringList &filters, int filterIndex,
                         const QString &defaultExtension)
{
    const QFileInfo info(chosen);
    const QString suffix = info.suffix();
    if (!defaultExtension.isEmpty()) {
        QString out = chosen;
        // Rebuilding from the parts drops a trailing dot: "/a/report." with "txt" gives
        // "/a/report.txt". A suffix that neither equals the default nor appears in a filter is
        // taken as part of the name, so "report.v2" becomes "report.v2.txt", while "data.csv"
        // stays when a filter lists "*.csv".
        if (suffix.isEmpty())
            out = info.absolutePath() + QLatin1Char('/') + info.completeBaseName() + QLatin1Char('.') + defaultExtension;
        else if (suffix.compare(defaultExtension, Qt::CaseInsensitive) != 0 && !anyFilterNames(filters, suffix))
            out += QLatin1Char('.') + defaultExtension;
        return QFileInfo(out).absoluteFilePath();
    }
    if (filterIndex < 0 || filterIndex >= filters.size())
        return chosen;
    const QStringList first = patternExtensions(filters.at(filterIndex));
    const QString extension = first.isEmpty() ? QString() : first.first();
    // A pattern such as "*" or "*.*" names no real extension, so the name stays as chosen.
    if (extension.isEmpty() || extension.contains(QLatin1Char('*')))
        return chosen;
    // The extension of any filter is accepted, not just the selected one's: with "Text (*.txt)"
    // selected and "*.csv" in another filter, "a.csv" stays and "a.v2" becomes "a.v2.txt".
    if (suffix.isEmpty() || !anyFilterNames(filters, suffix))
        return chosen + QLatin1Char('.') + extension;
    return chosen;
}

void AppendFilterExtension(QString &name, QString &extension, const QString &selectedFilter)
{
    // A given extension wins, and name is then left as it is.
    if (!extension.isEmpty())
        return;
    const int at = selectedFilter.indexOf(QLatin1String("(*."));
    if (at < 0)
        return;
    const int start = at + 3;
    int end = start;
    // Only the first pattern: "(*.ztrl *.ztrl2)" gives "ztrl".
    while (end < selectedFilter.size() && selectedFilter.at(end) != QLatin1Char(')')
           && selectedFilter.at(end) != QLatin1Char(' ') && selectedFilter.at(end) != QLatin1Char(';'))
        ++end;
    extension = selectedFilter.mid(start, end - start);
    if (extension.isEmpty())
        return;
    // A name ending in a dot gets no second one: "report." and "txt" give "report.txt".
    if (!name.endsWith(QLatin1Char('.')))
        name += QLatin1Char('.');
    name += extension;
}

QStringList RunFileDialog(QWidget *parent, const QString &caption, const QStringList &filters, int &filterIndex,
                          const QString &folder, int mode, const QString &defaultName,
                          const QString &defaultExtension)
{
    QStringList result;
    if (DialogScript *script = DialogScript::active()) {
        script->lastName = defaultName;
        result = script->takeFileAnswer(caption, filters, folder);
    } else {
        const FileDialogSettings settings = settingsSource ? settingsSource() : FileDialogSettings();
        // With no preferences the helper is tried first. Otherwise it needs useExternalFileDialog
        // on and bypassSystemDialogs off; the latter also turns off native dialogs in the Qt one.
        const bool useHelper = !settings.havePrefs || (settings.useExternalFileDialog && !settings.bypassSystemDialogs);
        HelperResult helper = HelperResult::Fallback;
        if (useHelper)
            helper = runHelper(parent, caption, filters, filterIndex, folder, mode, defaultName, defaultExtension, result);
        if (helper == HelperResult::Fallback)
            result = runQtDialog(parent, caption, filters, filterIndex, folder, mode, defaultName,
                                 settings.bypassSystemDialogs);
    }
    // Scripted answers pass through here too, with filterIndex still as the caller set it. The
    // index must be final by now, since it picks the extension when defaultExtension is empty.
    if (mode == FileDialog_Save && !result.isEmpty())
        result[0] = AddSaveExtension(result.first(), filters, filterIndex, defaultExtension);
    return result;
}

QStringList showFileDialog(QWidget *parent, const QString &caption, const QStringList &filters,
                           const QString &folder, int mode, const QString &defaultName,
                           const QString &defaultExtension)
{
    int index = 0;
    return RunFileDialog(parent, caption, filters, index, folder, mode, defaultName, defaultExtension);
}

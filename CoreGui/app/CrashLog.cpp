/*
 * Prepares the parts of a crash log while the program runs, so that little is left to do at the
 * crash itself. RunMainGuarded gives CrashSignals the log path and header and hooks the undo
 * history, whose change callback then renews the tail. PrepareCrashLog installs again once the
 * marker path is known. On terminate the trace goes between header and tail, and the marker
 * carries the outcome to the next start, which shows it as a message.
 */
#include "CrashLog.h"

#include "AppFolders.h"
#include "CrashSignals.h"
#include "DebugLog.h"
#include "DialogScript.h"
#include "GlobalTables.h"
#include "UndoManager.h"
#include "UndoNode.h"
#include "Version.h"

#define BOOST_STACKTRACE_LINK
#define BOOST_STACKTRACE_USE_BACKTRACE
#include <boost/stacktrace.hpp>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QStandardPaths>

#include <exception>
#include <unistd.h>

QByteArray CrashTraceLine(const void *address, const std::string &name, std::size_t line)
{
    if (!address)
        return "(No Symbols: PC == 0)";
    QByteArray out = name.empty() ? QByteArray("<couldn't map PC to fn name>") : QByteArray::fromStdString(name);
    if (line > 0)
        out += "  (" + QByteArray::number(qulonglong(line)) + ")";
    return out + '\n';
}

namespace {

constexpr int MaxFrames = 16;

// The frames up to the program's "main", at most MaxFrames of them.
QByteArray CrashTraceLines(const boost::stacktrace::stacktrace &frames)
{
    QByteArray out;
    int k = 0;
    for (const boost::stacktrace::frame &f : frames) {
        // Counted before the name is looked up, so a stack in which "main" is never found ends
        // after 16 frames.
        if (k++ >= MaxFrames)
            break;
        const std::string name = f.address() ? f.name() : std::string();
        out += CrashTraceLine(f.address(), name, f.address() ? f.source_line() : 0);
        // Tested after the line is added, so "main" itself is the last one in the trace.
        if (name == "main")
            break;
    }
    return out;
}

// The cast is unchecked: each node in the list must be an UndoNode. An empty list adds nothing and
// leaves the heading alone.
void appendNames(QByteArray &out, const MinList &list)
{
    for (MinNode *n = list.head; n; n = n->next)
        out += "\n" + static_cast<UndoNode *>(n)->name().toUtf8();
}

void onHistoryChanged()
{
    RefreshCrashHistory();
}

// A terminate handler must not return. It leaves through _exit, which runs no static destructors
// or atexit functions on the broken state.
[[noreturn]] void onTerminate()
{
    QByteArray trace = "Terminate: ";
    if (std::exception_ptr current = std::current_exception()) {
        try {
            // Rethrowing is the way to learn the type; an exception not derived from
            // std::exception has no text to add.
            std::rethrow_exception(current);
        } catch (const std::exception &e) {
            trace += "uncaught exception: ";
            trace += e.what();
        } catch (...) {
            trace += "uncaught exception";
        }
    } else {
        trace += "no exception";
    }
    trace += '\n';
    trace += CrashTraceLines(boost::stacktrace::stacktrace());
    const bool written = WriteCrashLog(trace);
    // Comes after the log, because the marker records whether that could be written.
    CrashSignals::writeMarker(written);
    CrashSignals::writeDebugLine("Crash: terminate");
    _exit(1);
}

} // namespace

QString CrashLogPath()
{
    const QString name = QStringLiteral("/Zentrel_Crash_Log.txt");
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    // xdg-user-dirs switches a folder off by pointing it at the home folder, so such a desktop
    // counts as none.
    if (!desktop.isEmpty() && QFileInfo(desktop).isDir() && desktop != QDir::homePath())
        return desktop + name;
    const QString documents = DocumentsDir();
    // Opening a file for writing does not create its folder.
    QDir().mkpath(documents);
    return documents + name;
}

QString CrashMarkerPath()
{
    return CachedPrefsDir() + QStringLiteral("/LastCrash.txt");
}

QByteArray CrashLogHeader()
{
    return QByteArray("Crash Log Stack Trace for ") + ProductName + " v" + AppVersion + ":\n\n ";
}

QByteArray CrashLogTail(const UndoManager &history, const QString &supportData)
{
    QByteArray out = "\n\nUndo Stack:\n";
    appendNames(out, history.undoList);
    out += "\n\nRedo Stack:\n";
    appendNames(out, history.redoList);
    if (!supportData.isEmpty())
        out += "\n\nSupport Data:\n" + supportData.toUtf8() + "\n\n";
    return out;
}

void RefreshCrashHistory()
{
    CrashSignals::setTail(CrashLogTail(GlobalUndoManager, SupportDataText));
}

bool WriteCrashLog(const QByteArray &trace)
{
    // Takes path, header and tail from CrashSignals, so install must have run before.
    QFile file(QFile::decodeName(CrashSignals::logPath()));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    file.write(CrashSignals::header());
    file.write(trace);
    file.write(CrashSignals::tail());
    file.close();
    // Buffered data may reach the disk only at the close, so the result is read after it.
    return file.error() == QFileDevice::NoError;
}

QString TakeEarlierCrashMessage()
{
    return TakeEarlierCrashMessage(CrashMarkerPath());
}

QString TakeEarlierCrashMessage(const QString &markerPath)
{
    QFile marker(markerPath);
    if (!marker.open(QIODevice::ReadOnly))
        return QString();
    const QByteArray text = marker.readAll();
    marker.close();
    // Removed before the text is checked, so a malformed marker goes too and no message comes
    // twice.
    marker.remove();
    // The flag stands before the first line end and the log path after it: "1", a line end and
    // "/tmp/a.txt" report a log written to /tmp/a.txt. An empty marker gives no message.
    const int cut = text.indexOf('\n');
    if (cut < 0)
        return QString();
    const QString path = QFile::decodeName(text.mid(cut + 1));
    // A log that could not be written is not claimed.
    if (text.left(cut) != "1")
        return QStringLiteral("Zentrel has crashed, but the crash log could not be written to\n%1").arg(path);
    return QStringLiteral("Zentrel has crashed and a crash log has been written to\n%1\n"
                          "Please send that file and a short description of what you were doing, to "
                          "our support.").arg(path);
}

void ShowCrashMessage(const QString &title, const QString &format, const QString &argument)
{
    // Null, not empty, means no argument: an empty string is still filled in for %1.
    const QString text = argument.isNull() ? format : format.arg(argument);
    // An active script takes the message, so no modal box waits for a click.
    if (DialogScript *script = DialogScript::active()) {
        script->note(title, text);
        return;
    }
    QMessageBox box(QMessageBox::NoIcon, title, text, QMessageBox::Ok);
    box.setDefaultButton(QMessageBox::Ok);
    box.exec();
}

void PrepareCrashLog()
{
    CrashSignals::install(QFile::encodeName(CrashLogPath()), QFile::encodeName(CrashMarkerPath()),
                          CrashLogHeader());
    RefreshCrashHistory();
}

int RunMainGuarded(int argc, char **argv, int (*mainFunction)(int, char **))
{
    // The preferences folder (and so the marker) is known once the application object exists:
    // PrepareCrashLog completes the paths then.
    CrashSignals::install(QFile::encodeName(CrashLogPath()), QByteArray(), CrashLogHeader());
    CrashSignals::setDebugLogFdSource(&DebugLogFd);
    GlobalUndoManager.historyChanged = &onHistoryChanged;
    RefreshCrashHistory();
    // Set before mainFunction runs, so an exception that nothing in it catches ends in the log.
    std::set_terminate(&onTerminate);
    const int code = mainFunction(argc, argv);
    KeepCallerFrame();
    return code;
}

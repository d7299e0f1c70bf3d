#pragma once

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <string>

class UndoManager;

// The crash log: "Zentrel_Crash_Log.txt" on the desktop (else in the documents folder) with the
// stack, the undo and redo step names and the support data, and the message at the next start.

// Installs the fatal-signal and terminate handlers, then runs mainFunction; a crash ends the
// process with exit code 1 after the log is written.
int RunMainGuarded(int argc, char **argv, int (*mainFunction)(int, char **));

// Called right after a call whose frame the crash trace must show ("main", RunMainGuarded): with
// nothing after it, an optimised build makes that call a jump and the caller's frame is gone.
inline void KeepCallerFrame()
{
    asm volatile("" ::: "memory");
}

// Completes the handlers' paths once the application object exists.
void PrepareCrashLog();
QString CrashLogPath();
// Where a crash leaves word for the next start.
QString CrashMarkerPath();
QByteArray CrashLogHeader();
// One frame of the trace: the function's name (a placeholder without one), its line when known,
// then a line end; "(No Symbols: PC == 0)" alone for a null address.
QByteArray CrashTraceLine(const void *address, const std::string &name, std::size_t line);
// "Undo Stack:", "Redo Stack:" and, when there is support data, "Support Data:".
QByteArray CrashLogTail(const UndoManager &history, const QString &supportData);
// Prepares the tail again from the program's history and support data; called on every change.
void RefreshCrashHistory();
// Writes the log in normal context (the terminate handler); false when it could not be written.
bool WriteCrashLog(const QByteArray &trace);
// The message for a crash of the previous run, or empty; the marker is removed.
QString TakeEarlierCrashMessage();
QString TakeEarlierCrashMessage(const QString &markerPath);
// Modal, no icon, no parent, one OK button; format is filled with argument when it is given.
void ShowCrashMessage(const QString &title, const QString &format, const QString &argument = QString());

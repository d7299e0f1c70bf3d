#pragma once

#include <QString>
#include <QtGlobal>

class QMessageLogContext;
class QMutex;

// Debug logging to "ZentrelLog.txt" in the documents folder: while it is on, every Qt message
// is appended there with a time stamp and a kind letter, then passed to the previous handler.

// The log flag: other code emits its diagnostic lines only while it is set.
bool DebugLogging();
// A diagnostic line, written only while the log flag is set.
void DebugLine(const char *text);
// Returns false when the log file cannot be opened (logging then stays off).
bool SetDebugLogging(bool on);
// Installs LogMessageHandler and keeps the handler it replaces.
void InstallLogMessageHandler();
void LogMessageHandler(QtMsgType type, const QMessageLogContext &context, const QString &text);
QString DebugLogPath();
// The open log's file descriptor, or -1; safe to read in a signal handler.
int DebugLogFd();
// Serialises whole lines of the log and its open and close.
extern QMutex LogMutex;
// One log line, without the trailing newline.
QByteArray FormatLogLine(QtMsgType type, const QMessageLogContext &context, const QString &text,
                         int hour, int minute, int second, int msec);

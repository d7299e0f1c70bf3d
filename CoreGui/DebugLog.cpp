#include "DebugLog.h"

#include "AppFolders.h"
#include "GlobalTables.h"
#include "Version.h"

#include <QDate>
#include <QDir>
#include <QDebug>
#include <QFile>
#include <QMutex>
#include <QMutexLocker>
#include <QTime>

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace {

std::atomic<bool> logFlag{false};
std::atomic<QtMessageHandler> previousHandler{nullptr};
// Guarded by LogMutex: every write, the open and the close take it, so a line is one unit
// and nobody writes to a file being closed.
FILE *logFile = nullptr;
// The descriptor of logFile, read without a lock by the crash handler.
std::atomic<int> logFd{-1};

char kindLetter(QtMsgType type)
{
    switch (type) {
    case QtDebugMsg: return 'D';
    case QtWarningMsg: return 'W';
    case QtCriticalMsg: return 'C';
    case QtFatalMsg: return 'F';
    default: return 'I';
    }
}

void passOn(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    const QtMessageHandler previous = previousHandler.load();
    if (previous)
        previous(type, context, text);
    else
        qt_message_output(type, context, text);
}

} // namespace

QMutex LogMutex;

bool DebugLogging()
{
    return logFlag.load();
}

int DebugLogFd()
{
    return logFd.load();
}

QString DebugLogPath()
{
    return DocumentsDir() + QStringLiteral("/%1Log.txt").arg(QLatin1String(ProductName));
}

void DebugLine(const char *text)
{
    if (DebugLogging())
        qDebug() << text;
}

bool SetDebugLogging(bool on)
{
    if (!on) {
        logFlag = false;
        QMutexLocker lock(&LogMutex);
        if (logFile) {
            logFd = -1;
            std::fclose(logFile);
            logFile = nullptr;
        }
        return true;
    }
    {
        QMutexLocker lock(&LogMutex);
        if (!logFile) {
            // A fresh account may have no documents folder yet.
            QDir().mkpath(DocumentsDir());
            // The local file-name encoding, not Latin-1, so any documents folder can be opened.
            logFile = std::fopen(QFile::encodeName(DebugLogPath()).constData(), "a");
            if (!logFile)
                return false;
            logFd = fileno(logFile);
        }
    }
    logFlag = true;
    qDebug() << ProgramDisplayName << QDate::currentDate().toString(Qt::TextDate);
    return true;
}

void InstallLogMessageHandler()
{
    const QtMessageHandler previous = qInstallMessageHandler(LogMessageHandler);
    if (previous != LogMessageHandler)
        previousHandler = previous;
}

QByteArray FormatLogLine(QtMsgType type, const QMessageLogContext &context, const QString &text,
                         int hour, int minute, int second, int msec)
{
    const QByteArray local = text.toLocal8Bit();
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%02d:%02d:%02d.%03d  %c: ", hour, minute, second, msec,
                  kindLetter(type));
    QByteArray line(stamp);
    line += local;
    if (context.function)
        line += " (" + QByteArray(context.function) + ':' + QByteArray::number(context.line) + ')';
    return line;
}

void LogMessageHandler(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (logFlag.load()) {
        const QTime now = QTime::currentTime();
        const QByteArray line = FormatLogLine(type, context, text, now.hour(), now.minute(),
                                              now.second(), now.msec());
        QMutexLocker lock(&LogMutex);
        if (logFile) {
            std::fwrite(line.constData(), 1, size_t(line.size()), logFile);
            std::fputc('\n', logFile);
            // Each line goes to the file at once: a program that is killed or crashes keeps its
            // last lines, the ones that explain it.
            std::fflush(logFile);
        }
    }
    passOn(type, context, text);
    if (type == QtFatalMsg)
        std::abort();
}

#pragma once

#include <QByteArray>

// The fatal-signal side of the crash log. Everything the handler writes is prepared beforehand
// in plain buffers: a handler that runs on a corrupted heap may only open, write and close.
class CrashSignals
{
public:
    // Installs the handlers for SIGSEGV, SIGBUS, SIGFPE, SIGILL and SIGABRT on an alternate
    // stack, and warms up backtrace() so that its first call does not load a library.
    // header opens the log; markerPath names the file the next start reads.
    static void install(const QByteArray &logPath, const QByteArray &markerPath, const QByteArray &header);
    // The log's text after the frames (history, support data). Swapped in by an atomic index,
    // so a signal during the refresh still finds a whole text.
    static void setTail(const QByteArray &tail);
    // Gives the debug log's descriptor, or -1: the handler appends a line naming the signal.
    // The source must be safe to call in a signal handler.
    static void setDebugLogFdSource(int (*source)());

    static QByteArray logPath();
    static QByteArray markerPath();
    static QByteArray header();
    static QByteArray tail();

    // The marker's text: "1\n<log path>" when the log was written, "0\n<log path>" when not.
    static QByteArray markerText(bool written, const QByteArray &logPath);
    // Writes the marker file; safe in a signal handler.
    static void writeMarker(bool written);
    // Appends a line to the debug log, when one is open; safe in a signal handler.
    static void writeDebugLine(const char *text);
    static const char *signalName(int signal);
};

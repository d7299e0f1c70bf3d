/*
 * Collects the text of Qt's log messages through a process-wide handler and lets a test count them
 * or block until one arrives. The handler is a plain function, so the lines live in one static
 * state shared by every instance; a new instance empties it, so use one at a time.
 */
#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <chrono>
#include <condition_variable>
#include <mutex>

// The messages written while it lives, from any thread; a test waits for the one it expects.
class LogWatch
{
public:
    LogWatch()
    {
        std::lock_guard<std::mutex> lock(state().mutex);
        state().lines.clear();
        previous = qInstallMessageHandler(capture);
    }
    ~LogWatch() { qInstallMessageHandler(previous); }

    int count(const QString &part) const
    {
        std::lock_guard<std::mutex> lock(state().mutex);
        return countLocked(part);
    }
    // True once at least n lines holding part were written; false after the deadline.
    bool waitFor(const QString &part, int n = 1, int timeoutMs = 20000) const
    {
        std::unique_lock<std::mutex> lock(state().mutex);
        // The condition is checked before sleeping, so lines already written count. To wait for a
        // further one, pass the present count plus one.
        return state().changed.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                        [&] { return countLocked(part) >= n; });
    }
    QStringList lines() const
    {
        std::lock_guard<std::mutex> lock(state().mutex);
        return state().lines;
    }

private:
    struct State
    {
        std::mutex mutex;
        std::condition_variable changed;
        QStringList lines;
    };
    static State &state()
    {
        static State s;
        return s;
    }
    // The caller holds the mutex. A line counts once, however often it contains part.
    static int countLocked(const QString &part)
    {
        int n = 0;
        for (const QString &l : state().lines)
            n += l.contains(part) ? 1 : 0;
        return n;
    }
    // Runs on the thread that logs. The message is not passed on to the previous handler.
    static void capture(QtMsgType, const QMessageLogContext &, const QString &text)
    {
        {
            std::lock_guard<std::mutex> lock(state().mutex);
            state().lines << text;
        }
        state().changed.notify_all();
    }
    QtMessageHandler previous;
};

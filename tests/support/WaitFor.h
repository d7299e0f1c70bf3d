#pragma once

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QTest>
#include <QSignalSpy>
#include <QThread>
#include <QTimer>

// Polls while the code under test works on threads of its own; the test thread runs no event
// loop meanwhile. False after a generous deadline.
template <class Predicate>
bool waitUntil(Predicate done, int timeoutMs = 10000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QThread::msleep(2);
    }
    return true;
}

// Spins the event loop until ready() holds; false after a generous deadline.
template <typename F>
bool waitFor(F ready, int timeoutMs = 30000)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!ready()) {
        if (deadline.hasExpired())
            return false;
        QTest::qWait(20);
    }
    return true;
}

// Runs the event loop until a precise timer of ms, started now, has fired. Timers fire in the
// order they are due, so every timer already running with a shorter interval has fired by
// then, however slow the machine: a "nothing happened" check after it cannot be cut short the
// way a fixed wait's last pass can.
inline bool runEventsPast(int ms)
{
    QTimer marker;
    marker.setSingleShot(true);
    marker.setTimerType(Qt::PreciseTimer);
    QSignalSpy fired(&marker, &QTimer::timeout);
    marker.start(ms);
    return fired.wait(ms + 30000);
}

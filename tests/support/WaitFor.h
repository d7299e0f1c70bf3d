#pragma once

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QTest>
#include <QThread>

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

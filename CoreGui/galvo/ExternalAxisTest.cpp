/*
 * Moves an external motor out and back through the protocol, holding the caller in a nested event
 * loop between the two moves, so clicks and timers still arrive meanwhile and the protocol must
 * outlive the call.
 */
#include "ExternalAxisTest.h"

#include "Protocol.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

int externalAxisTestSteps(const ExternalAxisTestMove &move)
{
    const int d = int(move.distance);
    return move.reverse ? -d : d;
}

int externalAxisWaitLimitMs(const ExternalAxisTestMove &move)
{
    // A top speed of 0 counts as 1, which keeps the division defined. 6400 steps at 3200 with a
    // ramp of 100 give 2000 + 200 + 250 = 2450 ms.
    const float speed = move.maxSpeed > 0 ? float(move.maxSpeed) : 1.0f;
    return int(move.distance / speed * 1000.0f + float(2 * move.accelTime)) + 250;
}

void waitInEventLoop(int ms, const std::function<bool()> &done)
{
    QElapsedTimer clock;
    clock.start();
    // With an empty done, this is a plain wait.
    auto finished = [&] { return clock.elapsed() >= ms || (done && done()); };
    if (finished())
        return;
    QEventLoop loop;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (finished())
            loop.quit();
    });
    poll.start();
    loop.exec();
}

bool runExternalAxisTest(Protocol *protocol, const ExternalAxisTestMove &move, int pauseMs)
{
    if (!protocol)
        return false;
    const int d = externalAxisTestSteps(move);
    if (!protocol->MoveExternalAxis(move.axis, move.minSpeed, move.maxSpeed, move.accelTime, d, true))
        return false;
    waitInEventLoop(externalAxisWaitLimitMs(move),
                    [protocol] { return protocol->ExternalAxisReady() && !protocol->IsBusy(); });
    waitInEventLoop(pauseMs, nullptr);
    protocol->MoveExternalAxis(move.axis, move.minSpeed, move.maxSpeed, move.accelTime, -d, true);
    return true;
}

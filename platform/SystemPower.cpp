/*
 * Keeps the timer hold count, the sleep inhibitor and the display registration as process-wide
 * state behind free functions. The timer and sleep functions share one mutex. The sleep block
 * itself is an open file descriptor from logind, taken by AllowSystemSleep(false) and given up by
 * AllowSystemSleep(true); at most one is held, so these calls are not counted, unlike those of
 * HoldTimerResolution.
 */
#include "SystemPower.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusUnixFileDescriptor>
#include <QMutex>
#include <QMutexLocker>
#include <QObject>
#include <QPointer>

#include <unistd.h>

namespace {

QMutex &timerMutex()
{
    static QMutex m;
    return m;
}

bool timersLinked = false;
int holdCount = 0;
bool periodRaised = false;
int inhibitorFd = -1;
QPointer<QObject> displayWindow;
bool displayRegistered = false;

// Returns a descriptor the caller must close, or -1 on failure. The call waits up to 2000 ms for
// logind, and AllowSystemSleep makes it with timerMutex held, so the other locked functions can
// wait as long.
int takeSleepInhibitor()
{
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected())
        return -1;
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.login1"),
                                                       QStringLiteral("/org/freedesktop/login1"),
                                                       QStringLiteral("org.freedesktop.login1.Manager"),
                                                       QStringLiteral("Inhibit"));
    call << QStringLiteral("sleep:idle") << QStringLiteral("Zentrel") << QStringLiteral("A laser job is running")
         << QStringLiteral("block");
    const QDBusMessage reply = bus.call(call, QDBus::Block, 2000);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return -1;
    const QDBusUnixFileDescriptor fd = reply.arguments().constFirst().value<QDBusUnixFileDescriptor>();
    // The reply's wrapper closes its descriptor when it is destroyed, so a duplicate is returned
    // to keep the inhibitor alive past this function.
    return fd.isValid() ? ::dup(fd.fileDescriptor()) : -1;
}

} // namespace

void LinkTimerFunctions()
{
    QMutexLocker lock(&timerMutex());
    timersLinked = true;
}

void UnlinkTimerFunctions()
{
    QMutexLocker lock(&timerMutex());
    timersLinked = false;
}

bool TimerFunctionsLinked()
{
    QMutexLocker lock(&timerMutex());
    return timersLinked;
}

void HoldTimerResolution(bool hold)
{
    QMutexLocker lock(&timerMutex());
    if (hold) {
        ++holdCount;
    } else if (holdCount > 0) {
        // An unmatched release must not drive the count below zero.
        if (--holdCount == 0)
            periodRaised = false;
    }
}

int TimerResolutionHoldCount()
{
    QMutexLocker lock(&timerMutex());
    return holdCount;
}

bool TimerPeriodRaised()
{
    QMutexLocker lock(&timerMutex());
    return periodRaised;
}

void AllowSystemSleep(bool allow)
{
    QMutexLocker lock(&timerMutex());
    if (allow) {
        // logind lifts the inhibitor once the last copy of its descriptor is closed; -1 then lets
        // a later job take a new one.
        if (inhibitorFd >= 0) {
            ::close(inhibitorFd);
            inhibitorFd = -1;
        }
        periodRaised = false;
        return;
    }
    // Repeated requests keep the first descriptor; after a failure it is still -1, so the next
    // call tries again.
    if (inhibitorFd < 0)
        inhibitorFd = takeSleepInhibitor();
}

bool SystemSleepInhibited()
{
    QMutexLocker lock(&timerMutex());
    return inhibitorFd >= 0;
}

void RegisterDisplayStateNotification(QObject *window)
{
    if (displayRegistered)
        return;
    displayWindow = window;
    displayRegistered = true;
}

void UnregisterDisplayStateNotification()
{
    displayWindow = nullptr;
    displayRegistered = false;
}

bool DisplayStateNotificationRegistered()
{
    return displayRegistered;
}

/*
 * Subscribes to logind's sleep signal on construction and passes its waking half on as resumed().
 */
#include "SystemResume.h"

#include <QDBusConnection>

SystemResume::SystemResume(QObject *parent) : QObject(parent)
{
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected())
        return;
    // A refused subscription leaves watching() false.
    m_watching = bus.connect(QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
                             QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("PrepareForSleep"), this,
                             SLOT(prepareForSleep(bool)));
}

void SystemResume::prepareForSleep(bool sleeping)
{
    // True comes before sleep, false after it.
    if (!sleeping)
        emit resumed();
}

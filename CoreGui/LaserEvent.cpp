#include "LaserEvent.h"

#include "DebugLog.h"
#include "LaserEvent_Arg.h"
#include "ProgramPointers.h"

#include <QCoreApplication>
#include <QDebug>
#include <QElapsedTimer>

LaserEvent::~LaserEvent() = default;

LaserEvent_Arg::~LaserEvent_Arg() = default;

bool SendLaserEvent(int type)
{
    LaserEvent event(type);
    return DeliverLaserEvent(&event);
}

bool SendLaserEvent(int type, void *arg)
{
    LaserEvent_Arg event(type, arg);
    return DeliverLaserEvent(&event);
}

void PostLaserEvent(int type)
{
    QObject *receiver = CurrentMainWindow;
    if (!receiver)
        return;
    QCoreApplication::postEvent(receiver, new LaserEvent(type), Qt::NormalEventPriority);
}

qint64 RoundedMicroseconds(qint64 nanoseconds)
{
    return (nanoseconds + 500) / 1000;
}

bool DeliverLaserEvent(QEvent *event)
{
    QObject *receiver = CurrentMainWindow;
    if (!receiver)
        return false;
    if (!DebugLogging())
        return QCoreApplication::sendEvent(receiver, event);
    QElapsedTimer timer;
    timer.start();
    const bool result = QCoreApplication::sendEvent(receiver, event);
    const qint64 elapsedNs = timer.nsecsElapsed();
    qDebug() << "EV:" << int(event->type()) << "took" << RoundedMicroseconds(elapsedNs) << "uS";
    return result;
}

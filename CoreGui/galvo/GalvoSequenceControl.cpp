#include "GalvoSequenceControl.h"

#include "MessageBoxes.h"
#include "Protocol.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

bool refuseWithDoorOpen(Protocol *protocol, QWidget *parent)
{
    if (!protocol || !protocol->DoorOpen())
        return false;
    ShowCriticalMessage(QCoreApplication::translate("RotaryRunner_Galvo", "Cannot start with door open"),
                        QCoreApplication::translate("RotaryRunner_Galvo",
                                                    "Please close door / check the door switch and try again"),
                        false, true, parent);
    return true;
}

bool resumeMachine(Protocol *protocol)
{
    if (!protocol->MachineState())
        return true;
    if (!protocol->Resume())
        return false;
    QElapsedTimer wait;
    wait.start();
    while (protocol->MachineState() && wait.elapsed() < 250)
        QThread::msleep(10);
    return true;
}

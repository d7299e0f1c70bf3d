/*
 * Checks the door, resumes a paused machine and polls the run inputs for dialogs that run jobs in
 * sequence; no state is kept between calls, and the last two functions need a protocol that is not
 * null.
 */
#include "GalvoSequenceControl.h"

#include "MessageBoxes.h"
#include "Protocol.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QPushButton>
#include <QThread>
#include <QTimer>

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
    // Only a refused Resume gives false: a machine still paused after 250 ms also counts as
    // resumed.
    QElapsedTimer wait;
    wait.start();
    while (protocol->MachineState() && wait.elapsed() < 250)
        QThread::msleep(10);
    return true;
}

void pollRunInputs(Protocol *protocol, QPushButton *stop, QPushButton *frame, QPushButton *start)
{
    QPushButton *pressed = nullptr;
    if (protocol->IsStopMarkInputActive() && stop->isEnabled())
        pressed = stop;
    else if (protocol->ExternalFrameActive() && frame->isEnabled())
        pressed = frame;
    else if (protocol->ExternalStartActive() && start->isEnabled())
        pressed = start;
    if (!pressed)
        return;
    // The click comes after the poll has returned, and the button may be gone by then, so a
    // guarded pointer is checked first.
    QPointer<QPushButton> button(pressed);
    QTimer::singleShot(0, pressed, [button] {
        if (button)
            button->click();
    });
}

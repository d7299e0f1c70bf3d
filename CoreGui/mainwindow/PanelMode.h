#pragma once

#include "ControlState.h"

#include <QString>
#include <QVector>

class DeviceProfile;
class Protocol;
class QMainWindow;

// The Laser window shaped for the active device and for simple mode: the start-from choices
// the device offers and which job and placement controls show.
class PanelMode
{
public:
    struct StartItem
    {
        QString text;
        int mode;
    };
    struct StartChoices
    {
        QVector<StartItem> items;
        int current = 0;
        bool enabled = true;
        // The project's start-from mode after the list is made.
        int cutOrigin = 2;
    };

    // The start-from list for the protocol (null: none) and the project's stored mode.
    static StartChoices startChoices(Protocol *protocol, int projectCutOrigin);
    // The controls of the panel for the protocol (null: none) in simple or full mode; the
    // profile's "DisableStart" hides Start on a device that stores files.
    static ControlStates controls(Protocol *protocol, bool simple, const DeviceProfile *profile = nullptr);
    // Simple mode folds the boolean and alignment commands into their assistants on the tool
    // bars and the Arrange menu and makes the Laser dock shorter; full mode unfolds them.
    static void foldToolBars(QMainWindow *window, bool simple);
    // Whether the job placement controls are offered.
    static bool showsOrigin(Protocol *protocol, bool simple);
    // Simple mode's fixed choices: the four drag-handle switches hidden and on, optimised paths,
    // the whole design, no live laser position, and absolute coordinates without origin controls.
    // Full mode only shows the switches again.
    static void applySimpleChoices(QMainWindow *window, Protocol *protocol, bool simple);
};

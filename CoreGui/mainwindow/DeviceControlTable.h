#pragma once

#include "ControlState.h"

class DeviceProfile;
class Prefs;
class Protocol;

// Which device-dependent controls of the window the active device shows and enables: the
// laser panel, the Move dock, the menus and actions. Read from the protocol's answers and the
// device's settings; the window applies the rows.
class DeviceControlTable
{
public:
    struct Options
    {
        bool simpleMode = false;      // "SimpleMode"
        bool showRotaryOnMain = false; // "ShowRotaryOnMain"
        bool showCylinderOnMain = false; // "ShowCylinderCorrectionOnMain"
        bool jogContinuous = false;   // "JogContinuous"

        // The options as the preferences hold them; the defaults without preferences.
        static Options fromPrefs(const Prefs *prefs);
    };

    // Every device-dependent control hidden: no device is active.
    static ControlStates noDevice();
    static ControlStates fit(Protocol &protocol, const DeviceProfile &profile, const Options &options);
    // Two lasers are offered only with two of them present in the mask.
    static ControlStates lasers(Protocol &protocol);
};

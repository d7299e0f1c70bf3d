#pragma once

#include <QVector>

// The value of one template variable, with the modal state of what was last written for it.
struct GCodeValue
{
    float value = 0.0f; // mm, mm/s, or S units for power
    bool set = false;
    float forcedValue = 0.0f; // written on the next expansion whatever the modal state
    bool forced = false;
    float lastValue = 0.0f; // unscaled
    bool written = false;
};

// One value per variable id; entry 11 tracks the controller's distance mode (1 absolute, 0 relative).
using GCodeValues = QVector<GCodeValue>;

namespace GCodeVar {
enum Id {
    X = 0, Y = 1, Z = 2, Rotary = 3, XProbe = 4, YProbe = 5, ZProbe = 6, Speed = 7, Power = 8,
    Dwell = 9, Tool = 10, AbsoluteMode = 11, Freq = 12, QPulse = 13,
    Count = 14,
    None = 15
};
}

inline GCodeValues MakeGCodeValues()
{
    return GCodeValues(GCodeVar::Count);
}

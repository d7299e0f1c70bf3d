#pragma once

#include <Qt>

// The keyboard modifiers that a command reads at the moment it runs. The program asks the GUI
// application; tests hold keys here instead, so commands never need a window to be tested.
class KeyboardModifiers
{
public:
    // The held keys while a hold is in force, else the GUI application's state (none without
    // a GUI application).
    static Qt::KeyboardModifiers current();
    static bool shiftHeld() { return current().testFlag(Qt::ShiftModifier); }
    static bool ctrlHeld() { return current().testFlag(Qt::ControlModifier); }
    static bool altHeld() { return current().testFlag(Qt::AltModifier); }

    // Until release(), current() answers held.
    static void hold(Qt::KeyboardModifiers held);
    static void release();
};

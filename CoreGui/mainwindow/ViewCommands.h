#pragma once

class Prefs;

// The View menu's and the unit switch's decisions, apart from the widgets they end in.
class ViewCommands
{
public:
    // Millimetres and inches are exchanged; the speed unit follows (per minute 4 and 5, per
    // second 0 and 1): 0 gives 4, 1 gives 5, 3 and 5 give 1, every other value gives 0.
    static int switchedUnits(int units);
    // Docking direction 1 left, 0 right, 2 up, 3 down as the machine sees it: a mirrored axis
    // exchanges its two directions.
    static int dockDirection(int direction, bool mirrorX, bool mirrorY);
    // Stores the view mode; true when it changed.
    static bool setViewMode(Prefs &prefs, bool antialiasing, bool filled);
    static void toggleFilled(Prefs &prefs);
    // 0 wireframe coarse, 1 wireframe smooth, 2 filled coarse, 3 filled smooth.
    static int viewModeIndex(const Prefs &prefs);
    // Stores the shown support height in millimetres and the exchanged units; the caller applies
    // the units to the widgets.
    static int switchUnits(Prefs &prefs, double shownSupportHeight, float distanceScale);
};

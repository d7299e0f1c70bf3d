/*
 * Works out view and unit changes and writes them to the preferences, leaving the widgets to the
 * caller.
 */
#include "ViewCommands.h"

#include "Prefs.h"

int ViewCommands::switchedUnits(int units)
{
    // Not its own inverse for every value: 2 gives 0, which then gives 4, not 2.
    switch (units) {
    case 0: return 4;
    case 1: return 5;
    case 3:
    case 5: return 1;
    default: return 0;
    }
}

int ViewCommands::dockDirection(int direction, bool mirrorX, bool mirrorY)
{
    // 1 - direction exchanges 0 and 1, and 5 - direction below exchanges 2 and 3.
    if (mirrorX && (direction == 0 || direction == 1))
        return 1 - direction;
    if (mirrorY && (direction == 2 || direction == 3))
        return 5 - direction;
    return direction;
}

bool ViewCommands::setViewMode(Prefs &prefs, bool antialiasing, bool filled)
{
    if (prefs.antialiasing == antialiasing && prefs.filledView == filled)
        return false;
    prefs.antialiasing = antialiasing;
    prefs.filledView = filled;
    return true;
}

void ViewCommands::toggleFilled(Prefs &prefs)
{
    prefs.filledView = !prefs.filledView;
}

int ViewCommands::viewModeIndex(const Prefs &prefs)
{
    return (prefs.filledView ? 2 : 0) + (prefs.antialiasing ? 1 : 0);
}

int ViewCommands::switchUnits(Prefs &prefs, double shownSupportHeight, float distanceScale)
{
    // The scale must be the one the height was shown with: 0.5 shown at 0.04 stores 12.5. A scale
    // of zero or less keeps the stored height, but the units still change.
    if (distanceScale > 0.0f)
        prefs.supportHeight = float(shownSupportHeight / double(distanceScale));
    const int units = switchedUnits(prefs.units());
    prefs.setUnits(units);
    return units;
}

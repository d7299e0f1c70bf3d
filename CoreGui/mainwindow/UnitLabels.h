#pragma once

#include <QString>

// How the display units (index 0-5: mm, mm, in, in, in with mm/s, in with mm/min) decide the
// units of the window's boxes and labels.
class UnitLabels
{
public:
    static bool inchBased(int units) { return units > 1; }
    // The scan interval stays in millimetres with the two mixed units.
    static bool intervalInInches(int units);
    static QString intervalLabel(int units, const QString &distanceUnitName);
    // "Undo <step>" while undo is possible, else "Undo"; the same for redo.
    static QString undoText(bool possible, const QString &stepName);
    static QString redoText(bool possible, const QString &stepName);
    // A height box is set only when it differs from the stored value by more than 0.0001.
    static bool heightNeedsSync(double shown, double stored);
};

/*
 * Chooses label texts and unit rules from the display unit index and the undo state.
 */
#include "UnitLabels.h"
#include "MainWindowTr.h"

#include <QCoreApplication>

#include <cmath>

bool UnitLabels::intervalInInches(int units)
{
    // True for 2 and 3 only: 4 and 5 are inch based, yet their interval is in millimetres.
    return units != 4 && units != 5 && inchBased(units);
}

QString UnitLabels::intervalLabel(int units, const QString &distanceUnitName)
{
    if (units == 4 || units == 5)
        return tr("Interval (mm)");
    return tr("Interval (%1)").arg(distanceUnitName);
}

QString UnitLabels::undoText(bool possible, const QString &stepName)
{
    return !possible ? tr("Undo") : tr("Undo %1", "undo <action name>").arg(stepName);
}

QString UnitLabels::redoText(bool possible, const QString &stepName)
{
    return !possible ? tr("Redo") : tr("Redo %1", "redo <action name>").arg(stepName);
}

bool UnitLabels::heightNeedsSync(double shown, double stored)
{
    // The absolute difference catches a deviation in either direction; an exact comparison would
    // also react to rounding.
    return std::fabs(shown - stored) > 0.0001;
}

#pragma once

#include "DisplayUnits.h"

#include <QDoubleSpinBox>

// Spin box set-up in the current display units. Header-only so that this library itself needs no
// Qt Widgets; only the widget code that calls these links them.

inline void SetupDistanceSpinBox(QDoubleSpinBox *box, float min, float max, float step, int digits)
{
    box->setMinimum(min * DistanceScale);
    box->setMaximum(max * DistanceScale);
    box->setSingleStep(step * DistanceScale);
    box->setDecimals(DistanceDecimals(digits));
}

inline void SetupSpeedSpinBox(QDoubleSpinBox *box, float min, float max, float step, int digits)
{
    box->setMinimum(min * SpeedScale);
    box->setMaximum(max * SpeedScale);
    box->setSingleStep(step * SpeedScale);
    box->setDecimals(SpeedDecimals(digits));
}

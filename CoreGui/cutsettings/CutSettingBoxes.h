/*
 * Connects the spin boxes of the cut settings editors to stored values. Each kept helper passes
 * the box's value, the stored value and the box's limits to a comparison, so that rounding or
 * clamping for display does not count as an edit. The helpers differ in the scale between stored
 * and shown values.
 */
#pragma once

#include "CutSettingUnits.h"
#include "DisplayUnits.h"

#include <QDoubleSpinBox>
#include <QSpinBox>

#include <initializer_list>

// What both cut settings editors read their boxes with on store, and set widgets with.
namespace CutSettingBoxes {

using namespace CutSettingUnits;

// Store helpers: an untouched box gives back the stored value exactly.
inline float keptDistance(const QDoubleSpinBox *box, float stored)
{
    return float(keptDecimal(box->value(), stored, DistanceScale, box->decimals(), box->minimum(), box->maximum()));
}

inline float keptSpeed(const QDoubleSpinBox *box, float stored)
{
    return float(keptDecimal(box->value(), stored, SpeedScale, box->decimals(), box->minimum(), box->maximum()));
}

inline float keptInterval(const QDoubleSpinBox *box, float stored)
{
    // The interval has its own scale function, so it need not follow the plain distance scale.
    return float(
        keptDecimal(box->value(), stored, lineIntervalScale(), box->decimals(), box->minimum(), box->maximum()));
}

inline float keptPlain(const QDoubleSpinBox *box, float stored)
{
    return float(keptDecimal(box->value(), stored, 1.0, box->decimals(), box->minimum(), box->maximum()));
}

inline float keptWholeBox(const QSpinBox *box, float stored)
{
    return keptWhole(box->value(), stored, box->minimum(), box->maximum());
}

inline int keptCount(const QSpinBox *box, int stored)
{
    // The stored count is clamped as the box would clamp it. With limits 1 to 100, a stored 0
    // shows as 1; if the box still reads 1 the result is 0, and if it reads 5 the result is 5.
    const int loaded = qBound(box->minimum(), stored, box->maximum());
    return box->value() == loaded ? stored : box->value();
}

inline int keptHz(const QDoubleSpinBox *box, int storedHz)
{
    return keptFrequency(box->value(), storedHz, box->decimals(), box->minimum(), box->maximum());
}

inline void showWidgets(std::initializer_list<QWidget *> widgets, bool visible)
{
    for (QWidget *w : widgets)
        w->setVisible(visible);
}

inline void enableWidgets(std::initializer_list<QWidget *> widgets, bool enabled)
{
    for (QWidget *w : widgets)
        w->setEnabled(enabled);
}

} // namespace CutSettingBoxes

/*
 * Holds the display scales and labels shared by the whole program and switches them together from
 * one table. The decimals functions use the scale in force when called, so a spin box set up
 * earlier keeps its old range and decimals until it is set up again.
 */
#include "DisplayUnits.h"

#include <cmath>

int DisplayUnitsIndex = 0;
float DistanceScale = 1.0f;
float SpeedScale = 1.0f;
QString DistanceUnitLabel = QStringLiteral("mm");
QString SpeedUnitLabel = QStringLiteral("mm/sec");
QString SpeedUnitShortLabel = QStringLiteral("mm/s");

namespace {

struct UnitRow
{
    float distanceScale;
    float speedScale;
    const char *distanceLabel;
    const char *speedLabel;
    const char *speedShortLabel;
};

constexpr float kPerInch = float(1.0 / 25.4);
constexpr float kPerInchMinute = float(60.0 / 25.4);

// The position of a row is its unit index, so reordering rows changes what an index means.
const UnitRow kUnits[] = {
    {1.0f, 1.0f, "mm", "mm/sec", "mm/s"},
    {1.0f, 60.0f, "mm", "mm/min", "mm/m"},
    {kPerInch, kPerInch, "in", "in/sec", "in/s"},
    {kPerInch, kPerInchMinute, "in", "in/min", "in/m"},
    {kPerInch, 1.0f, "in", "mm/sec", "mm/s"},
    {kPerInch, 60.0f, "in", "mm/min", "mm/m"},
};

} // namespace

void SetDisplayUnits(int index)
{
    DisplayUnitsIndex = index;
    if (index < 0 || index >= int(sizeof(kUnits) / sizeof(kUnits[0])))
        return;
    const UnitRow &row = kUnits[index];
    DistanceScale = row.distanceScale;
    SpeedScale = row.speedScale;
    DistanceUnitLabel = QString::fromLatin1(row.distanceLabel);
    SpeedUnitLabel = QString::fromLatin1(row.speedLabel);
    SpeedUnitShortLabel = QString::fromLatin1(row.speedShortLabel);
}

// Computed in floats on purpose: the shown decimals depend on float rounding of the scales
// (1/25.4 gives 2 decimals for 0 digits, not 1).
int DistanceDecimals(int digits)
{
    const float limit = std::pow(10.0f, float(digits)) / DistanceScale;
    return int(std::ceil(std::log10(limit)));
}

// The ceiling is taken before the logarithm here, unlike for distances.
int SpeedDecimals(int digits)
{
    // Rounding up first keeps the limit at 1 or more, so the result is never negative: 1 digit at
    // scale 60 gives 10/60, then 1, then 0 decimals. At 1/25.4, 0 digits give 26 and 1 decimal.
    const float limit = std::pow(10.0f, float(digits)) / SpeedScale;
    return int(std::log10(std::ceil(limit)));
}

#include "CutSettingUnits.h"

#include "DisplayUnits.h"

#include <cmath>
#include <limits>

namespace {

// Display units 4 and 5 show inch lengths with mm speeds; their interval boxes stay in mm.
bool intervalInMillimetres()
{
    return DisplayUnitsIndex == 4 || DisplayUnitsIndex == 5;
}

} // namespace

namespace CutSettingUnits {

float distanceShown(float mm)
{
    return mm * DistanceScale;
}

float distanceStored(float shown)
{
    return shown / DistanceScale;
}

float speedShown(float mmPerSecond)
{
    return mmPerSecond * SpeedScale;
}

float speedStored(float shown)
{
    return shown / SpeedScale;
}

float lineIntervalShown(float mm)
{
    return intervalInMillimetres() ? mm : distanceShown(mm);
}

float lineIntervalStored(float shown)
{
    return intervalInMillimetres() ? shown : distanceStored(shown);
}

float imageIntervalShown(float dpi)
{
    return lineIntervalShown(dpi > 0.0f ? 25.4f / dpi : 0.0f);
}

float linesPerInch(float intervalMm)
{
    return intervalMm > 0.0f ? 25.4f / intervalMm : 0.0f;
}

double frequencyShown(int hz)
{
    return double(hz) / 1000.0;
}

int frequencyStored(double kHz)
{
    const double hz = std::round(kHz * 1000.0);
    if (!(hz > 0.0))
        return 0;
    if (hz >= double(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    return int(hz);
}

int wholeNumberShown(float value)
{
    if (std::isnan(value))
        return 0;
    if (value >= float(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (value <= float(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return int(value);
}

float wholeNumberStored(int shown)
{
    return float(shown);
}

int ditherModeStored(int boxIndex, int storedMode)
{
    if (boxIndex >= 0)
        return boxIndex;
    return storedMode >= 0 ? storedMode : 0;
}

} // namespace CutSettingUnits

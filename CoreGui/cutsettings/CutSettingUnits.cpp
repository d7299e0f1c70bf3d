#include "CutSettingUnits.h"

#include "DisplayUnits.h"

#include <algorithm>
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

float lineIntervalScale()
{
    return intervalInMillimetres() ? 1.0f : DistanceScale;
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

double keptDecimal(double shown, double stored, double scale, int decimals, double minimum, double maximum)
{
    const double p = std::pow(10.0, decimals);
    auto round = [p](double v) { return std::round(v * p) / p; };
    double loaded = round(stored * scale);
    loaded = std::max(round(minimum), std::min(loaded, round(maximum)));
    if (std::abs(shown - loaded) < 0.5 / p)
        return stored;
    return shown / scale;
}

float keptWhole(int shown, float stored, int minimum, int maximum)
{
    const int loaded = std::max(minimum, std::min(wholeNumberShown(stored), maximum));
    return shown == loaded ? stored : wholeNumberStored(shown);
}

int keptFrequency(double shownKHz, int storedHz, int decimals, double minimum, double maximum)
{
    const double p = std::pow(10.0, decimals);
    double loaded = std::round(frequencyShown(storedHz) * p) / p;
    loaded = std::max(minimum, std::min(loaded, maximum));
    if (std::abs(shownKHz - loaded) < 0.5 / p)
        return storedHz;
    return frequencyStored(shownKHz);
}

int ditherModeStored(int boxIndex, int storedMode)
{
    if (boxIndex >= 0)
        return boxIndex;
    return storedMode >= 0 ? storedMode : 0;
}

} // namespace CutSettingUnits

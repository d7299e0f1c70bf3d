#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

// Every floating value that becomes a command field passes here: a value outside the field's
// range (a frequency of 0 makes a period infinite) is limited to the range, not-a-number
// becomes 0, so no conversion is undefined. round: halves away from zero; else truncated.
template <typename T>
T fieldValue(double value, bool round = true)
{
    if (std::isnan(value))
        return 0;
    value = round ? std::round(value) : std::trunc(value);
    constexpr double lo = static_cast<double>(std::numeric_limits<T>::min());
    constexpr double hi = static_cast<double>(std::numeric_limits<T>::max());
    if (value <= lo)
        return std::numeric_limits<T>::min();
    if (value >= hi)
        return std::numeric_limits<T>::max();
    return static_cast<T>(value);
}

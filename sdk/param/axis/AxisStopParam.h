#pragma once

#include <cstdint>

// The linkage stop value of each of the board's eight axes.
struct AxisStopParam
{
    std::uint16_t stopValue[8] = {};
};

#pragma once

#include <cstdint>

// One axis of a linked return to zero; zeroMode 1, and only 1, asks for the axis's zero bit.
struct AxisMoveZeroParam
{
    std::int32_t axisValue = 0;
    bool bSelected = false;
    std::int32_t zeroMode = 0;
};

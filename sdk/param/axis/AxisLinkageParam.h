#pragma once

#include <cstdint>

// The settings of linked moves.
struct AxisLinkageParam
{
    float linkValue = 0.0f;
    bool bFlag1 = false;
    bool bFlag2 = false;
    bool bFlag3 = false;
    std::uint16_t setting1 = 100;
    std::uint16_t setting2 = 100;
};

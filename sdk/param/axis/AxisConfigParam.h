#pragma once

#include <cstdint>

// Four configuration flags of each of the board's eight axes.
struct AxisConfigParam
{
    bool configBits[4][8] = {};
};

#pragma once

#include <cstdint>

// Whose pulse counters to clear; element i is axis i, all of them by default.
struct AxisClearParam
{
    bool clearAxis[8] = {true, true, true, true, true, true, true, true};
};

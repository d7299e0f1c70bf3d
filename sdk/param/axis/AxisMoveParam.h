#pragma once

#include <cstdint>

// One axis of a linked move of four axes: its four bytes reach the board as they are.
struct AxisMoveParam
{
    std::int32_t axisValue = 0;
    bool bSelected = false;
};

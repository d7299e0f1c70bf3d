#pragma once

#include <cstdint>

// Which of the board's eight axes are enabled; element i is axis i.
struct AxisEnableParam
{
    bool enableSet1[8] = {};
    bool enableSet2[8] = {};
};

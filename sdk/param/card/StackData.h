#pragma once

#include "ParamExport.h"
#include "card/CalData.h"

#include <vector>

// One calibration grid: gridSize × gridSize points in row order once filled.
struct PARAM_API StackData
{
    StackData();
    StackData(const StackData &other);
    StackData(StackData &&other) noexcept;
    StackData &operator=(const StackData &other);
    StackData &operator=(StackData &&other) noexcept;
    ~StackData();

    int gridSize = 5;
    // Kept with the grid in calibration files; no model reads it.
    int flag = 1;
    std::vector<CalData> points;
};

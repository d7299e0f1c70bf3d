#pragma once

#include "ParamExport.h"
#include "shape/Point2dConcept.h"
#include "shape/Rect2dConcept.h"
#include "shape/PathData.h"

#include <cstdint>
#include <vector>

// A flat group of paths with its kind and its bounds.
struct PARAM_API UnitPath
{
    std::vector<PathData> paths;
    std::uint8_t kind = 0;
    Rect2dConcept<Point2dConcept<double>> bounds;
};

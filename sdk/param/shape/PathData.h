#pragma once

#include "ParamExport.h"
#include "shape/MPointF2d.h"

#include <cstdint>
#include <vector>

// A flat polyline of flagged points with the kind of the path it came from.
struct PARAM_API PathData
{
    std::vector<MPointF2d> points;
    std::uint8_t kind = 0;
};

#pragma once

#include "ParamExport.h"
#include "shape/Point2dConcept.h"
#include "shape/Rect2dConcept.h"
#include "shape/UnitPath.h"

#include <vector>

// A flat list of path groups with the bounds of them all.
struct PARAM_API ShapePath
{
    std::vector<UnitPath> units;
    Rect2dConcept<Point2dConcept<double>> bounds;
};

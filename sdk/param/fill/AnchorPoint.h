#pragma once

#include "ParamExport.h"
#include "debug/SdkError.h"
#include "shape/Point2dConcept.h"

#include <cstdint>

class SeriObject;

// Where a shape is anchored. A new one takes the defaults file's "struct AnchorPoint".
struct PARAM_API AnchorPoint
{
    AnchorPoint();

    SdkError load(const SeriObject &obj);
    SdkError save(SeriObject &obj) const;

    // Coordinates within 0.0001.
    bool operator==(const AnchorPoint &other) const;

    std::uint8_t type = 4;
    Point2dConcept<double> point{0.0, 0.0};
};

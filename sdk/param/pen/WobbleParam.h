#pragma once

#include "ParamExport.h"
#include "debug/SdkError.h"

#include <cstdint>

class SeriObject;

// A pen's wobble feature. wobbleType: 0 circle, 1 sine, 2 ellipse, 3 figure eight across the
// path, anything else figure eight along it. Diameters and space in mm. The board API copies
// the five members as one block, in this order.
struct PARAM_API WobbleParam
{
    SdkError load(const SeriObject &obj);
    SdkError save(SeriObject &obj) const;

    bool bEnable = false;
    std::int32_t wobbleType = 0;
    float wobbleDiaX = 1.0f;
    float wobbleDiaY = 1.0f;
    float wobbleSpace = 0.5f;
};

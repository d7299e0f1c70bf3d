#pragma once

#include "ParamExport.h"
#include "debug/SdkError.h"
#include "laser/LaserType.h"

#include <cstdint>

class SeriObject;

// A fiber source: the map from requested power to the power value sent.
struct PARAM_API LaserParamFiber
{
    LaserParamFiber();

    SdkError load(const SeriObject &obj);
    SdkError save(SeriObject &obj) const;

    float powerMap[kLaserMapSize] = ZT_LASER_IDENTITY_MAP;
    std::int32_t leakType = 0;
    std::int32_t moOnTime = 8000;
    std::int32_t moOffTime = 0;
};

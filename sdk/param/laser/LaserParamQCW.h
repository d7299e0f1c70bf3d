#pragma once

#include "ParamExport.h"
#include "debug/SdkError.h"
#include "laser/LaserType.h"

#include <cstdint>

class SeriObject;

// A QCW source. Its keys go in another order than its members: "daLeakType" follows "daDelay".
struct PARAM_API LaserParamQCW
{
    LaserParamQCW();

    SdkError load(const SeriObject &obj);
    SdkError save(SeriObject &obj) const;

    bool pwmEnable = false;
    bool daEnable = false;
    float daPowerMap[kLaserMapSize] = ZT_LASER_IDENTITY_MAP;
    float daDelay = 100.0f;
    bool pwm2Enable = false;
    bool da2Enable = false;
    float da2PowerMap[kLaserMapSize] = ZT_LASER_IDENTITY_MAP;
    std::int32_t daLeakType = 0;
    std::int32_t leakType = 0;
    std::int32_t moOnTime = 0;
    std::int32_t moOffTime = 0;
};

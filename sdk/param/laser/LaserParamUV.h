#pragma once

#include "ParamExport.h"
#include "debug/SdkError.h"
#include "laser/LaserType.h"

#include <cstddef>
#include <cstdint>

class SeriObject;

// A UV source: the YAG settings plus powerEnable, which takes the pulse width from the pen's
// power instead of its pulse width.
struct PARAM_API LaserParamUV
{
    LaserParamUV();

    SdkError load(const SeriObject &obj);
    SdkError save(SeriObject &obj) const;

    bool pwmEnable = true;
    bool pwmPulseInverse = false;
    bool powerEnable = false;
    bool fpsEnable = false;
    bool fpsEndOpenPwm = false;
    std::int32_t fpsTime = 10;
    bool daEnable = false;
    float daCurrentMap[kLaserMapSize] = ZT_LASER_IDENTITY_MAP;
    std::int32_t leakType = 0;
    std::int32_t moOnTime = 0;
    std::int32_t moOffTime = 0;
};

static_assert(offsetof(LaserParamUV, fpsEnable) == 3 && offsetof(LaserParamUV, fpsTime) == 8,
              "the board API writes the first-pulse members");

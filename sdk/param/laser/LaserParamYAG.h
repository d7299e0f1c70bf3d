#pragma once

#include "ParamExport.h"
#include "debug/SdkError.h"
#include "laser/LaserType.h"

#include <cstddef>
#include <cstdint>

class SeriObject;

// A YAG source: PWM, first-pulse suppression and the current map.
struct PARAM_API LaserParamYAG
{
    LaserParamYAG();

    SdkError load(const SeriObject &obj);
    SdkError save(SeriObject &obj) const;

    bool pwmEnable = false;
    bool pwmPulseInverse = false;
    bool fpsEnable = false;
    bool fpsEndOpenPwm = false;
    // Sent as a 16-bit value.
    std::int32_t fpsTime = 10;
    bool daEnable = false;
    float daCurrentMap[kLaserMapSize] = ZT_LASER_IDENTITY_MAP;
    std::int32_t leakType = 0;
    std::int32_t moOnTime = 8000;
    std::int32_t moOffTime = 0;
};

static_assert(offsetof(LaserParamYAG, fpsEnable) == 2 && offsetof(LaserParamYAG, fpsTime) == 4,
              "the board API writes the first-pulse members");

#pragma once

#include "ParamExport.h"
#include "debug/SdkError.h"
#include "laser/LaserType.h"

#include <cstddef>
#include <cstdint>

class SeriObject;

// A CO2 source: PWM, stand-by pre-ionisation pulses, first-pulse suppression and two maps.
struct PARAM_API LaserParamCO2
{
    LaserParamCO2();

    SdkError load(const SeriObject &obj);
    SdkError save(SeriObject &obj) const;

    bool pwmEnable = true;
    bool preionEnable = false;
    // Microseconds.
    std::int32_t preionPw = 1;
    // Kilohertz.
    float preionFreq = 5.0f;
    bool fpsEnable = false;
    // Percent of the PWM period.
    float fpsStartPower = 1.0f;
    float fpsPowerStep = 1.0f;
    float powerMap[kLaserMapSize] = ZT_LASER_IDENTITY_MAP;
    bool daEnable = false;
    float daPowerMap[kLaserMapSize] = ZT_LASER_IDENTITY_MAP;
    std::int32_t leakType = 0;
    std::int32_t moOnTime = 0;
    std::int32_t moOffTime = 0;
};

static_assert(offsetof(LaserParamCO2, preionPw) == 4 && offsetof(LaserParamCO2, preionFreq) == 8 &&
                  offsetof(LaserParamCO2, fpsStartPower) == 16,
              "the board API writes the stand-by members");

#pragma once

#include "ParamExport.h"
#include "debug/SdkError.h"

#include <cstdint>

class SeriObject;

// A pen's pulse-point feature: a number of pulses fired at each point.
struct PARAM_API PulsePointParam
{
    SdkError load(const SeriObject &obj);
    SdkError save(SeriObject &obj) const;

    bool bEnable = false;
    std::uint32_t pulsePerPoint = 10;
};

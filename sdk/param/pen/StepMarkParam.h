#pragma once

#include "ParamExport.h"
#include "debug/SdkError.h"

#include <cstdint>

class SeriObject;

// A pen's step-marking feature: marks cut into steps of stepLen mm with a delay after each.
struct PARAM_API StepMarkParam
{
    SdkError load(const SeriObject &obj);
    SdkError save(SeriObject &obj) const;

    bool bEnable = false;
    std::uint32_t stepDelay = 100;
    float stepLen = 0.02f;
};

#pragma once

#include "ParamExport.h"
#include "debug/SdkError.h"

#include <cstdint>

class SeriObject;

// The laser state check and its six pin states.
struct PARAM_API LaserCheckParam
{
    LaserCheckParam();

    SdkError load(const SeriObject &obj);
    SdkError save(SeriObject &obj) const;

    bool bEnable = false;
    std::int8_t pinState[6] = {-1, -1, -1, -1, -1, -1};
};

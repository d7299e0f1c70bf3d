#pragma once

#include "ParamExport.h"
#include "debug/SdkError.h"

#include <cstdint>

class SeriObject;

// The use of one digital output: the executor's port operations send it as it stands.
struct PARAM_API GpoPar
{
    GpoPar();

    SdkError load(const SeriObject &obj);
    SdkError save(SeriObject &obj) const;

    bool bEnable = false;
    // -1: no port.
    std::int32_t index = -1;
    bool bLevel = false;
    // Milliseconds the output is held.
    std::uint32_t outTime = 100;
    // 1: delayValue is milliseconds; anything else: millimetres of travel.
    std::int32_t delayMode = 1;
    std::uint32_t delayValue = 0;
};

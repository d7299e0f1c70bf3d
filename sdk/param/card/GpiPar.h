#pragma once

#include "ParamExport.h"
#include "debug/SdkError.h"

#include <cstdint>

class SeriObject;

// The use of one digital input.
struct PARAM_API GpiPar
{
    GpiPar();

    SdkError load(const SeriObject &obj);
    SdkError save(SeriObject &obj) const;

    bool bEnable = false;
    // -1: no port.
    std::int32_t index = -1;
    bool bLevel = false;
    // Stored under "fliterTime", the spelling every stored document has.
    std::uint32_t fliterTime = 10;
};

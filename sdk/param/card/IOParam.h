#pragma once

#include "ParamExport.h"
#include "card/GpiPar.h"
#include "card/GpoPar.h"
#include "debug/SdkError.h"

#include <cstddef>

class SeriObject;

// The ports that take part in marking. Of them the board reads only the trigger input's port.
struct PARAM_API IOParam
{
    IOParam();

    SdkError load(const SeriObject &obj);
    SdkError save(SeriObject &obj) const;

    GpoPar markEndGpo;
    GpoPar markingGpo;
    GpoPar markLightGpo;
    GpoPar redLightGpo;
    GpoPar redFocusGpo;
    GpiPar triggerMarkGpi;
};

// The executor reads these records by member.
static_assert(sizeof(GpoPar) == 24 && offsetof(GpoPar, outTime) == 12 && offsetof(GpoPar, delayValue) == 20,
              "output port record layout");
static_assert(sizeof(GpiPar) == 16 && offsetof(GpiPar, fliterTime) == 12, "input port record layout");
static_assert(offsetof(IOParam, triggerMarkGpi) == 5 * sizeof(GpoPar), "port set layout");

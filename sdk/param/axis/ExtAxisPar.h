#pragma once

#include "ParamExport.h"
#include "axis/AxisRunData.h"
#include "axis/AxisSetting.h"
#include "debug/SdkError.h"

#include <cstdint>
#include <vector>

class SeriObject;

// One external axis: its configuration and the speeds of the move asked for. Final: vectors
// of it destroy their elements without a virtual destructor.
struct PARAM_API ExtAxisPar final
{
    ExtAxisPar();
    ExtAxisPar(const ExtAxisPar &other);
    ExtAxisPar &operator=(const ExtAxisPar &other);

    virtual SdkError load(const SeriObject &obj);
    virtual SdkError save(SeriObject &obj) const;

    std::int32_t id() const;

    AxisSetting setting;
    AxisRunData runData;
    // 1 asks for a return to the zero point; not stored.
    std::int32_t moveMode = 0;
};

// The executor links against this instance rather than making its own.
extern template class PARAM_API std::vector<ExtAxisPar>;

#pragma once

#include "ParamExport.h"
#include "debug/SdkError.h"
#include "fill/CircularArrayParam.h"
#include "fill/RectArrayParam.h"

#include <cstdint>

class SeriObject;

// Which arrangement of copies is active: type 0 rows and columns, 1 a circle.
struct PARAM_API ArrayParam
{
    ArrayParam();

    SdkError load(const SeriObject &obj);
    SdkError save(SeriObject &obj) const;

    // Whether the two give the same copies: two disabled arrays always do; only the active
    // arrangement is compared.
    bool isSameEffect(const ArrayParam &other) const;

    bool enabled = false;
    std::uint8_t type = 0;
    bool disableSeriChange = false;
    RectArrayParam rect;
    CircularArrayParam circular;
};

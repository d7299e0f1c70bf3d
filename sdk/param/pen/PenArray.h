#pragma once

#include "ParamExport.h"
#include "axis/ParamArray.h"
#include "pen/PenParam.h"

extern template class PARAM_API ParamArray<PenParam>;

// A card's pen table, numbered from 0.
class PARAM_API PenArray : public ParamArray<PenParam>
{
public:
    // count default pens whose ids are their indices; none for a count below 1.
    explicit PenArray(int count = 32);
    PenArray(const PenArray &other);
    PenArray(PenArray &&other) noexcept;
    PenArray &operator=(const PenArray &other);
    PenArray &operator=(PenArray &&other) noexcept;
};

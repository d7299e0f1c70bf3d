#pragma once

#include "ParamExport.h"
#include "axis/ExtAxisPar.h"
#include "axis/ParamArray.h"

// The axes one ParamArray instance is made for here, for the executor and the board API.
extern template class PARAM_API ParamArray<ExtAxisPar>;

// The external axes of a card, numbered from 0.
class PARAM_API ExtAxisParArray : public ParamArray<ExtAxisPar>
{
public:
    // count default axes whose ids are their indices; none for a count below 1.
    explicit ExtAxisParArray(int count = 2);
    explicit ExtAxisParArray(const ExtAxisPar &axis);
    ExtAxisParArray(const ExtAxisParArray &other);
    ExtAxisParArray(ExtAxisParArray &&other) noexcept;
    ExtAxisParArray &operator=(const ExtAxisParArray &other);
    ExtAxisParArray &operator=(ExtAxisParArray &&other) noexcept;
};

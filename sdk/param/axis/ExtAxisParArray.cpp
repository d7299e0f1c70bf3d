#include "axis/ExtAxisParArray.h"

template class ParamArray<ExtAxisPar>;

ExtAxisParArray::ExtAxisParArray(int count)
{
    if (count < 1)
        return;
    resize(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        (*this)[static_cast<std::size_t>(i)].setting.axisId = i;
}

ExtAxisParArray::ExtAxisParArray(const ExtAxisPar &axis) { push_back(axis); }

ExtAxisParArray::ExtAxisParArray(const ExtAxisParArray &other) = default;
ExtAxisParArray::ExtAxisParArray(ExtAxisParArray &&other) noexcept = default;
ExtAxisParArray &ExtAxisParArray::operator=(const ExtAxisParArray &other) = default;
ExtAxisParArray &ExtAxisParArray::operator=(ExtAxisParArray &&other) noexcept = default;

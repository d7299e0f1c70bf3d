/*
 * Builds the pen table so that a new pen's id equals its index, and defines the
 * ParamArray<PenParam> instance the header declares extern.
 */
#include "pen/PenArray.h"

template class ParamArray<PenParam>;

PenArray::PenArray(int count)
{
    // Returning here also keeps a negative count from becoming a huge size in the cast below.
    if (count < 1)
        return;
    resize(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        (*this)[static_cast<std::size_t>(i)].penId = i;
}

PenArray::PenArray(const PenArray &other) = default;
PenArray::PenArray(PenArray &&other) noexcept = default;
PenArray &PenArray::operator=(const PenArray &other) = default;
PenArray &PenArray::operator=(PenArray &&other) noexcept = default;

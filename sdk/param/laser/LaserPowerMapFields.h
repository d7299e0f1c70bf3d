#pragma once

// The one table of the fiber and MOPA records, which have the same fields.
#include "SeriFields.h"

#include <tuple>

namespace param {

template <typename Record>
constexpr auto laserPowerMapFields()
{
    return std::make_tuple(field("powerMap", &Record::powerMap), field("leakType", &Record::leakType),
                           field("moOnTime", &Record::moOnTime), field("moOffTime", &Record::moOffTime));
}

} // namespace param

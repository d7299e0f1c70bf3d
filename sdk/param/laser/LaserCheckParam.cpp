#include "laser/LaserCheckParam.h"

#include "SeriFields.h"

#include <tuple>

namespace {

constexpr auto kLaserCheckFields = std::make_tuple(param::field("bEnable", &LaserCheckParam::bEnable),
                                                   param::field("pinState", &LaserCheckParam::pinState));

} // namespace

LaserCheckParam::LaserCheckParam() = default;

SdkError LaserCheckParam::load(const SeriObject &obj) { return param::loadFields(obj, *this, kLaserCheckFields); }

SdkError LaserCheckParam::save(SeriObject &obj) const { return param::saveFields(obj, *this, kLaserCheckFields); }

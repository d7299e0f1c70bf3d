#include "laser/LaserParamQCW.h"

#include "SeriFields.h"

#include <tuple>

namespace {

constexpr auto kQCWFields = std::make_tuple(
    param::field("pwmEnable", &LaserParamQCW::pwmEnable), param::field("daEnable", &LaserParamQCW::daEnable),
    param::field("daPowerMap", &LaserParamQCW::daPowerMap), param::field("daDelay", &LaserParamQCW::daDelay),
    param::field("daLeakType", &LaserParamQCW::daLeakType), param::field("pwm2Enable", &LaserParamQCW::pwm2Enable),
    param::field("da2Enable", &LaserParamQCW::da2Enable), param::field("da2PowerMap", &LaserParamQCW::da2PowerMap),
    param::field("leakType", &LaserParamQCW::leakType), param::field("moOnTime", &LaserParamQCW::moOnTime),
    param::field("moOffTime", &LaserParamQCW::moOffTime));

} // namespace

LaserParamQCW::LaserParamQCW() = default;

SdkError LaserParamQCW::load(const SeriObject &obj) { return param::loadFields(obj, *this, kQCWFields); }

SdkError LaserParamQCW::save(SeriObject &obj) const { return param::saveFields(obj, *this, kQCWFields); }

#include "laser/LaserParamCO2.h"

#include "SeriFields.h"

#include <tuple>

namespace {

constexpr auto kCO2Fields = std::make_tuple(
    param::field("pwmEnable", &LaserParamCO2::pwmEnable), param::field("preionEnable", &LaserParamCO2::preionEnable),
    param::field("preionPw", &LaserParamCO2::preionPw), param::field("preionFreq", &LaserParamCO2::preionFreq),
    param::field("fpsEnable", &LaserParamCO2::fpsEnable), param::field("fpsStartPower", &LaserParamCO2::fpsStartPower),
    param::field("fpsPowerStep", &LaserParamCO2::fpsPowerStep), param::field("powerMap", &LaserParamCO2::powerMap),
    param::field("daEnable", &LaserParamCO2::daEnable), param::field("daPowerMap", &LaserParamCO2::daPowerMap),
    param::field("leakType", &LaserParamCO2::leakType), param::field("moOnTime", &LaserParamCO2::moOnTime),
    param::field("moOffTime", &LaserParamCO2::moOffTime));

} // namespace

LaserParamCO2::LaserParamCO2() = default;

SdkError LaserParamCO2::load(const SeriObject &obj) { return param::loadFields(obj, *this, kCO2Fields); }

SdkError LaserParamCO2::save(SeriObject &obj) const { return param::saveFields(obj, *this, kCO2Fields); }

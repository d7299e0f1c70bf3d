#include "laser/LaserParamUV.h"

#include "SeriFields.h"

#include <tuple>

namespace {

constexpr auto kUVFields = std::make_tuple(
    param::field("pwmEnable", &LaserParamUV::pwmEnable), param::field("pwmPulseInverse", &LaserParamUV::pwmPulseInverse),
    param::field("powerEnable", &LaserParamUV::powerEnable), param::field("fpsEnable", &LaserParamUV::fpsEnable),
    param::field("fpsEndOpenPwm", &LaserParamUV::fpsEndOpenPwm), param::field("fpsTime", &LaserParamUV::fpsTime),
    param::field("daEnable", &LaserParamUV::daEnable), param::field("daCurrentMap", &LaserParamUV::daCurrentMap),
    param::field("leakType", &LaserParamUV::leakType), param::field("moOnTime", &LaserParamUV::moOnTime),
    param::field("moOffTime", &LaserParamUV::moOffTime));

} // namespace

LaserParamUV::LaserParamUV() = default;

SdkError LaserParamUV::load(const SeriObject &obj) { return param::loadFields(obj, *this, kUVFields); }

SdkError LaserParamUV::save(SeriObject &obj) const { return param::saveFields(obj, *this, kUVFields); }

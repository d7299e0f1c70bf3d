#include "laser/LaserParamYAG.h"

#include "SeriFields.h"

#include <tuple>

namespace {

constexpr auto kYAGFields = std::make_tuple(
    param::field("pwmEnable", &LaserParamYAG::pwmEnable),
    param::field("pwmPulseInverse", &LaserParamYAG::pwmPulseInverse),
    param::field("fpsEnable", &LaserParamYAG::fpsEnable), param::field("fpsEndOpenPwm", &LaserParamYAG::fpsEndOpenPwm),
    param::field("fpsTime", &LaserParamYAG::fpsTime), param::field("daEnable", &LaserParamYAG::daEnable),
    param::field("daCurrentMap", &LaserParamYAG::daCurrentMap), param::field("leakType", &LaserParamYAG::leakType),
    param::field("moOnTime", &LaserParamYAG::moOnTime), param::field("moOffTime", &LaserParamYAG::moOffTime));

} // namespace

LaserParamYAG::LaserParamYAG() = default;

SdkError LaserParamYAG::load(const SeriObject &obj) { return param::loadFields(obj, *this, kYAGFields); }

SdkError LaserParamYAG::save(SeriObject &obj) const { return param::saveFields(obj, *this, kYAGFields); }

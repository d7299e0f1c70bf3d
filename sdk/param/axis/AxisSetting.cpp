#include "axis/AxisSetting.h"

#include "SeriFields.h"

#include <tuple>

namespace {

constexpr auto kAxisSettingFields = std::make_tuple(
    param::field("axisId", &AxisSetting::axisId), param::field("axisEnable", &AxisSetting::axisEnable),
    param::field("bRevRot", &AxisSetting::bRevRot), param::field("bRotAxis", &AxisSetting::bRotAxis),
    param::field("pitchPulse", &AxisSetting::pitchPulse), param::field("screwPitch", &AxisSetting::screwPitch),
    param::field("maxRunSpeed", &AxisSetting::maxRunSpeed), param::field("maxStartSpeed", &AxisSetting::maxStartSpeed),
    param::field("maxAccSpeed", &AxisSetting::maxAccSpeed), param::field("zeroEnable", &AxisSetting::zeroEnable),
    param::field("zeroRevert", &AxisSetting::zeroRevert), param::field("zeroSignal", &AxisSetting::zeroSignal),
    param::field("zeroStartSpeed", &AxisSetting::zeroStartSpeed),
    param::field("zeroRunSpeed", &AxisSetting::zeroRunSpeed), param::field("zeroAcc", &AxisSetting::zeroAcc),
    param::field("zeroOffset", &AxisSetting::zeroOffset),
    param::field("zeroPreciseRunSpeed", &AxisSetting::zeroPreciseRunSpeed),
    param::field("zeroOrder", &AxisSetting::zeroOrder), param::field("zeroTimeout", &AxisSetting::zeroTimeout),
    param::field("limitEnable", &AxisSetting::limitEnable),
    param::field("limitLeftPosition", &AxisSetting::limitLeftPosition),
    param::field("limitRightPosition", &AxisSetting::limitRightPosition),
    param::field("signalValidType", &AxisSetting::signalValidType),
    param::field("leftLimitValidType", &AxisSetting::leftLimitValidType),
    param::field("rightLimitValidType", &AxisSetting::rightLimitValidType),
    param::field("gearRatio", &AxisSetting::gearRatio), param::field("gapCompensate", &AxisSetting::gapCompensate));

} // namespace

AxisSetting::AxisSetting() = default;
AxisSetting::AxisSetting(const AxisSetting &other) = default;
AxisSetting &AxisSetting::operator=(const AxisSetting &other) = default;

SdkError AxisSetting::load(const SeriObject &obj) { return param::loadFields(obj, *this, kAxisSettingFields); }

SdkError AxisSetting::save(SeriObject &obj) const { return param::saveFields(obj, *this, kAxisSettingFields); }

std::int32_t AxisSetting::id() const { return axisId; }

void AxisSetting::revertZeroLevel() { signalValidType = signalValidType == 0 ? 1 : 0; }

#include "card/MarkParam.h"

#include "SeriFields.h"

#include <tuple>

namespace {

constexpr auto kMarkFields = std::make_tuple(
    param::field("markLineMaxLen", &MarkParam::markLineMaxLen),
    param::field("afterMarkPosMode", &MarkParam::afterMarkPosMode),
    param::field("afterMarkPos", &MarkParam::afterMarkPos),
    param::field("jumpNoCloseLaserDist", &MarkParam::jumpNoCloseLaserDist),
    param::field("heartTime", &MarkParam::heartTime), param::field("watchDogEnable", &MarkParam::watchDogEnable),
    param::field("watchDogTimes", &MarkParam::watchDogTimes));

} // namespace

MarkParam::MarkParam() = default;

SdkError MarkParam::load(const SeriObject &obj) { return param::loadFields(obj, *this, kMarkFields); }

SdkError MarkParam::save(SeriObject &obj) const { return param::saveFields(obj, *this, kMarkFields); }

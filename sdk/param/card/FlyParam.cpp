#include "card/FlyParam.h"

#include "SeriArray.h"
#include "SeriError.h"
#include "SeriFields.h"
#include "SeriObject.h"
#include "string/JsonTag.h"

#include <cstddef>
#include <tuple>

namespace {

// The two flag pairs sit between these tables: they are stored as the integers 1 and 0 and read
// back as integers, which the plain bool field would refuse.
constexpr auto kFlyHeadFields = std::make_tuple(
    param::field("bufferCount", &FlyParam::bufferCount), param::field("sortMode", &FlyParam::sortMode),
    param::field("startPosMode", &FlyParam::startPosMode), param::field("startMarkPoint", &FlyParam::startMarkPoint),
    param::field("triggerType", &FlyParam::triggerType), param::field("continuousSignal", &FlyParam::continuousSignal),
    param::field("continuousDelayDistance", &FlyParam::continuousDelayDistance),
    param::field("triggerDelayMode", &FlyParam::triggerDelayMode),
    param::field("triggerDelayDistance", &FlyParam::triggerDelayDistance),
    param::field("triggerDelayTime", &FlyParam::triggerDelayTime),
    param::field("triggerIntervalMode", &FlyParam::triggerIntervalMode),
    param::field("triggerIntervalDistance", &FlyParam::triggerIntervalDistance),
    param::field("triggerIntervalTime", &FlyParam::triggerIntervalTime), param::field("flyRtoL", &FlyParam::flyRtoL),
    param::field("flowLineType", &FlyParam::flowLineType));

constexpr auto kFlyFlagFields = std::make_tuple(param::field("encodeRevert", &FlyParam::encodeRevert),
                                                param::field("encodeNoDirection", &FlyParam::encodeNoDirection));

constexpr auto kFlyTailFields = std::make_tuple(
    param::field("encodePusleLen", &FlyParam::encodePusleLen), param::field("flyEncoderID", &FlyParam::flyEncoderID),
    param::field("flowFixSpeed", &FlyParam::flowFixSpeed), param::field("pipeMode", &FlyParam::pipeMode),
    param::field("pipeDistance", &FlyParam::pipeDistance), param::field("pipeTime", &FlyParam::pipeTime),
    param::field("pipeMarkCount", &FlyParam::pipeMarkCount),
    param::field("pipeMaxDistance", &FlyParam::pipeMaxDistance));

// Saving needs no special row: a bool added to an array is stored as 0 or 1.
constexpr auto kFlyFields = std::tuple_cat(kFlyHeadFields, kFlyFlagFields, kFlyTailFields);

// Entries 0 and 1 as far as the array has them, each taken as it is read; any non-zero
// integer is true.
SdkError loadFlyFlagPair(const SeriObject &obj, const char *key, bool (&flags)[2])
{
    SeriArray array(utils::JsonLoad::instance);
    SdkError code = obj.getSeriArray(key, array);
    if (code != SdkError_Ok)
        return code;
    const std::size_t count = array.size() < 2 ? array.size() : 2;
    for (std::size_t i = 0; i < count; ++i) {
        int value = 0;
        code = array.get(i, value);
        if (code != SdkError_Ok)
            return code;
        flags[i] = value != 0;
    }
    return SdkError_Ok;
}

} // namespace

FlyParam::FlyParam() = default;
FlyParam::FlyParam(const FlyParam &other) = default;
FlyParam &FlyParam::operator=(const FlyParam &other) = default;
FlyParam &FlyParam::operator=(FlyParam &&other) noexcept = default;

SdkError FlyParam::load(const SeriObject &obj)
{
    SdkError code = param::loadFields(obj, *this, kFlyHeadFields);
    if (code != SdkError_Ok)
        return code;
    for (const auto &row : {std::get<0>(kFlyFlagFields), std::get<1>(kFlyFlagFields)}) {
        code = loadFlyFlagPair(obj, row.key, this->*(row.member));
        if (code != SdkError_Ok && param::stopsOn(code))
            return code;
    }
    return param::loadFields(obj, *this, kFlyTailFields);
}

SdkError FlyParam::save(SeriObject &obj) const { return param::saveFields(obj, *this, kFlyFields); }

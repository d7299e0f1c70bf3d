#include "card/IOParam.h"

#include "SeriFields.h"

#include <tuple>

namespace {

constexpr auto kIOFields = std::make_tuple(
    param::field("markEndGpo", &IOParam::markEndGpo), param::field("markingGpo", &IOParam::markingGpo),
    param::field("markLightGpo", &IOParam::markLightGpo), param::field("redLightGpo", &IOParam::redLightGpo),
    param::field("redFocusGpo", &IOParam::redFocusGpo), param::field("triggerMarkGpi", &IOParam::triggerMarkGpi));

} // namespace

IOParam::IOParam() = default;

SdkError IOParam::load(const SeriObject &obj) { return param::loadFields(obj, *this, kIOFields); }

SdkError IOParam::save(SeriObject &obj) const { return param::saveFields(obj, *this, kIOFields); }

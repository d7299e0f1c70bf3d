#include "card/RedlightParam.h"

#include "SeriFields.h"

#include <tuple>

namespace {

constexpr auto kRedlightFields = std::make_tuple(
    param::field("outlineType", &RedlightParam::outlineType), param::field("focusOffset", &RedlightParam::focusOffset),
    param::field("offset", &RedlightParam::offset), param::field("scale", &RedlightParam::scale),
    param::field("speed", &RedlightParam::speed), param::field("bInnerSrc", &RedlightParam::bInnerSrc));

} // namespace

RedlightParam::RedlightParam() = default;

SdkError RedlightParam::load(const SeriObject &obj) { return param::loadFields(obj, *this, kRedlightFields); }

SdkError RedlightParam::save(SeriObject &obj) const { return param::saveFields(obj, *this, kRedlightFields); }

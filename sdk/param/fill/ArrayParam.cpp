#include "fill/ArrayParam.h"

#include "SeriFields.h"

#include <tuple>

namespace {

constexpr auto kArrayFields = std::make_tuple(
    param::field("enabled", &ArrayParam::enabled), param::field("type", &ArrayParam::type),
    param::field("disableSeriChange", &ArrayParam::disableSeriChange), param::field("rect", &ArrayParam::rect),
    param::field("circular", &ArrayParam::circular));

} // namespace

ArrayParam::ArrayParam() = default;

SdkError ArrayParam::load(const SeriObject &obj) { return param::loadFields(obj, *this, kArrayFields); }

SdkError ArrayParam::save(SeriObject &obj) const { return param::saveFields(obj, *this, kArrayFields); }

bool ArrayParam::isSameEffect(const ArrayParam &other) const
{
    if (enabled != other.enabled)
        return false;
    if (!enabled)
        return true;
    if (type != other.type)
        return false;
    if (type == 0)
        return rect == other.rect;
    if (type == 1)
        return circular == other.circular;
    return false;
}

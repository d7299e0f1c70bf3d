#include "fill/CircularArrayParam.h"

#include "SeriFields.h"

#include <tuple>

namespace {

constexpr auto kCircularArrayFields = std::make_tuple(
    param::field("count", &CircularArrayParam::count), param::field("radius", &CircularArrayParam::radius),
    param::field("clockwise", &CircularArrayParam::clockwise),
    param::field("startAngle", &CircularArrayParam::startAngle),
    param::field("angleIncrease", &CircularArrayParam::angleIncrease));

} // namespace

CircularArrayParam::CircularArrayParam() = default;

SdkError CircularArrayParam::load(const SeriObject &obj) { return param::loadFields(obj, *this, kCircularArrayFields); }

SdkError CircularArrayParam::save(SeriObject &obj) const
{
    return param::saveFields(obj, *this, kCircularArrayFields);
}

bool CircularArrayParam::operator==(const CircularArrayParam &other) const
{
    return count == other.count && radius == other.radius && clockwise == other.clockwise &&
           param::nearlyEqual(startAngle, other.startAngle) && param::nearlyEqual(angleIncrease, other.angleIncrease);
}

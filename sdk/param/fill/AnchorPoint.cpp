#include "fill/AnchorPoint.h"

#include "SeriFields.h"
#include "manager/DefaultParamMgr.h"

#include <tuple>

namespace {

constexpr auto kAnchorPointFields =
    std::make_tuple(param::field("type", &AnchorPoint::type), param::field("point", &AnchorPoint::point));

} // namespace

AnchorPoint::AnchorPoint() { DefaultParamMgr::takeDefaults("struct AnchorPoint", *this); }

SdkError AnchorPoint::load(const SeriObject &obj) { return param::loadFields(obj, *this, kAnchorPointFields); }

SdkError AnchorPoint::save(SeriObject &obj) const { return param::saveFields(obj, *this, kAnchorPointFields); }

bool AnchorPoint::operator==(const AnchorPoint &other) const
{
    return type == other.type && param::nearlyEqual(point.x, other.point.x) &&
           param::nearlyEqual(point.y, other.point.y);
}

#include "shape/segments/CardinalSplineSegment.h"

#include "SeriFields.h"
#include "shape/segments/SegmentValues.h"

#include <tuple>

namespace {

constexpr auto kCardinalSplineFields = std::make_tuple(param::field("tension", &CardinalSplineSegment::tension),
                                                       param::field("knots", &CardinalSplineSegment::knots));

} // namespace

CardinalSplineSegment::CardinalSplineSegment() : SegmentBase(SegmentType_CardinalSpline) {}
CardinalSplineSegment::CardinalSplineSegment(const CardinalSplineSegment &other) = default;
CardinalSplineSegment::CardinalSplineSegment(CardinalSplineSegment &&other) noexcept = default;
CardinalSplineSegment &CardinalSplineSegment::operator=(const CardinalSplineSegment &other) = default;
CardinalSplineSegment &CardinalSplineSegment::operator=(CardinalSplineSegment &&other) noexcept = default;
CardinalSplineSegment::~CardinalSplineSegment() = default;

SdkError CardinalSplineSegment::load(const SeriObject &obj)
{
    return param::loadFields(obj, *this, kCardinalSplineFields);
}

SdkError CardinalSplineSegment::save(SeriObject &obj) const
{
    const SdkError code = SegmentBase::save(obj);
    if (code != SdkError_Ok)
        return code;
    return param::saveFields(obj, *this, kCardinalSplineFields);
}

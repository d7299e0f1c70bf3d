#include "shape/segments/LineSegment.h"

#include "SeriFields.h"

#include <tuple>

namespace {

constexpr auto kLineSegmentFields =
    std::make_tuple(param::field("start", &LineSegment::start), param::field("end", &LineSegment::end));

} // namespace

LineSegment::LineSegment() : SegmentBase(SegmentType_Line) {}
LineSegment::~LineSegment() = default;

SdkError LineSegment::load(const SeriObject &obj) { return param::loadFields(obj, *this, kLineSegmentFields); }

SdkError LineSegment::save(SeriObject &obj) const
{
    const SdkError code = SegmentBase::save(obj);
    if (code != SdkError_Ok)
        return code;
    return param::saveFields(obj, *this, kLineSegmentFields);
}

#include "shape/segments/NURBSSegment.h"

#include "SeriFields.h"
#include "shape/segments/SegmentValues.h"

#include <tuple>

namespace {

constexpr auto kNurbsFields = std::make_tuple(param::field("degree", &NURBSSegment::degree),
                                              param::field("controlPoints", &NURBSSegment::controlPoints),
                                              param::field("knots", &NURBSSegment::knots));

} // namespace

NURBSSegment::NURBSSegment() : SegmentBase(SegmentType_NURBS) {}
NURBSSegment::NURBSSegment(const NURBSSegment &other) = default;
NURBSSegment::NURBSSegment(NURBSSegment &&other) noexcept = default;
NURBSSegment &NURBSSegment::operator=(const NURBSSegment &other) = default;
NURBSSegment &NURBSSegment::operator=(NURBSSegment &&other) noexcept = default;
NURBSSegment::~NURBSSegment() = default;

SdkError NURBSSegment::load(const SeriObject &obj) { return param::loadFields(obj, *this, kNurbsFields); }

SdkError NURBSSegment::save(SeriObject &obj) const
{
    const SdkError code = SegmentBase::save(obj);
    if (code != SdkError_Ok)
        return code;
    return param::saveFields(obj, *this, kNurbsFields);
}

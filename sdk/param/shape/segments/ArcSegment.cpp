#include "shape/segments/ArcSegment.h"

#include "SeriFields.h"

#include <tuple>

namespace {

constexpr auto kArcFormFields = std::make_tuple(param::field("paramType", &ArcSegment::paramType));
constexpr auto kArcThreePointFields = std::make_tuple(
    param::field("start", &ArcSegment::start), param::field("arc", &ArcSegment::arc), param::field("end", &ArcSegment::end));
constexpr auto kArcBulgeFields = std::make_tuple(
    param::field("start", &ArcSegment::start), param::field("end", &ArcSegment::end), param::field("bulge", &ArcSegment::bulge));

constexpr SdkError kArcFormNotSupported = SdkError_NotSupported;

} // namespace

ArcSegment::ArcSegment(ArcParamType form) : SegmentBase(SegmentType_Arc), paramType(form) {}
ArcSegment::~ArcSegment() = default;

SdkError ArcSegment::load(const SeriObject &obj)
{
    const SdkError code = param::loadFields(obj, *this, kArcFormFields);
    if (code != SdkError_Ok)
        return code;
    if (paramType == ArcParamType_ThreePoints)
        return param::loadFields(obj, *this, kArcThreePointFields);
    if (paramType == ArcParamType_Bulge)
        return param::loadFields(obj, *this, kArcBulgeFields);
    return kArcFormNotSupported;
}

SdkError ArcSegment::save(SeriObject &obj) const
{
    SdkError code = SegmentBase::save(obj);
    if (code != SdkError_Ok)
        return code;
    code = param::saveFields(obj, *this, kArcFormFields);
    if (code != SdkError_Ok)
        return code;
    if (paramType == ArcParamType_ThreePoints)
        return param::saveFields(obj, *this, kArcThreePointFields);
    if (paramType == ArcParamType_Bulge)
        return param::saveFields(obj, *this, kArcBulgeFields);
    return kArcFormNotSupported;
}

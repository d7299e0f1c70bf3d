#include "shape/segments/SegmentBase.h"

#include "SeriObject.h"
#include "shape/segments/ArcSegment.h"
#include "shape/segments/CardinalSplineSegment.h"
#include "shape/segments/LineSegment.h"
#include "shape/segments/NURBSSegment.h"
#include "shape/segments/bezierSegment.h"

SegmentBase::SegmentBase(SegmentType segmentType) : type(segmentType) {}
SegmentBase::SegmentBase(const SegmentBase &other) = default;
SegmentBase &SegmentBase::operator=(const SegmentBase &other) = default;
SegmentBase::~SegmentBase() = default;

SdkError SegmentBase::load(const SeriObject &obj)
{
    std::int32_t number = static_cast<std::int32_t>(type);
    const SdkError code = obj.get("type", number);
    if (code == SdkError_Ok)
        type = static_cast<SegmentType>(number);
    return code;
}

SdkError SegmentBase::save(SeriObject &obj) const { return obj.set("type", static_cast<std::int32_t>(type)); }

std::shared_ptr<SegmentBase> SegmentBase::createSegment(SegmentType segmentType)
{
    switch (segmentType) {
    case SegmentType_Line:
        return std::make_shared<LineSegment>();
    case SegmentType_Arc:
        return std::make_shared<ArcSegment>();
    case SegmentType_Bezier:
        return std::make_shared<BezierSegment>();
    case SegmentType_NURBS:
        return std::make_shared<NURBSSegment>();
    case SegmentType_CardinalSpline:
        return std::make_shared<CardinalSplineSegment>();
    }
    return nullptr;
}

std::shared_ptr<SegmentBase> SegmentBase::createSegment(const SeriObject &obj)
{
    const auto segmentType = static_cast<SegmentType>(obj.load("type", std::int32_t(0)));
    std::shared_ptr<SegmentBase> segment = createSegment(segmentType);
    if (!segment || segment->load(obj) != SdkError_Ok)
        return nullptr;
    return segment;
}

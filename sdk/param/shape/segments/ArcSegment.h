#pragma once

#include "ParamExport.h"
#include "shape/Point2dConcept.h"
#include "shape/segments/SegmentBase.h"

#include <cstdint>

enum ArcParamType : std::uint8_t
{
    // start, a point on the arc between the ends, end
    ArcParamType_ThreePoints = 1,
    // start, end and a bulge, stored with no meaning of its own
    ArcParamType_Bulge = 2,
};

class PARAM_API ArcSegment : public SegmentBase
{
public:
    explicit ArcSegment(ArcParamType form = ArcParamType_ThreePoints);

    // Another form than the two makes both return 0x230002 once "paramType" is through.
    SdkError load(const SeriObject &obj) override;
    SdkError save(SeriObject &obj) const override;
    ~ArcSegment() override;

    ArcParamType paramType;
    Point2dConcept<double> start;
    // Of the three-point form only.
    Point2dConcept<double> arc;
    Point2dConcept<double> end;
    // Of the bulge form only.
    double bulge = 0.0;
};

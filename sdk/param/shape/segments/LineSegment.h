#pragma once

#include "ParamExport.h"
#include "shape/Point2dConcept.h"
#include "shape/segments/SegmentBase.h"

class PARAM_API LineSegment : public SegmentBase
{
public:
    LineSegment();

    SdkError load(const SeriObject &obj) override;
    SdkError save(SeriObject &obj) const override;
    ~LineSegment() override;

    Point2dConcept<double> start;
    Point2dConcept<double> end;
};

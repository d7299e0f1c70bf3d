#pragma once

#include "ParamExport.h"
#include "shape/PathConcept.h"
#include "shape/Point2dConcept.h"
#include "shape/segments/SegmentBase.h"

class PARAM_API CardinalSplineSegment : public SegmentBase
{
public:
    CardinalSplineSegment();
    CardinalSplineSegment(const CardinalSplineSegment &other);
    // Moves take the sequences over; the source keeps empty ones.
    CardinalSplineSegment(CardinalSplineSegment &&other) noexcept;
    CardinalSplineSegment &operator=(const CardinalSplineSegment &other);
    CardinalSplineSegment &operator=(CardinalSplineSegment &&other) noexcept;

    SdkError load(const SeriObject &obj) override;
    SdkError save(SeriObject &obj) const override;
    ~CardinalSplineSegment() override;

    double tension = 0.0;
    // The spline's points, stored under "knots".
    PathConcept<Point2dConcept<double>> knots;
};

#pragma once

#include "ParamExport.h"
#include "shape/PathConcept.h"
#include "shape/segments/SegmentBase.h"
#include "shape/segments/WeightedPoint2d.h"

#include <cstdint>
#include <vector>

class PARAM_API NURBSSegment : public SegmentBase
{
public:
    NURBSSegment();
    NURBSSegment(const NURBSSegment &other);
    // Moves take the sequences over; the source keeps empty ones.
    NURBSSegment(NURBSSegment &&other) noexcept;
    NURBSSegment &operator=(const NURBSSegment &other);
    NURBSSegment &operator=(NURBSSegment &&other) noexcept;

    SdkError load(const SeriObject &obj) override;
    SdkError save(SeriObject &obj) const override;
    ~NURBSSegment() override;

    std::uint64_t degree = 0;
    PathConcept<WeightedPoint2d> controlPoints;
    std::vector<double> knots;
};

#pragma once

#include "ParamExport.h"
#include "debug/SdkError.h"

#include <cstdint>
#include <memory>

class SeriObject;

enum SegmentType : std::int32_t
{
    SegmentType_Line = 1,
    SegmentType_Arc = 2,
    SegmentType_Bezier = 3,
    SegmentType_NURBS = 4,
    SegmentType_CardinalSpline = 5,
};

// One piece of a curve. The library stores, copies, transforms and serialises segments; it
// computes no point on them.
class PARAM_API SegmentBase
{
public:
    explicit SegmentBase(SegmentType segmentType);
    SegmentBase(const SegmentBase &other);
    SegmentBase &operator=(const SegmentBase &other);

    // Read and write "type" alone, without the error handler.
    virtual SdkError load(const SeriObject &obj);
    virtual SdkError save(SeriObject &obj) const;
    virtual ~SegmentBase();

    // A new segment of the class of the type; empty for a type outside 1 to 5.
    static std::shared_ptr<SegmentBase> createSegment(SegmentType segmentType);
    // The type under "type" (0 when missing or not an integer), then that segment's load;
    // empty for an unknown type or a failed load. Never throws for bad input.
    static std::shared_ptr<SegmentBase> createSegment(const SeriObject &obj);

    SegmentType type;
};

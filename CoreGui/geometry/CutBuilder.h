#pragma once

#include "CutDependencyGraph.h"
#include "Point2.h"

#include <QtGlobal>

// The cut planner of one job: its options, its dependency graph and the head position that
// each plan section's ordering carries on to the next.
class CutBuilder
{
public:
    enum Option : quint32 {
        PlanOptimize = 1,
        PlanInnerToOuter = 2,
        PlanByLayer = 4,
        PlanReduceTravel = 8,
        PlanReduceDirChanges = 16,
        PlanOptimalEntryPoint = 32,
        PlanAllowReverse = 64,
        PlanRemoveOverlaps = 128,
        Preview = 1024,
    };

    CutBuilder() = default;
    CutBuilder(const CutBuilder &) = delete;
    CutBuilder &operator=(const CutBuilder &) = delete;
    ~CutBuilder();

    void setOption(quint32 bits, bool on);
    bool hasOption(quint32 bits) const { return (options & bits) == bits; }
    void clear();

    quint32 options = 0;
    bool cancelled = false;
    bool showRequested = false;
    float fastPauseFactor = 0.0f;
    CutDependencyGraph dependencies;
    Point2 position;
    Point2 exitDirection;
};

#pragma once

#include <QtGlobal>

// Bits of PathShape::planFlags that the planner and the containment tree write.
enum PlanFlag : quint8 {
    PlanFlag_Filled = 0x01,         // the path's layer fills it
    PlanFlag_FillGenerated = 0x02,  // made by a fill
    PlanFlag_OddDepth = 0x04,       // odd depth in the containment tree
    PlanFlag_Inner = 0x08,          // inside an odd number of closed outlines
};

#pragma once

#include "DspCutPlan.h"

class CutBuilder;
class CutSetting;
class Shape;

// Reads the planner's output into the plain plan the DSP encoders take.

// The layer values of a plan-owned setting: its number, pass index and first sub-layer.
DspCutLayer dspCutLayerFrom(const CutSetting& setting);

// One output shape on the layer of the given index. Output paths hold straight segments in
// world millimetres; the x of a vertex's first control point is the power fraction of the
// segment that ends there; a path keeps the scan angle its scan recorded. Shapes of other kinds
// keep only their kind and bounds.
DspCutPath dspCutPathFrom(Shape& shape, int layerIndex, bool imageScan);

// The whole plan: one layer per plan setting in the planner's order (empty slots skipped), then
// the output shapes in cutting order. Slots a caller emptied are left out; a shape whose setting
// is not among the plan settings still gets a layer of its own, so nothing drawn goes uncut.
DspCutPlan dspCutPlanFrom(const CutBuilder& plan);

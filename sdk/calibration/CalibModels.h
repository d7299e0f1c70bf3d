#pragma once

#include "CalPoints.h"
#include "ModelView.h"
#include "MvkCalExport.h"

struct tagLenPar;

namespace mvkcal {

// Gives a point the signs of a set of axis flags, or takes them back: the swap flag only
// decides which invert flag acts on which coordinate.
MVKCAL_API void axisFlagSigns(int swap, int xInvert, int yInvert, double &x, double &y);

// The box model: scale, parallelogram, trapezoid, barrel and the equal-scale tables. The
// caller has applied the box axis flags to `in`.
MVKCAL_API bool calibBox(const ModelView &par, const tagTolPointF &in, tagTolPointF &out);

// The nine-point model with its grids and line tables. The caller has applied the
// calibration file's axis flags to `in`.
MVKCAL_API bool calib9Pt(const ModelView &par, const tagTolPointF &in, tagTolPointF &out);

// Derives the coefficients of the nine-point block from its nine points. A term whose value
// would not be finite keeps what the block's defaults hold.
void fitNinePoints(tagLenPar &par);

// New box factors from the measurements of a test figure; false when one is not finite or
// does not fit the six-decimal fixed-point form.
bool recManParas(const double *measured, const double *current, double *result);

} // namespace mvkcal

#pragma once

#include "DspCutPlan.h"

#include <QtCore/QRectF>
#include <QtCore/QVector>

#include <functional>

// Pieces of the cut stream that the Ruida, Trocen and TopWisdom encoders write alike: the form
// of a move or cut record, the scan mode of a layer block, the overcut walk and the job bounds.

// A length in mm as whole micrometres, the unit of the job formats.
qint64 dspRoundUm(double mm);

// The record a move or cut to a point takes, by its offsets from the last position in um.
enum DspCutForm
{
    DspCut_None,       // already there: nothing to write
    DspCut_Absolute,   // base code, two 35-bit numbers
    DspCut_RelativeXY, // base + 1, two 14-bit numbers
    DspCut_RelativeX,  // base + 2, one 14-bit number
    DspCut_RelativeY,  // base + 3, one 14-bit number
};

// Offsets below this (in magnitude) fit the 14-bit relative records.
constexpr qint64 kDspRelativeLimitUm = 8000;

DspCutForm dspCutForm(bool lastKnown, qint64 dx, qint64 dy, bool forceAbsolute);

// Scan direction of an angle, normalised into (-180, 180]: 1 horizontal, 2 vertical, 0 other.
int dspScanDirection(float angleDeg);

// Mode byte of a layer block: 0 for cut layers and offset fills; scans by the angle the shape
// was scanned at: horizontal 1 (bidirectional) or 2, vertical 3 (bidirectional) or 4, else 0.
int dspLayerScanMode(const DspCutLayer& layer, const DspCutPath& shape);

// One step of an overcut: the primitive walked, its start and the point the cut ends at, um.
struct DspOvercutStep
{
    int prim = 0;
    qint64 startX = 0, startY = 0;
    qint64 endX = 0, endY = 0;
};

using DspVertexToUm = std::function<void(const DspCutVertex&, qint64&, qint64&)>;

// Walks a closed path's primitives cyclically from the first for overcutUm; the last step ends
// part-way along its segment. A loop of segments without length ends after one round.
QVector<DspOvercutStep> dspOvercutSteps(const DspCutPath& shape, double overcutUm,
                                        const DspVertexToUm& toUm);

// Union of two rectangles; the first call (any false) takes b as it is.
QRectF dspUnite(const QRectF& a, const QRectF& b, bool& any);

// Union of the bounds of all output paths; any tells whether there was one.
QRectF dspPlanBounds(const DspCutPlan& plan, bool& any);

// True when some path of the plan has something to cut.
bool dspPlanHasCuts(const DspCutPlan& plan);

// True when an output path can be written: a path on a layer of the plan, with primitives whose
// vertex indexes lie inside its vertex list. Logs why a path is skipped.
bool dspPathIsUsable(const DspCutPlan& plan, const DspCutPath& path);

// Whether some vertex of the path carries a power fraction other than full power.
bool dspPathHasVariablePower(const DspCutPath& path);

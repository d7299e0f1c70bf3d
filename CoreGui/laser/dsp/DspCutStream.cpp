/*
 * Makes the decisions the job encoders share: how positions become whole micrometres, which record
 * form a move takes, how a scan angle maps to a layer mode, and how far a closed path is cut again
 * past its start. The plan-wide checks rest on pathProblem, which both dspPlanHasCuts and
 * dspPathIsUsable consult, so the two agree on which paths count. Nothing here keeps state between
 * calls.
 */
#include "DspCutStream.h"

#include "DspLog.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

qint64 dspRoundUm(double mm)
{
    return qint64(std::llround(mm * 1000.0));
}

DspCutForm dspCutForm(bool lastKnown, qint64 dx, qint64 dy, bool forceAbsolute)
{
    if (lastKnown && dx == 0 && dy == 0)
        return DspCut_None;
    // Tested before the single-axis forms, so a long move along one axis also goes out absolute.
    // An offset of 7999 um may still be relative, 8000 may not.
    if (!lastKnown || forceAbsolute || std::llabs(dx) >= kDspRelativeLimitUm
        || std::llabs(dy) >= kDspRelativeLimitUm)
        return DspCut_Absolute;
    if (dy == 0)
        return DspCut_RelativeX;
    if (dx == 0)
        return DspCut_RelativeY;
    return DspCut_RelativeXY;
}

int dspScanDirection(float angleDeg)
{
    double a = angleDeg;
    // One turn is added or taken off, which covers angles above -540 up to 540: 270 becomes -90
    // and reads as vertical.
    if (a > 180.0)
        a -= 360.0;
    if (a <= -180.0)
        a += 360.0;
    const double tol = 0.00001;
    if (std::fabs(a) < tol || std::fabs(a - 180.0) < tol)
        return 1;
    if (std::fabs(a - 90.0) < tol || std::fabs(a + 90.0) < tol)
        return 2;
    return 0;
}

int dspLayerScanMode(const DspCutLayer& layer, const DspCutPath& shape)
{
    if (layer.hasCutSubLayer || layer.main.type == 2)
        return 0;
    const int dir = dspScanDirection(shape.scanAngleDeg);
    if (dir == 1)
        return layer.main.bidir ? 1 : 2;
    if (dir == 2)
        return layer.main.bidir ? 3 : 4;
    return 0;
}

// A 10 mm square with an overcut of 12000 um gives two steps: the whole first side, then the
// second side cut off at 2000 um. Vertex indexes are used unchecked, so the path must be one that
// dspPathIsUsable accepts.
QVector<DspOvercutStep> dspOvercutSteps(const DspCutPath& shape, double overcutUm,
                                        const DspVertexToUm& toUm)
{
    QVector<DspOvercutStep> steps;
    if (shape.prims.isEmpty())
        return steps;
    double remaining = overcutUm;
    double roundProgress = 0.0;
    bool firstStep = true;
    for (int k = 0; remaining > 0.0; k = (k + 1) % shape.prims.size()) {
        // Index 0 comes up once a round; firstStep keeps the very first entry, when nothing has
        // been walked yet, from counting as a round without progress.
        if (k == 0 && !firstStep) {
            // Segments without length would never use the overcut up.
            if (roundProgress <= 0.0)
                break;
            roundProgress = 0.0;
        }
        firstStep = false;
        const DspCutPrim& prim = shape.prims[k];
        DspOvercutStep step;
        step.prim = k;
        toUm(shape.vertices[prim.start], step.startX, step.startY);
        toUm(shape.vertices[prim.end], step.endX, step.endY);
        const double fx = double(step.startX), fy = double(step.startY);
        const double d = std::hypot(double(step.endX) - fx, double(step.endY) - fy);
        // Since remaining is above zero here, d is too and the division is defined. A segment
        // exactly as long as the remainder is taken whole below, which ends the walk without an
        // extra empty step.
        if (remaining < d) {
            const double t = remaining / d;
            step.endX = qint64(std::llround(fx + (double(step.endX) - fx) * t));
            step.endY = qint64(std::llround(fy + (double(step.endY) - fy) * t));
            roundProgress += remaining;
            remaining = 0.0;
        } else {
            remaining -= d;
            roundProgress += d;
        }
        steps.append(step);
    }
    return steps;
}

QRectF dspUnite(const QRectF& a, const QRectF& b, bool& any)
{
    if (!any) {
        any = true;
        return b;
    }
    // QRectF::united would ignore a rectangle of zero width and height; taken this way, a path
    // that is a single point still widens the bounds.
    const double x0 = std::min(a.left(), b.left());
    const double y0 = std::min(a.top(), b.top());
    const double x1 = std::max(a.right(), b.right());
    const double y1 = std::max(a.bottom(), b.bottom());
    return QRectF(x0, y0, x1 - x0, y1 - y0);
}

QRectF dspPlanBounds(const DspCutPlan& plan, bool& any)
{
    // Cleared so that the first path replaces the default rectangle instead of being joined to its
    // corner at (0, 0).
    any = false;
    QRectF bounds;
    for (const DspCutPath& path : plan.paths)
        bounds = dspUnite(bounds, path.bounds, any);
    return bounds;
}

namespace {

// Why a path cannot be written, or null when it can.
const char* pathProblem(const DspCutPlan& plan, const DspCutPath& path)
{
    if (path.shapeType != 0)
        return "hit a non-path shape during output";
    if (path.prims.isEmpty() || path.vertices.isEmpty())
        return "";
    if (path.layer < 0 || path.layer >= plan.layers.size())
        return "output path without a layer skipped";
    // A single bad index refuses the whole path, because dspOvercutSteps looks vertices up by
    // these indexes without a check.
    for (const DspCutPrim& p : path.prims) {
        if (p.start < 0 || p.end < 0 || p.start >= path.vertices.size()
            || p.end >= path.vertices.size())
            return "output path with a vertex index out of range skipped";
    }
    return nullptr;
}

} // namespace

bool dspPlanHasCuts(const DspCutPlan& plan)
{
    return std::any_of(plan.paths.begin(), plan.paths.end(),
                       [&](const DspCutPath& p) { return !pathProblem(plan, p); });
}

bool dspPathIsUsable(const DspCutPlan& plan, const DspCutPath& path)
{
    // Only null means usable. A problem with no text refuses the path as well, but without a log
    // line.
    const char* problem = pathProblem(plan, path);
    if (problem && *problem) {
        // Non-path shapes are expected in a plan; the others are a damaged plan.
        if (path.shapeType != 0)
            qCDebug(lcDsp) << problem;
        else
            qCWarning(lcDsp) << problem;
    }
    return !problem;
}

bool dspPathHasVariablePower(const DspCutPath& path)
{
    return std::any_of(path.vertices.begin(), path.vertices.end(),
                       [](const DspCutVertex& v) { return v.powerFraction != 1.0f; });
}

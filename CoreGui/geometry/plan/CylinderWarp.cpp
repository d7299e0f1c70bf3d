/*
 * Reshapes flat paths so that a beam from a fixed source point draws them at true size on a
 * cylinder. centreOnShapes() fixes the centre line and the span the beam can reach; mapPoint(),
 * stepAt() and validRect() depend on that state. build() then cuts the segments of each path into
 * short pieces with warpShape() and moves the vertices through mapPoint(), changing the shapes in
 * place. prepareShapes() makes just the reach test.
 */
#include "CylinderWarp.h"
#include "DebugLog.h"

#include "LineHelpers.h"
#include "PathShape.h"
#include "Shape.h"

#include <QCoreApplication>
#include <QDebug>

#include <cmath>

namespace {

constexpr float DegToRad = 0.017453292f;
constexpr double RadToDeg = 57.29577951308232;
// 10 m: a segment longer than that along the curved direction is not a cylinder job.
constexpr float MaxWarpSpan = 10000.0f;

} // namespace

CylinderWarp::CylinderWarp(bool isGalvo, int axis, float diameter, bool convex,
                           float mirrorDistance, float fieldSize)
    : isGalvo(isGalvo), axis(axis), radius(diameter * 0.5f), mirrorDistance(mirrorDistance),
      circumference(diameter * 0.5f * 6.2831855f), convex(convex), fieldSize(fieldSize)
{
    // Heights are measured from the cylinder's axis, so the source sits mirrorDistance above the
    // surface.
    sourceStart = Point2(isGalvo ? fieldSize * 0.5f : 0.0f, mirrorDistance + radius);
    source = sourceStart;
}

float CylinderWarp::centreOnShapes(const QVector<Shape *> &shapes)
{
    const Rect2 box = Shape::unionOfBounds(shapes);
    centre = box.center();

    const float c = along(centre);
    const float r = radius;
    const double d = double(source.x) - c;
    const double f = std::sqrt(d * d + double(source.y) * source.y);
    // A source at or below the surface would put the ratio past 1; the reachable span is then
    // the tangent limit.
    const double ratio = f > 0.0 ? std::min(1.0, std::max(-1.0, double(r) / f)) : 1.0;
    // a is half the angle between the two tangents from the source to the circle, b the direction
    // from the source to the axis. With radius 50 and the source 100 above the axis, a is 30
    // degrees and the tangents touch 60 degrees either side of the top, an arc of 52.4 each way.
    const double a = std::asin(ratio);
    const double b = std::atan2(-double(source.y), d);

    const double g1 = b - a;
    const double g2 = b + a;
    extentBefore = float(std::fabs(std::atan((std::sin(g1) * r) / (-(std::cos(g1) * r))) * RadToDeg
                                   / 360.0 * circumference));
    extentAfter = float(std::fabs(std::atan((-(std::sin(g2) * r)) / (std::cos(g2) * r)) * RadToDeg
                                  / 360.0 * circumference));
    referencePoint = Point2(0.0f, r);
    spanFrom = c - extentBefore;
    spanTo = c + extentAfter;
    const float lo = axis == 0 ? box.x : box.y;
    const float hi = axis == 0 ? box.right() : box.top();
    // The negated form counts a NaN span or box as out of reach.
    outOfSpan = !(spanFrom <= lo && spanTo >= hi);
    return spanFrom;
}

// True means the shapes fit, or that there are none; from and to are written only on false.
bool CylinderWarp::prepareShapes(const QVector<Shape *> &shapes, float &from, float &to)
{
    if (shapes.isEmpty())
        return true;
    centreOnShapes(shapes);
    if (!outOfSpan)
        return true;
    from = spanFrom;
    to = spanTo;
    return false;
}

// Uses the span found by the last centreOnShapes() call, which must come first.
Rect2 CylinderWarp::validRect(float bedWidth, float bedHeight) const
{
    if (axis == 0)
        return Rect2::fromCorners(spanFrom, 0.0f, spanTo, bedHeight);
    return Rect2::fromCorners(0.0f, spanFrom, bedWidth, spanTo);
}

// Treats the distance from the centre line as arc length on the cylinder and follows the ray from
// the source through that surface point to the level y = radius. With radius 50 and the source at
// height 100 above the centre, 52.36 is 60 degrees, the surface point is (43.3, 25), and the ray
// crosses the level at 28.9.
Point2 CylinderWarp::mapPoint(Point2 p) const
{
    if (!usable())
        return p;
    const float r = radius;
    const float c = along(centre);
    const float u = along(p) - c;
    const Point2 s(source.x - c, source.y);

    const float theta = u / circumference * 360.0f * DegToRad;
    Point2 q(float(r * std::sin(double(theta))), float(r * std::cos(double(theta))));
    // A hollow surface curves towards the source, so the height is mirrored about the level: 25
    // becomes 75.
    if (!convex)
        q.y = r + (r - q.y);

    const Point2 ref0 = referencePoint;
    const Point2 ref1(100.0f, referencePoint.y);
    Point2 x1;
    if (!LineIntersection(ref0, ref1, q, s, x1)) {
        if (DebugLogging())
            qDebug() << "No X int: " << p;
        return p;
    }

    // The other direction is not wrapped, but it scales with the depth of the surface point, so
    // this needs q.y after the mirroring: 10 across at height 25 becomes 6.7.
    const float oc = across(centre);
    const float v = across(p) - oc;
    const Point2 s2(source.x - oc, source.y);
    const Point2 q2(v, q.y);
    Point2 x2;
    if (!LineIntersection(ref0, ref1, q2, s2, x2)) {
        if (DebugLogging())
            qDebug() << "No y int: " << p;
        return p;
    }
    return make(c + x1.x, oc + x2.x);
}

float CylinderWarp::stepAt(float x) const
{
    const float c = along(centre);
    const float angle = std::fabs(x - c) / circumference * 360.0f * DegToRad;
    // Steps shorten towards the sides, where the surface falls away faster: half of stepScale at
    // the centre, a quarter at 60 degrees. The floor of 0.01 keeps the step from shrinking to zero
    // at a quarter turn.
    return std::max(0.01f, std::fabs(std::cos(angle) * 0.5f * stepScale));
}

// Only adds points along the segments; build() moves them afterwards. The new lists replace the
// old ones at the very end, so a path refused with false is left as it was.
bool CylinderWarp::warpShape(PathShape &path) const
{
    if (!usable())
        return true;
    QVector<PathVertex> verts;
    QVector<PathPrim> prims;
    // Shared by all segments of the path, not granted to each one.
    long budget = maxPoints;
    verts.reserve(path.verts.size());
    prims.reserve(path.prims.size());
    for (const PathPrim &prim : path.prims) {
        if (!path.primIsValid(prim))
            continue;
        const PathVertex va = path.verts.at(prim.start);
        const PathVertex vb = path.verts.at(prim.end);
        verts.append(va);
        int last = verts.size() - 1;
        const float a = along(va.pos);
        const float b = along(vb.pos);
        const float span = b - a;
        auto appendEnd = [&]() {
            verts.append(vb);
            prims.append(PathPrim{PathPrim::Line, last, verts.size() - 1});
        };
        // Damaged or absurdly long segments are mapped as they are rather than cut into
        // more pieces than memory holds.
        if (!std::isfinite(span) || std::fabs(span) < 0.0001f || std::fabs(span) <= stepAt(a)
            || std::fabs(span) > MaxWarpSpan) {
            appendEnd();
            continue;
        }
        const float sign = span >= 0.0f ? 1.0f : -1.0f;
        const float oa = across(va.pos);
        const float ob = across(vb.pos);
        auto appendAt = [&](float at) {
            PathVertex mid = va;
            // The cross coordinate is interpolated so that the new point stays on the straight
            // segment; the other vertex fields are copied from its start.
            mid.pos = make(at, oa + (at - a) / span * (ob - oa));
            verts.append(mid);
            prims.append(PathPrim{PathPrim::Line, last, verts.size() - 1});
            last = verts.size() - 1;
        };
        // The beam reaches no more than a quarter turn either side of the centre line: beyond
        // it a segment runs straight, however fine the steps there would be.
        const float reach = circumference * 0.25f;
        // enter and leave follow the direction of the segment. With circumference 314.16 and
        // centre 0 they are -78.54 and 78.54 going up, and the other way round going down.
        const float enter = along(centre) - reach * sign;
        const float leave = along(centre) + reach * sign;
        float x = a;
        if ((x - enter) * sign < 0.0f) {
            if ((b - enter) * sign <= 0.0f) {
                appendEnd();
                continue;
            }
            x = enter;
            appendAt(x);
        }
        if ((x - leave) * sign >= 0.0f) {
            appendEnd();
            continue;
        }
        float s0 = stepAt(x);
        while (std::fabs(b - x) > s0) {
            const float nextX = x + s0 * sign;
            // Far from the origin a step no longer moves a float.
            if (nextX == x)
                break;
            if ((nextX - leave) * sign > 0.0f) {
                // Adds a corner at the limit when the segment goes on beyond it, so the rest runs
                // straight from there.
                if ((b - leave) * sign > 0.0f && x != leave)
                    appendAt(leave);
                break;
            }
            // A path cut short would jump to the segment's end: refuse it whole instead.
            if (--budget < 0)
                return false;
            x = nextX;
            appendAt(x);
            s0 = stepAt(x);
        }
        appendEnd();
    }
    path.verts = verts;
    path.prims = prims;
    // Neighbouring segments each brought their own copy of a shared vertex, and this joins them
    // again.
    path.mergeDuplicateVertices();
    return true;
}

bool CylinderWarp::build(const QVector<Shape *> &shapes)
{
    refusal.clear();
    if (shapes.isEmpty())
        return true;
    // The centre is taken once from the unwarped shapes, so that they all share it; measuring
    // again between paths would shift it as they change.
    centreOnShapes(shapes);
    bool whole = true;
    for (Shape *shape : shapes) {
        if (!shape || shape->type() != Shape::Kind_Path)
            continue;
        auto *path = static_cast<PathShape *>(shape);
        if (!warpShape(*path)) {
            whole = false;
            refusal = QCoreApplication::translate("CylinderWarp",
                                                  "A path would need more than %1 points on the cylinder; it is "
                                                  "left unwarped.")
                          .arg(maxPoints);
            // A refused path is neither divided nor mapped, and the remaining shapes are still
            // warped.
            continue;
        }
        QVector<PathVertex> &verts = path->verts.edit();
        for (PathVertex &v : verts)
            v.pos = mapPoint(v.pos);
        path->invalidate();
    }
    return whole;
}

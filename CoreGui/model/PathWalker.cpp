/*
 * Moves a position along a path by distance and reports the point and direction there. The
 * position is a primitive index with a parameter t and, on straight pieces, the length already
 * used; start resets it, the advancing and skipping calls change it, and the point and tangent
 * calls only read it. One way of advancing measures transformed coordinates and samples cubics,
 * the other measures untransformed chords and treats each piece as straight. A flag is raised when
 * a step reaches a piece that does not begin where the previous one ended.
 */
#include "PathWalker.h"

#include "CubicBezier.h"
#include "LineHelpers.h"
#include "PathShape.h"
#include "Shape.h"

#include <cmath>

namespace {

// Damaged coordinates give no length to walk; a line too long for a float step to move along
// it is passed over whole (see the callers).
float finiteLength(Point2 v)
{
    const float len = v.length();
    return std::isfinite(len) ? len : 0.0f;
}

} // namespace

// A null shape leaves a null path, which primCount reports as empty, so advance then returns
// false.
void PathWalker::start(Shape *shape)
{
    path = shape ? shape->toPath() : nullptr;
    lineOffset = 0.0f;
    t = 0.0f;
    primIndex = 0;
    newSubpath = true;
}

int PathWalker::primCount() const
{
    return path ? path->prims.size() : 0;
}

bool PathWalker::isLine(int prim) const
{
    return path->prims.at(prim).kind != PathPrim::Cubic;
}

// A vertex index outside the list yields a default vertex, but prim itself must be valid. For
// lines only out[0] and out[3] carry meaning, as the middle two may be filler.
void PathWalker::points(int prim, bool mapped, Point2 out[4]) const
{
    const PathPrim &p = path->prims.at(prim);
    const int n = path->verts.size();
    const PathVertex none;
    const PathVertex &a = (p.start >= 0 && p.start < n) ? path->verts.at(p.start) : none;
    const PathVertex &b = (p.end >= 0 && p.end < n) ? path->verts.at(p.end) : none;
    out[0] = a.pos;
    out[1] = a.cp1;
    out[2] = b.cp2;
    out[3] = b.pos;
    if (mapped) {
        for (int i = 0; i < 4; ++i)
            out[i] = path->transform.map(out[i]);
    }
}

// Differing indices alone do not prove a gap, since neighbouring arc cubics have separate vertices
// at one position; the untransformed positions decide.
bool PathWalker::startsElsewhere(int prevPrim, int nextPrim) const
{
    const PathPrim &a = path->prims.at(prevPrim);
    const PathPrim &b = path->prims.at(nextPrim);
    if (a.end == b.start)
        return false;
    Point2 pa[4];
    Point2 pb[4];
    points(prevPrim, false, pa);
    points(nextPrim, false, pb);
    return pa[3].x != pb[0].x || pa[3].y != pb[0].y;
}

Point2 PathWalker::point() const
{
    if (primIndex < 0 || primIndex >= primCount()) {
        if (path && !path->verts.isEmpty())
            return path->transform.map(path->verts.at(0).pos);
        return Point2();
    }
    Point2 p[4];
    points(primIndex, false, p);
    const Point2 local = isLine(primIndex) ? Lerp(p[0], p[3], t)
                                           : CubicBezierPoint(p[0], p[1], p[2], p[3], t);
    return path->transform.map(local);
}

// The direction is not normalised: on a line it is the whole transformed chord. With no current
// primitive it stays at the default while pointOut is still set.
void PathWalker::tangent(Point2 &pointOut, Point2 &directionOut) const
{
    pointOut = point();
    directionOut = Point2();
    if (primIndex < 0 || primIndex >= primCount())
        return;
    Point2 p[4];
    points(primIndex, true, p);
    if (isLine(primIndex)) {
        directionOut = p[3] - p[0];
        return;
    }
    float at = t;
    // A retracted end handle makes the derivative vanish at the very end.
    if (at > 0.98f && (p[2] - p[3]).lengthSquared() < 0.01f)
        at = 0.98f;
    directionOut = CubicBezierTangent(p[0], p[1], p[2], p[3], at);
}

// Reads the last primitive directly, so the walker's own position is neither used nor moved.
void PathWalker::endPointAndTangent(Point2 &pointOut, Point2 &directionOut) const
{
    pointOut = Point2();
    directionOut = Point2();
    const int n = primCount();
    if (n == 0)
        return;
    Point2 p[4];
    points(n - 1, true, p);
    if (isLine(n - 1)) {
        pointOut = p[3];
        directionOut = p[3] - p[0];
        return;
    }
    pointOut = CubicBezierPoint(p[0], p[1], p[2], p[3], 1.0f);
    const float at = (p[2] - p[3]).lengthSquared() < 0.01f ? 0.98f : 1.0f;
    directionOut = CubicBezierTangent(p[0], p[1], p[2], p[3], at);
}

// Finds a parameter step by halving until the curve point at a is close to the line from p[0] to
// the point at 2a. Two halvings give 1/12, or about 12 samples for the curve; the step found at
// the start serves for all of it.
float PathWalker::flatStep(const Point2 p[4])
{
    float a = 1.0f / 3.0f;
    Point2 m = CubicBezierPoint(p[0], p[1], p[2], p[3], a);
    Point2 e = CubicBezierPoint(p[0], p[1], p[2], p[3], 2.0f / 3.0f);
    // Bounded: damaged (non-finite) points never pass the test, and a step below 1e-4 would
    // no longer move a float parameter near 1 nor end in reasonable time.
    for (int i = 0; i < 12 && !(PointLineDistance(m, p[0], e) < 0.001f); ++i) {
        e = m;
        a *= 0.5f;
        m = CubicBezierPoint(p[0], p[1], p[2], p[3], a);
    }
    return a;
}

// Moves param forward by up to distance and returns the length covered. If the curve ends first,
// param is 1 and the result is the shorter length, which the caller subtracts before going on.
double PathWalker::walkCubic(const Point2 p[4], float &param, double distance)
{
    const float a = flatStep(p);
    Point2 prev = CubicBezierPoint(p[0], p[1], p[2], p[3], param);
    if (!(distance > 0.0))
        return 0.0;
    double covered = 0.0;
    while (param < 1.0f) {
        // Clamping makes the last step land on exactly 1, which is what advance tests to leave the
        // cubic.
        const float c = std::min(1.0f, param + a);
        const Point2 q = CubicBezierPoint(p[0], p[1], p[2], p[3], c);
        const double h = (q - prev).length();
        if (covered + h >= distance) {
            // h cannot be zero here because covered is still below distance. With 6 covered, a
            // step of 4 and a distance of 7, f is 0.25 and param moves a quarter of the step.
            const double f = (distance - covered) / h;
            param = float(param + (c - param) * f);
            covered += f * h;
            break;
        }
        param = c;
        prev = q;
        covered += h;
    }
    return covered;
}

bool PathWalker::advance(float distance, bool allowNegative)
{
    if (!allowNegative && distance < 0.0f)
        return false;
    const int n = primCount();
    if (n == 0)
        return false;
    if (primIndex < 0 || primIndex >= n) {
        primIndex = 0;
        lineOffset = t = 0.0f;
    }

    // A zero distance only moves past pieces without extent, to the first one that has some;
    // running off the end returns false with the index back at 0, even when wrap is set.
    if (distance == 0.0f) {
        for (;;) {
            Point2 p[4];
            points(primIndex, true, p);
            bool empty = (p[3] - p[0]).length() == 0.0f;
            if (empty && !isLine(primIndex))
                empty = (p[1] - p[0]).length() + (p[2] - p[3]).length() == 0.0f;
            if (!empty)
                return true;
            if (++primIndex >= n) {
                primIndex = 0;
                return false;
            }
        }
    }

    // It moves within its contour until it steps onto a piece that starts elsewhere.
    newSubpath = false;
    double d = distance;
    // A lap that covers no length (a wrapped path of zero-length pieces) ends the walk.
    int idlePrims = 0;
    // Holds the distance left at the latest wrap; negative means that no wrap has happened yet.
    double lapStart = -1.0;
    while (d > 1e-9) {
        Point2 p[4];
        points(primIndex, true, p);
        bool next = false;
        if (isLine(primIndex)) {
            const float len = finiteLength(p[3] - p[0]);
            // The second test catches a step lost to rounding: at an offset of 1e8, adding 1 gives
            // the same float, so the line is passed over instead of leaving the walker in place.
            if (len > lineOffset + d && float(lineOffset + d) != lineOffset) {
                lineOffset = float(lineOffset + d);
                t = lineOffset / len;
                return true;
            }
            const double before = d;
            // Only the unused part of the line is charged: at offset 3 of 10 with 12 to go, 7 is
            // used and 5 carries over. Landing exactly on the end also moves on, so on the last
            // piece of an unwrapped path it returns false.
            d -= len - lineOffset;
            if (d < before)
                idlePrims = 0;
            lineOffset = t = 0.0f;
            next = true;
        } else {
            // A cubic whose control polygon has no (finite) length is a point: passed over
            // like a zero-length line instead of being sampled.
            const float hull = (p[1] - p[0]).length() + (p[2] - p[1]).length()
                + (p[3] - p[2]).length();
            const double covered = (hull > 0.0f && std::isfinite(hull)) ? walkCubic(p, t, d) : 0.0;
            if (!(hull > 0.0f && std::isfinite(hull)))
                t = 1.0f;
            const double before = d;
            d -= covered;
            if (d < before)
                idlePrims = 0;
            if (t >= 1.0f) {
                t = 0.0f;
                next = true;
            }
        }
        if (next) {
            // The count restarts at a piece that used up distance, so it can exceed n only after a
            // full round of pieces that used none.
            if (++idlePrims > n)
                return false;
            const int prev = primIndex;
            if (++primIndex == n) {
                primIndex = 0;
                if (!wrap)
                    return false;
                // Whole laps end where they began: after one measured lap only the rest of
                // the distance is walked, however short the path.
                if (lapStart >= 0.0) {
                    const double lap = lapStart - d;
                    if (!(lap > 0.0))
                        return false;
                    // The first wrap is not a measured lap, since the walk may have begun
                    // mid-path. On a path of length 10 walked 37 from its start, the wraps see 27
                    // and then 17, so the lap is 10 and 7 remains.
                    d = std::fmod(d, lap);
                }
                lapStart = d;
            }
            if (startsElsewhere(prev, primIndex))
                newSubpath = true;
        }
    }
    return true;
}

// Always goes round at the end of the path, whatever wrap says; false reports that the end was
// passed, while the position still takes up the remaining distance from the first primitive.
bool PathWalker::advanceBy(float distance, bool allowNegative)
{
    if (!allowNegative && distance < 0.0f)
        return false;
    if (distance == 0.0f)
        return true;
    newSubpath = false;
    const int n = primCount();
    if (n == 0)
        return false;
    bool result = true;
    double d = distance;
    int idlePrims = 0;
    double lapStart = -1.0;
    while (d > 1e-9 && primIndex >= 0 && primIndex < n) {
        Point2 p[4];
        points(primIndex, false, p);
        const float len = finiteLength(p[3] - p[0]);
        if (len > lineOffset + d && float(lineOffset + d) != lineOffset) {
            lineOffset = float(lineOffset + d);
            // On a cubic this is the fraction of the chord, not of the curve's length: offset 2 on
            // a chord of 8 gives 0.25, which point then uses as the curve parameter.
            t = lineOffset / len;
            break;
        }
        const double before = d;
        d -= len - lineOffset;
        if (d < before)
            idlePrims = 0;
        lineOffset = t = 0.0f;
        const int prev = primIndex;
        if (++primIndex == n) {
            primIndex = 0;
            result = false;
            // As in advance: after one measured lap only the rest is walked.
            if (lapStart >= 0.0) {
                const double lap = lapStart - d;
                if (!(lap > 0.0))
                    break;
                d = std::fmod(d, lap);
            }
            lapStart = d;
        }
        if (startsElsewhere(prev, primIndex))
            newSubpath = true;
        // A path of zero-length pieces would be walked round for ever.
        if (++idlePrims > n)
            break;
    }
    return result;
}

// Drops what is left of the current piece. False means there was no next piece, and the walker is
// back at the first.
bool PathWalker::skipToNextPrim()
{
    const int n = primCount();
    lineOffset = t = 0.0f;
    if (n == 0) {
        primIndex = 0;
        return false;
    }
    const int prev = primIndex;
    bool result = true;
    if (++primIndex >= n) {
        primIndex = 0;
        result = false;
    }
    // The range check on prev is needed because startsElsewhere indexes the list directly. The
    // flag is only raised here; clearing it is left to the advancing calls.
    if (prev >= 0 && prev < n && startsElsewhere(prev, primIndex))
        newSubpath = true;
    return result;
}

/*
 * Evaluates, splits, flattens and intersects cubic Beziers, solves the cubic equation that a line
 * crossing leads to, and recognises circular arcs. Flattening and curve intersection recurse on
 * halves until a piece is flat to a squared tolerance, with limits on depth or work to end them.
 * Crossings go out in two parallel vectors: a point, and at the same index its parameter on the
 * curve. Flattening and arc fitting are templates shared by both precisions, with small wrappers
 * that give Point2 the accessors they use.
 */
#include "CubicBezier.h"

#include "DebugLog.h"
#include "LineHelpers.h"

#include <QDebug>

#include <algorithm>
#include <cmath>

Point2 CubicBezierPoint(Point2 p0, Point2 p1, Point2 p2, Point2 p3, float t)
{
    const float u = 1.0f - t;
    return p0 * (u * u * u) + p1 * (3 * u * u * t) + p2 * (3 * u * t * t) + p3 * (t * t * t);
}

Point2 CubicBezierPoint(const CubicBezier &c, float t)
{
    return CubicBezierPoint(c.p0, c.p1, c.p2, c.p3, t);
}

// The derivative, grouped by powers of t and not normalised. At t = 0 it is 3 * (p1 - p0), so it
// is zero there when the first control point sits on the start.
Point2 CubicBezierTangent(Point2 p0, Point2 p1, Point2 p2, Point2 p3, float t)
{
    return (p3 - p2 * 3 + p1 * 3 - p0) * (3 * t * t) + (p2 * 3 - p1 * 6 + p0 * 3) * (2 * t)
        + (p1 * 3 - p0 * 3);
}

std::array<Point2, 7> SplitCubicBezier(const CubicBezier &c, float t)
{
    const Point2 q1 = Lerp(c.p0, c.p1, t);
    const Point2 m = Lerp(c.p1, c.p2, t);
    const Point2 r2 = Lerp(c.p2, c.p3, t);
    const Point2 q2 = Lerp(q1, m, t);
    const Point2 r1 = Lerp(m, r2, t);
    const Point2 s = Lerp(q2, r1, t);
    return {c.p0, q1, q2, s, r1, r2, c.p3};
}

// Both halves hold the same point s[3], bit for bit, so they can be recognised as neighbours by an
// exact comparison of their ends.
std::pair<CubicBezier, CubicBezier> HalveCubicBezier(const CubicBezier &c)
{
    const auto s = SplitCubicBezier(c, 0.5f);
    return {CubicBezier(s[0], s[1], s[2], s[3]), CubicBezier(s[3], s[4], s[5], s[6])};
}

CubicBezier SubCubicBezier(const CubicBezier &c, float t0, float t1)
{
    if (t0 > t1) {
        // The forward piece with its four points reversed is the same shape run backwards.
        const CubicBezier f = SubCubicBezier(c, t1, t0);
        return CubicBezier(f.p3, f.p2, f.p1, f.p0);
    }
    // Cut at t1 first, then at t0 rescaled into the remaining front piece.
    const auto front = SplitCubicBezier(c, t1);
    const CubicBezier head(front[0], front[1], front[2], front[3]);
    // Avoids dividing by zero below: a piece that ends at or before the start shrinks to the start
    // point.
    if (t1 <= 0.0f)
        return CubicBezier(head.p0, head.p0, head.p0, head.p0);
    // For t0 = 0.25 and t1 = 0.5 the head covers 0 to 0.5, so the second cut falls at 0.25 / 0.5 =
    // 0.5 of it.
    const auto back = SplitCubicBezier(head, t0 / t1);
    return CubicBezier(back[3], back[4], back[5], back[6]);
}

// Angles are in radians, and the order of start and end gives the direction. The sweep is cut into
// equal pieces of at most a quarter turn and limited to one full turn; equal angles append
// nothing.
int AppendArcBeziers(Point2 centre, float radius, float startAngle, float endAngle,
                     QVector<Point2> &points)
{
    constexpr float maxStep = 1.5707964f;
    constexpr float rest = 0.00001f;
    const float dir = startAngle < endAngle ? 1.0f : -1.0f;
    const float sweep = std::min(std::fabs(endAngle - startAngle), 6.2831855f);

    int n = 0;
    // Counts the pieces. A sweep of 3.0 leaves 1.43 after one step and less than nothing after
    // two, so n is 2 and each piece spans 1.5. The small rest keeps rounding from adding a sliver
    // after the last full step.
    for (float left = sweep; left > rest; left -= maxStep)
        ++n;

    float remaining = sweep;
    float alpha = startAngle;
    while (remaining > rest) {
        const float span = std::min(sweep / n + 1e-10f, remaining);
        const float beta = alpha + dir * span;
        const float h = (beta - alpha) / 2;
        // The control-point distance, in radii, that puts the middle of the cubic on the circle.
        // For a quarter turn h is about 0.785 and k about 0.5523. Both h and k are negative when
        // the arc runs towards smaller angles.
        const float k = 4.0f / 3.0f * (1 - std::cos(h)) / std::sin(h);
        const float mid = alpha + h;
        const float cm = std::cos(mid), sm = std::sin(mid);
        auto rotated = [&](float px, float py) {
            return centre + Point2(px * cm - py * sm, px * sm + py * cm) * radius;
        };
        // The inner control points are worked out for an arc lying symmetrically about the x axis,
        // where they differ only in the sign of y, and are then turned by the middle angle into
        // place.
        const float ax = std::cos(h) + k * std::sin(h);
        const float ay = k * std::cos(h) - std::sin(h);
        points.append(centre + Point2(std::cos(alpha), std::sin(alpha)) * radius);
        points.append(rotated(ax, ay));
        points.append(rotated(ax, -ay));
        // The next piece appends this point again as its own start, which keeps four points to a
        // segment.
        points.append(centre + Point2(std::cos(beta), std::sin(beta)) * radius);
        remaining -= span;
        alpha = beta;
    }
    return points.size() / 4;
}

namespace {

// About eight units in the last place of a coordinate, relative to its size.
constexpr float kFloatResolution = 1e-6f;
constexpr double kDoubleResolution = 2e-15;

// Appends only inner points, in curve order: the left half's, the midpoint, then the right half's.
// The caller adds the ends. A flat piece still gives its midpoint, and with depths 0 to 9
// splitting there are at most 1023 points.
template <typename P, typename F, typename Dist>
void subdivide(P p0, P p1, P p2, P p3, F tol2, bool first, int depth, QVector<P> &points,
               Dist lineDistance)
{
    if (depth >= 10) {
        if (DebugLogging())
            qDebug() << "subDiv depth >= 10 - this is probably bad";
        return;
    }
    const P q1 = (p0 + p1) * F(0.5), m = (p1 + p2) * F(0.5), r2 = (p2 + p3) * F(0.5);
    const P q2 = (q1 + m) * F(0.5), r1 = (m + r2) * F(0.5);
    const P s = (q2 + r1) * F(0.5);
    auto sq = [](P v) { return F(v.x() * v.x() + v.y() * v.y()); };
    // Flat means that the curve's midpoint lies within the tolerance of the chord's midpoint. Both
    // sides are squared, which saves a root.
    bool flat = !(tol2 < sq(s - (p0 + p3) * F(0.5)));
    // Only the outermost call checks the control points: an S-curve has its midpoint on the chord.
    if (flat && first && tol2 < sq(p0 - p3)) {
        // For (0,0), (0,4), (4,-4), (4,0) both midpoints are (2,0), yet the control points lie 4
        // away from the chord, so the curve is split. The test is left out when the ends nearly
        // coincide, as they then give no usable line.
        const F d1 = lineDistance(p1, p0, p3), d2 = lineDistance(p2, p0, p3);
        flat = !(d1 * d1 > tol2) && !(d2 * d2 > tol2);
    }
    if (flat) {
        points.append(s);
        return;
    }
    subdivide(p0, q1, q2, s, tol2, false, depth + 1, points, lineDistance);
    points.append(s);
    subdivide(s, r1, r2, p3, tol2, false, depth + 1, points, lineDistance);
}

// Gives Point2 the accessor form of QPointF so one subdivision serves both precisions.
struct FlatPoint
{
    Point2 p;
    float x() const { return p.x; }
    float y() const { return p.y; }
    FlatPoint operator+(FlatPoint o) const { return {p + o.p}; }
    FlatPoint operator-(FlatPoint o) const { return {p - o.p}; }
    FlatPoint operator*(float s) const { return {p * s}; }
};

bool isFinite(const CubicBezier &c)
{
    for (const Point2 &p : {c.p0, c.p1, c.p2, c.p3}) {
        if (!std::isfinite(p.x) || !std::isfinite(p.y))
            return false;
    }
    return true;
}

struct Box
{
    float minX, minY, maxX, maxY;
};

// Each half stays within the hull of its own four points, so this box holds the curve and is
// tighter than the box of the original control points. For (0,0), (0,4), (4,4), (4,0) it reaches
// up to y = 3 instead of 4.
Box splitBounds(const CubicBezier &c)
{
    const auto s = SplitCubicBezier(c, 0.5f);
    Box b{s[0].x, s[0].y, s[0].x, s[0].y};
    for (const Point2 &p : s) {
        b.minX = std::min(b.minX, p.x);
        b.minY = std::min(b.minY, p.y);
        b.maxX = std::max(b.maxX, p.x);
        b.maxY = std::max(b.maxY, p.y);
    }
    return b;
}

bool splitBoundsOverlap(const CubicBezier &a, const CubicBezier &b)
{
    const Box ba = splitBounds(a), bb = splitBounds(b);
    // Boxes that merely touch count as overlapping, so a crossing right on a border is not
    // dropped.
    return !(ba.minX > bb.maxX || bb.minX > ba.maxX || ba.minY > bb.maxY || bb.minY > ba.maxY);
}

// Compares the control points pairwise, each within 0.001, in the same order; a curve running the
// other way does not match.
bool sameCurve(const CubicBezier &a, const CubicBezier &b)
{
    return (a.p0 - b.p0).lengthSquared() <= 0.000001f && (a.p1 - b.p1).lengthSquared() <= 0.000001f
        && (a.p2 - b.p2).lengthSquared() <= 0.000001f && (a.p3 - b.p3).lengthSquared() <= 0.000001f;
}

// Treats both pieces as their chords and appends at most one crossing.
bool intersectFlat(const CubicBezier &a, const CubicBezier &b, float ta, float tb,
                   QVector<Point2> &points, QVector<float> &params)
{
    // Pieces that share an exact end, such as neighbours in a path or the two halves of one curve,
    // meet there without crossing.
    if (a.p0 == b.p0 || a.p0 == b.p3 || a.p3 == b.p0 || a.p3 == b.p3)
        return false;
    Point2 crossing;
    float t = 0, u = 0;
    if (!SegmentIntersectionParams(a.p0, a.p3, b.p0, b.p3, crossing, t, u))
        return false;
    // Maps the position on the chord linearly into a's range on its parent: t = 0.4 in [0.25, 0.5]
    // gives 0.35. Values within 0.00001 of 0 or 1 are then dropped, as is a NaN, which fails the
    // negated test.
    const float param = ta + t * (tb - ta);
    if (!(param > 0.00001f && param < 0.99999f))
        return false;
    points.append(crossing);
    params.append(param);
    return true;
}

// The work one intersection may do. Crossing curves need a few hundred steps and curves that
// run close along their length some ten thousand; a pair that is still curved at the depth limit
// cannot cross at this tolerance, and many such pairs mean coordinates far beyond the float
// resolution of the tolerance (absurd values from a damaged file), whose halves overlap at every
// depth and would branch exponentially.
struct IntersectionWork
{
    int steps = 32768;
    int deadEnds = 64;
};

// Halves the curves until both are flat and then crosses their chords. [ta, tb] is always a's
// range on its parent and narrows only when a is halved. When the work runs out, the crossings
// found so far stay in the vectors.
bool intersectRecursive(const CubicBezier &a, const CubicBezier &b, float tol2, float ta,
                        float tb, int depth, QVector<Point2> &points, QVector<float> &params,
                        IntersectionWork &work)
{
    if (work.steps <= 0 || work.deadEnds <= 0)
        return false;
    if (depth > 24) {
        --work.deadEnds;
        return false;
    }
    --work.steps;
    // Coinciding curves have no single crossing points and would overlap at every depth, so they
    // are ruled out before any deep recursion.
    if (depth <= 1 && sameCurve(a, b))
        return false;
    // The vectors are shared by the whole recursion and may hold the caller's earlier results, so
    // success is measured by growth.
    const int before = points.size();
    if (IsFlatCubic(a, tol2) && IsFlatCubic(b, tol2))
        return intersectFlat(a, b, ta, tb, points, params);

    const float tm = ta + (tb - ta) / 2;
    auto recurse = [&](const CubicBezier &x, const CubicBezier &y, float t0, float t1) {
        if (work.steps > 0 && work.deadEnds > 0 && splitBoundsOverlap(x, y))
            intersectRecursive(x, y, tol2, t0, t1, depth + 1, points, params, work);
    };
    // The first two levels halve both curves and try the four pairs. Deeper down only the piece
    // with the longer chord is halved, which brings the two to a similar size with two pairs for
    // each level instead of four.
    if (depth <= 1) {
        const auto ha = HalveCubicBezier(a), hb = HalveCubicBezier(b);
        recurse(ha.first, hb.first, ta, tm);
        recurse(ha.first, hb.second, ta, tm);
        recurse(ha.second, hb.first, tm, tb);
        recurse(ha.second, hb.second, tm, tb);
    } else if ((a.p3 - a.p0).lengthSquared() >= (b.p3 - b.p0).lengthSquared()) {
        const auto ha = HalveCubicBezier(a);
        recurse(ha.first, b, ta, tm);
        recurse(ha.second, b, tm, tb);
    } else {
        const auto hb = HalveCubicBezier(b);
        recurse(a, hb.first, ta, tb);
        recurse(a, hb.second, ta, tb);
    }
    return points.size() > before;
}

} // namespace

void FlattenCubicBezier(Point2 p0, Point2 p1, Point2 p2, Point2 p3, float tolerance,
                        QVector<Point2> &points)
{
    QVector<FlatPoint> inner;
    auto distance = [](FlatPoint p, FlatPoint a, FlatPoint b) {
        return PointLineDistance(p.p, a.p, b.p);
    };
    // A curve is never flat to a tolerance finer than its coordinates' float resolution, and
    // never flat at all with a coordinate that is no number: either would split it to the depth
    // limit (a thousand points) for nothing.
    const CubicBezier c{p0, p1, p2, p3};
    if (isFinite(c)) {
        float magnitude = 0.0f;
        for (const Point2 &p : {p0, p1, p2, p3})
            magnitude = std::max({magnitude, std::fabs(p.x), std::fabs(p.y)});
        // With a coordinate of 10000 the tolerance is at least 0.01, whatever the caller asked
        // for.
        tolerance = std::max(tolerance, magnitude * kFloatResolution);
        subdivide(FlatPoint{p0}, FlatPoint{p1}, FlatPoint{p2}, FlatPoint{p3},
                  tolerance * tolerance, true, 0, inner, distance);
    }
    points.reserve(points.size() + inner.size() + 2);
    points.append(p0);
    for (const FlatPoint &p : inner)
        points.append(p.p);
    points.append(p3);
}

void FlattenCubicBezierF(const QPointF &p0, const QPointF &p1, const QPointF &p2,
                         const QPointF &p3, double tolerance, QVector<QPointF> &points)
{
    points.append(p0);
    double magnitude = 0.0;
    bool finite = true;
    for (const QPointF &p : {p0, p1, p2, p3}) {
        finite = finite && std::isfinite(p.x()) && std::isfinite(p.y());
        magnitude = std::max({magnitude, std::fabs(p.x()), std::fabs(p.y())});
    }
    // The squared tolerance is handed over, as subdivide compares squared distances. QPointF
    // already has the accessors, so the points go straight into the caller's vector; a curve that
    // is not finite yields just its two ends.
    if (finite)
        subdivide(p0, p1, p2, p3, std::pow(std::max(tolerance, magnitude * kDoubleResolution), 2),
                  true, 0, points, PointLineDistanceF);
    points.append(p3);
}

// Samples nine parameters and narrows the range to one step on either side of the nearest, ten
// times over. If 0.5 is best in the first round, the next searches 0.375 to 0.625. The range
// shrinks at least fourfold a round, to about a millionth. It follows the best coarse sample, and
// on a tie the smaller parameter.
float NearestBezierParameter(Point2 p, Point2 p0, Point2 p1, Point2 p2, Point2 p3)
{
    float t0 = 0.0f, t1 = 1.0f;
    for (int round = 0; round < 10; ++round) {
        const float step = (t1 - t0) / 8;
        float bestDist = 1e26f;
        float best = 0.0f;
        for (int i = 0; i <= 8; ++i) {
            const float t = t0 + i * step;
            const float d = (CubicBezierPoint(p0, p1, p2, p3, t) - p).lengthSquared();
            if (d < bestDist) {
                bestDist = d;
                best = t;
            }
        }
        t0 = std::max(0.0f, best - step);
        t1 = std::min(1.0f, best + step);
    }
    return (t0 + t1) / 2;
}

// Takes the tolerance already squared and compares the same two midpoints as subdivide does,
// without its control-point test.
bool IsFlatCubic(const CubicBezier &c, float toleranceSquared)
{
    return (CubicBezierPoint(c, 0.5f) - (c.p0 + c.p3) * 0.5f).lengthSquared() <= toleranceSquared;
}

bool IntersectBeziers(const CubicBezier &a, const CubicBezier &b, float tolerance,
                      QVector<Point2> &points, QVector<float> &params, float ta, float tb)
{
    // A NaN box overlaps everything and nothing is ever flat: the recursion would run to its
    // full depth on every branch.
    if (!isFinite(a) || !isFinite(b) || !splitBoundsOverlap(a, b))
        return false;
    // Each call has its own budget, so one costly pair does not use up the work of the next.
    IntersectionWork work;
    return intersectRecursive(a, b, tolerance * tolerance, ta, tb, 0, points, params, work);
}

bool SelfIntersectBezier(const CubicBezier &c, float tolerance, QVector<Point2> &points,
                         QVector<float> &params)
{
    if (!isFinite(c))
        return false;
    const auto h = HalveCubicBezier(c);
    if (!splitBoundsOverlap(h.first, h.second))
        return false;
    QVector<Point2> foundPoints;
    QVector<float> foundParams;
    // Run in both orders because only the first curve's parameters are reported: one pass gives
    // those below 0.5, the other those above.
    IntersectBeziers(h.first, h.second, tolerance, foundPoints, foundParams, 0.0f, 0.5f);
    IntersectBeziers(h.second, h.first, tolerance, foundPoints, foundParams, 0.5f, 1.0f);
    const int before = points.size();
    for (int i = 0; i < foundPoints.size(); ++i) {
        // The halves meet at 0.5; that join is no crossing.
        if (foundParams[i] == 0.5f)
            continue;
        points.append(foundPoints[i]);
        params.append(foundParams[i]);
    }
    return points.size() > before;
}

bool IntersectLineBezier(Point2 p, Point2 q, const CubicBezier &c, QVector<Point2> &points,
                         QVector<float> &params)
{
    // Touching ends are looked for first, with a small distance allowed, because rounding can push
    // their roots just outside the range and lose them. A touch may therefore be appended here and
    // again as a root.
    for (Point2 end : {p, q}) {
        float t = 0;
        if (end.distanceToBezier(c.p0, c.p1, c.p2, c.p3, t) < 0.0001f && t >= 0 && t <= 1) {
            points.append(end);
            params.append(t);
        }
    }
    float proj = 0;
    if (ProjectPointOnLine(c.p0, p, q, proj) < 0.0001f && proj >= 0 && proj <= 1) {
        points.append(c.p0);
        params.append(0.0f);
    }
    if (ProjectPointOnLine(c.p3, p, q, proj) < 0.0001f && proj >= 0 && proj <= 1) {
        points.append(c.p3);
        params.append(1.0f);
    }

    const Point2 cc = -c.p0 + c.p1 * 3 - c.p2 * 3 + c.p3;
    const Point2 bb = c.p0 * 3 - c.p1 * 6 + c.p2 * 3;
    const Point2 aa = c.p1 * 3 - c.p0 * 3;
    // The line is written as lx * x + ly * y + lc = 0, which holds at p and at q. Putting the
    // curve's polynomial into it leaves one cubic in t, whose roots are the crossings with the
    // endless line.
    const float ly = p.x - q.x;
    const float lx = q.y - p.y;
    const float lc = (q.x - p.x) * p.y + (p.y - q.y) * p.x;
    const auto roots = CubicRootsInUnitRange(ly * cc.y + lx * cc.x, ly * bb.y + lx * bb.x,
                                             ly * aa.y + lx * aa.x, ly * c.p0.y + lx * c.p0.x + lc);
    const float minX = std::min(p.x, q.x), maxX = std::max(p.x, q.x);
    const float minY = std::min(p.y, q.y), maxY = std::max(p.y, q.y);
    for (float t : roots) {
        // Skips the -1 entries that stand for missing roots.
        if (!(t >= 0 && t <= 1))
            continue;
        const Point2 pt = CubicBezierPoint(c, t);
        // Limits the crossings to the segment's extent with a margin of 0.0004. An axis along
        // which the segment hardly extends is left out: for (0,0) to (10,0) only x is checked,
        // from -0.0004 to 10.0004.
        if (maxX - minX > 0.0001f && (pt.x < minX - 0.0004f || pt.x > maxX + 0.0004f))
            continue;
        if (maxY - minY > 0.0001f && (pt.y < minY - 0.0004f || pt.y > maxY + 0.0004f))
            continue;
        points.append(pt);
        params.append(t);
    }
    return !points.isEmpty();
}

bool SegmentCrossesBezier(Point2 p, Point2 q, const CubicBezier &c, QVector<Point2> &points,
                          QVector<float> &params)
{
    IntersectLineBezier(p, q, c, points, params);
    for (const Point2 &pt : points) {
        // Stricter than the margin in IntersectLineBezier, so a point just past the segment's end
        // stays in the vectors but does not count as a crossing here.
        if (PointSegmentDistance(pt, p, q) <= 0.00001f)
            return true;
    }
    return false;
}

namespace {

// Real roots of b·t² + c·t + d; used when the cubic term vanishes.
int lowerDegreeRoots(double b, double c, double d, double *roots)
{
    // Without a square term the equation is linear, and without a linear term too there is nothing
    // to solve; the slots then keep the caller's values.
    if (b == 0) {
        if (c == 0)
            return 0;
        roots[0] = -d / c;
        return 1;
    }
    const double disc = c * c - 4 * b * d;
    if (disc < 0)
        return 0;
    const double sq = std::sqrt(disc);
    // A double root fills both slots with the same value: 4t² - 4t + 1 gives 0.5 twice.
    roots[0] = (-c - sq) / (2 * b);
    roots[1] = (-c + sq) / (2 * b);
    return disc == 0 ? 1 : 2;
}

double signedCubeRoot(double v)
{
    // std::pow gives NaN for a negative base with a fractional exponent, so the root is taken of
    // the magnitude and the sign is put back.
    const double r = std::pow(std::fabs(v), 1.0 / 3.0);
    return float(v) < 0 ? -r : r;
}

} // namespace

std::array<float, 3> CubicRootsInUnitRange(float a, float b, float c, float d)
{
    // The start value -1 lies outside the range, so a slot that no branch fills counts as missing.
    double roots[3] = {-1, -1, -1};
    const double scale = std::max({std::fabs(double(b)), std::fabs(double(c)), std::fabs(double(d))});
    // A vanishing cubic term (curves raised from quadratics or lines) would divide by zero.
    if (a == 0 || std::fabs(double(a)) <= 1e-7 * scale) {
        lowerDegreeRoots(b, c, d, roots);
    } else {
        // Cardano's method on the equation divided by a. The sign of disc tells one real root, or
        // repeated ones, from three different ones.
        const double B = double(b) / a, C = double(c) / a, D = double(d) / a;
        const double Q = (3 * C - B * B) / 9;
        const double R = (9 * B * C - 27 * D - 2 * B * B * B) / 54;
        const double disc = Q * Q * Q + R * R;
        if (disc >= 0) {
            const double S = signedCubeRoot(R + std::sqrt(disc));
            const double T = signedCubeRoot(R - std::sqrt(disc));
            roots[0] = S + T - B / 3;
            // True only when S equals T, where the other two roots are real and equal. For (t -
            // 0.5)³ both Q and R are 0, and the result is 0.5 three times.
            if (std::sqrt(3.0) * (S - T) / 2 == 0) {
                roots[1] = -B / 3 - (S + T) / 2;
                roots[2] = roots[1];
            }
        } else {
            // A negative disc needs a negative Q, so both square roots have positive arguments.
            // The three roots come from one angle shifted by a full turn and by two before it is
            // divided by three.
            const double theta = std::acos(R / std::sqrt(-Q * Q * Q));
            const double r = 2 * std::sqrt(-Q);
            roots[0] = r * std::cos(theta / 3) - B / 3;
            roots[1] = r * std::cos((theta + double(6.2831855f)) / 3) - B / 3;
            roots[2] = r * std::cos((theta + double(12.566371f)) / 3) - B / 3;
        }
    }
    std::array<float, 3> out;
    for (int i = 0; i < 3; ++i)
        out[i] = (roots[i] < 0 || roots[i] > 1 || std::isnan(roots[i])) ? -1.0f : float(roots[i]);
    // Orders -1 after every real root: -1, 0.7, 0.2 becomes 0.2, 0.7, -1. Testing x first makes
    // two missing roots compare as equal, which std::sort needs from its comparison.
    std::sort(out.begin(), out.end(), [](float x, float y) {
        if (x == -1.0f)
            return false;
        return y == -1.0f || x < y;
    });
    return out;
}

namespace {

// The normals to the curve at its two ends meet in the centre of a true arc. That point is
// accepted if the ends and three points between them lie at nearly the same distance from it.
// centre and radius are written only on success.
template <typename P, typename F, typename Intersect>
bool fitArc(P p0, P p1, P p2, P p3, P &centre, F &radius, Intersect intersect, bool log)
{
    auto len = [](P v) { return F(std::sqrt(v.x() * v.x() + v.y() * v.y())); };
    const P n0 = p0 + P(p1.y() - p0.y(), -(p1.x() - p0.x()));
    const P n3 = p3 + P(-(p2.y() - p3.y()), p2.x() - p3.x());
    P c;
    if (!intersect(p0, n0, p3, n3, c))
        return false;
    const F r0 = len(c - p0), r3 = len(c - p3);
    // The curve at t = 0.25 and, with the points in reverse, at 0.75: the weights are 27/64,
    // 27/64, 9/64 and 1/64.
    const P q1 = p0 * F(0.421875) + p1 * F(0.421875) + p2 * F(0.140625) + p3 * F(0.015625);
    const P q3 = p3 * F(0.421875) + p2 * F(0.421875) + p1 * F(0.140625) + p0 * F(0.015625);
    const P mid = (p0 + p1 * F(3) + p2 * F(3) + p3) * F(0.125);
    const F d1 = len(c - q1), d2 = len(c - mid), d3 = len(c - q3);
    if (log) {
        qDebug() << "FitArc centre" << c.x() << c.y() << "from" << p0.x() << p0.y() << "to"
                 << p3.x() << p3.y();
        qDebug() << "FitArc radii" << r0 << r3 << "distances" << d1 << d2 << d3;
    }
    if (std::fabs(r0 - r3) > F(0.025))
        return false;
    // The tolerance grows with the radius once that passes 250: at 1000 it is 0.1 for the middle
    // point, and five times as much for the quarter points.
    const F tol = std::max(F(0.025), (r0 + r3) / 2 * F(0.0001));
    if (std::fabs(d1 - r0) > 5 * tol || std::fabs(d2 - r0) > tol || std::fabs(d3 - r0) > 5 * tol)
        return false;
    centre = c;
    radius = r0;
    return true;
}

// Gives Point2 the accessors and the two-number constructor that fitArc uses. The implicit
// conversion from Point2 lets the operators return their result in braces.
struct ArcPoint
{
    Point2 p;
    ArcPoint() = default;
    ArcPoint(Point2 p) : p(p) {}
    ArcPoint(float x, float y) : p(x, y) {}
    float x() const { return p.x; }
    float y() const { return p.y; }
    ArcPoint operator+(ArcPoint o) const { return {p + o.p}; }
    ArcPoint operator-(ArcPoint o) const { return {p - o.p}; }
    ArcPoint operator*(float s) const { return {p * s}; }
};

} // namespace

bool FitArcToCubic(const QPointF &p0, const QPointF &p1, const QPointF &p2, const QPointF &p3,
                   QPointF &centre, double &radius)
{
    return fitArc(p0, p1, p2, p3, centre, radius, LineIntersectionF, false);
}

bool FitArcToCubicFloat(Point2 p0, Point2 p1, Point2 p2, Point2 p3, Point2 &centre,
                        float &radius)
{
    auto intersect = [](ArcPoint a1, ArcPoint a2, ArcPoint b1, ArcPoint b2, ArcPoint &out) {
        return LineIntersection(a1.p, a2.p, b1.p, b2.p, out.p);
    };
    ArcPoint c(centre);
    if (!fitArc(ArcPoint(p0), ArcPoint(p1), ArcPoint(p2), ArcPoint(p3), c, radius, intersect, true))
        return false;
    centre = c.p;
    return true;
}

#include "LineHelpers.h"

#include "Rect2.h"

#include <algorithm>
#include <cmath>
#include <limits>

bool LineIntersection(Point2 a1, Point2 a2, Point2 b1, Point2 b2, Point2 &crossing)
{
    const Point2 da = a2 - a1, db = b2 - b1;
    const float det = da.cross(db);
    if (det == 0)
        return false;
    const float t = (b1 - a1).cross(db) / det;
    crossing = a1 + da * t;
    return true;
}

bool LineIntersectionF(const QPointF &a1, const QPointF &a2, const QPointF &b1,
                       const QPointF &b2, QPointF &crossing)
{
    const QPointF da = a2 - a1, db = b2 - b1;
    const double det = da.x() * db.y() - da.y() * db.x();
    if (det == 0)
        return false;
    const QPointF ab = b1 - a1;
    const double t = (ab.x() * db.y() - ab.y() * db.x()) / det;
    crossing = a1 + da * t;
    return true;
}

bool SegmentIntersection(Point2 a1, Point2 a2, Point2 b1, Point2 b2, Point2 &crossing)
{
    float t = 0, u = 0;
    return SegmentIntersectionParams(a1, a2, b1, b2, crossing, t, u);
}

bool SegmentIntersectionParams(Point2 a1, Point2 a2, Point2 b1, Point2 b2, Point2 &crossing,
                               float &t, float &u)
{
    const Point2 da = a2 - a1, db = b2 - b1;
    const float det = da.cross(db);
    if (det == 0)
        return false;
    const Point2 ab = b1 - a1;
    const float ta = ab.cross(db) / det;
    const float ub = ab.cross(da) / det;
    if (ta < 0 || ta > 1 || ub < 0 || ub > 1)
        return false;
    t = ta;
    u = ub;
    crossing = a1 + da * ta;
    return true;
}

bool SegmentIntersectsRect(Point2 a, Point2 b, const Rect2 &r)
{
    const float left = r.x, right = r.x + r.width, bottom = r.y, top = r.y + r.height;
    if ((a.y < bottom && b.y < bottom) || (a.y > top && b.y > top)
        || (a.x < left && b.x < left) || (a.x > right && b.x > right))
        return false;
    if (std::fabs(b.y - a.y) > 0.00001f) {
        for (float edgeY : {bottom, top}) {
            const float x = a.x + (b.x - a.x) * (edgeY - a.y) / (b.y - a.y);
            if (x >= left && x <= right)
                return true;
        }
    }
    if (std::fabs(b.x - a.x) > 0.00001f) {
        for (float edgeX : {left, right}) {
            const float y = a.y + (b.y - a.y) * (edgeX - a.x) / (b.x - a.x);
            if (y >= bottom && y <= top)
                return true;
        }
    }
    return false;
}

float PointLineDistance(Point2 p, Point2 a, Point2 b)
{
    float t = 0;
    return ProjectPointOnLine(p, a, b, t);
}

float ProjectPointOnLine(Point2 p, Point2 a, Point2 b, float &t)
{
    const Point2 ab = b - a;
    const float len2 = ab.lengthSquared();
    if (len2 == 0) {
        t = 0;
        return (p - a).length();
    }
    t = (p - a).dot(ab) / len2;
    return std::fabs((a - p).cross(ab)) / std::sqrt(len2);
}

double PointLineDistanceF(const QPointF &p, const QPointF &a, const QPointF &b)
{
    double t = 0;
    return ProjectPointOnLineF(p, a, b, t);
}

double ProjectPointOnLineF(const QPointF &p, const QPointF &a, const QPointF &b, double &t)
{
    const QPointF ab = b - a;
    const double len2 = QPointF::dotProduct(ab, ab);
    if (len2 == 0) {
        t = 0;
        return PointLength(p - a);
    }
    t = QPointF::dotProduct(p - a, ab) / len2;
    const QPointF ap = a - p;
    return std::fabs(ap.x() * ab.y() - ap.y() * ab.x()) / std::sqrt(len2);
}

float PointSegmentDistance(Point2 p, Point2 a, Point2 b)
{
    float t = 0;
    const float d = ProjectPointOnLine(p, a, b, t);
    if (t < 0)
        return (p - a).length();
    if (t > 1)
        return (p - b).length();
    return d;
}

float MaxChordDeviation(const QVector<Point2> &points)
{
    float worst = 0;
    for (int i = 1; i + 1 < points.size(); ++i)
        worst = std::max(worst, PointSegmentDistance(points[i], points.first(), points.last()));
    return worst;
}

namespace {

// The gap along x (along y with swapAxes) where the segments overlap on the other axis.
bool segmentGap(Point2 a1, Point2 a2, Point2 b1, Point2 b2, float &gap, bool swapAxes)
{
    auto along = [swapAxes](Point2 p) { return swapAxes ? p.y : p.x; };
    auto across = [swapAxes](Point2 p) { return swapAxes ? p.x : p.y; };
    if (across(a2) < across(a1))
        std::swap(a1, a2);
    if (across(b2) < across(b1))
        std::swap(b1, b2);
    auto alongAt = [&](Point2 s1, Point2 s2, float c) {
        const float span = across(s2) - across(s1);
        if (span == 0)
            return along(s1);
        return along(s1) + (along(s2) - along(s1)) * (c - across(s1)) / span;
    };
    float best = std::numeric_limits<float>::max();
    bool matched = false;
    auto consider = [&](float diff) {
        matched = true;
        if (std::fabs(diff) < std::fabs(best))
            best = diff;
    };
    for (Point2 e : {a1, a2}) {
        if (across(e) >= across(b1) && across(e) <= across(b2))
            consider(along(e) - alongAt(b1, b2, across(e)));
    }
    for (Point2 e : {b1, b2}) {
        if (across(e) >= across(a1) && across(e) <= across(a2))
            consider(alongAt(a1, a2, across(e)) - along(e));
    }
    if (std::fabs(best) < 0.01f)
        best = 0;
    gap = best;
    return matched && std::isfinite(best) && best != std::numeric_limits<float>::max();
}

} // namespace

bool SegmentGapX(Point2 a1, Point2 a2, Point2 b1, Point2 b2, float &gap)
{
    return segmentGap(a1, a2, b1, b2, gap, false);
}

bool SegmentGapY(Point2 a1, Point2 a2, Point2 b1, Point2 b2, float &gap)
{
    return segmentGap(a1, a2, b1, b2, gap, true);
}

float FitCircle(const QVector<Point2> &points, Point2 &centre, float &meanRadius, float &error)
{
    auto fail = [&]() {
        centre = Point2();
        meanRadius = 0;
        error = 0;
        return FitCircleFailed;
    };
    // Fewer than three points define no circle (and would index out of range).
    if (points.size() < 3)
        return fail();
    const Point2 first = points.first(), middle = points[points.size() / 2], last = points.last();
    auto perpendicular = [](Point2 v) { return Point2(-v.y, v.x); };
    const Point2 m1 = (first + middle) * 0.5f, m2 = (middle + last) * 0.5f;
    Point2 c;
    if (!LineIntersection(m1, m1 + perpendicular(middle - first), m2,
                          m2 + perpendicular(last - middle), c))
        return fail();

    float sum = 0;
    for (const Point2 &p : points)
        sum += (p - c).length();
    const float mean = sum / points.size();

    float worst = 0;
    for (int i = 0; i < points.size(); ++i) {
        worst = std::max(worst, std::fabs((points[i] - c).length() - mean));
        if (i + 1 < points.size())
            worst = std::max(worst, std::fabs(((points[i] + points[i + 1]) * 0.5f - c).length() - mean));
    }
    if (!(worst < FitCircleFailed))
        return fail();

    auto turnsPositive = [&](int i) { return (points[i] - c).cross(points[i + 1] - points[i]) >= 0; };
    const bool firstTurn = turnsPositive(0);
    for (int i = 1; i + 1 < points.size(); ++i) {
        if (turnsPositive(i) != firstTurn) {
            error = FitCircleFailed;
            return FitCircleFailed;
        }
    }
    centre = c;
    meanRadius = mean;
    error = worst;
    return worst;
}

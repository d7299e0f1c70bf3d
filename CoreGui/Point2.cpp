/*
 * Implements vector lengths, normalising, tolerance tests and cubic Bezier distance for
 * single-precision points, with double-precision counterparts for QPointF. The normalising
 * functions build on the length functions, which return exactly 0 for tiny vectors, and so leave
 * such vectors undivided.
 */
#include "Point2.h"

#include "CubicBezier.h"

#include <QDebug>

#include <cmath>

// The cut-off corresponds to a length of about 3.2e-6, so any non-zero result is well above the
// 1e-9 limits in normalize and scaledTo.
float Point2::length() const
{
    const float sq = lengthSquared();
    return sq < 1e-11f ? 0.0f : std::sqrt(sq);
}

void Point2::normalize()
{
    const float len = length();
    if (len > 1e-9f) {
        x /= len;
        y /= len;
    }
}

Point2 Point2::normalized() const
{
    Point2 p = *this;
    p.normalize();
    return p;
}

Point2 Point2::scaledTo(float len) const
{
    // A vector too short to have a direction is multiplied by len instead of divided by zero, so a
    // null vector stays null.
    const float l = length();
    if (l <= 1e-9f)
        return *this * len;
    return *this * (len / l);
}

// Tests a square around the point, not a circle. The comparison is strict, so a tol of 0 rejects
// even an equal point.
bool Point2::isNear(Point2 other, float tol) const
{
    return std::fabs(other.x - x) < tol && std::fabs(other.y - y) < tol;
}

float Point2::distanceToBezier(Point2 p0, Point2 p1, Point2 p2, Point2 p3, float &t) const
{
    t = NearestBezierParameter(*this, p0, p1, p2, p3);
    return (CubicBezierPoint(p0, p1, p2, p3, t) - *this).length();
}

bool Point2::isNearBezier(const CubicBezier &c, float tol, int &splits) const
{
    if (splits >= 10)
        return true;
    // A cubic lies within the box of its four control points, so a point outside that box, widened
    // by tol, cannot be near the curve.
    const float minX = std::min(std::min(c.p0.x, c.p1.x), std::min(c.p2.x, c.p3.x)) - tol;
    const float maxX = std::max(std::max(c.p0.x, c.p1.x), std::max(c.p2.x, c.p3.x)) + tol;
    const float minY = std::min(std::min(c.p0.y, c.p1.y), std::min(c.p2.y, c.p3.y)) - tol;
    const float maxY = std::max(std::max(c.p0.y, c.p1.y), std::max(c.p2.y, c.p3.y)) + tol;
    if (x < minX || x > maxX || y < minY || y > maxY)
        return false;
    if ((*this - c.p0).length() <= tol || (*this - c.p3).length() <= tol)
        return true;
    // Both halves share splits, which therefore limits the total work and not the depth; start it
    // at 0 for the full ten halvings.
    const auto halves = HalveCubicBezier(c);
    ++splits;
    return isNearBezier(halves.first, tol, splits) || isNearBezier(halves.second, tol, splits);
}

// t is not clamped, so values outside 0..1 extrapolate.
Point2 Lerp(Point2 a, Point2 b, float t)
{
    return a + (b - a) * t;
}

bool FuzzyEqual(Point2 a, Point2 b)
{
    return std::fabs(a.x - b.x) < 0.0001f && std::fabs(a.y - b.y) < 0.0001f;
}

QDebug operator<<(QDebug dbg, Point2 p)
{
    // Restores the stream's spacing on return, so nospace() does not affect later output.
    QDebugStateSaver saver(dbg);
    dbg.nospace() << "Point2(" << p.x << ", " << p.y << ")";
    return dbg;
}

// Non-zero results start near 3.2e-11, above the limits of both NormalizeF and NormalizedF, so the
// two leave the same vectors unchanged.
double PointLength(const QPointF &p)
{
    const double sq = p.x() * p.x() + p.y() * p.y();
    return sq < 1e-21 ? 0.0 : std::sqrt(sq);
}

void NormalizeF(QPointF &p)
{
    const double len = PointLength(p);
    if (len > 1e-21)
        p /= len;
}

QPointF NormalizedF(const QPointF &p)
{
    const double len = PointLength(p);
    if (len <= 1e-13)
        return p;
    return p / len;
}

/*
 * Builds, extends and tests axis-aligned rectangles held as a lowest corner plus a size. The tests
 * without a margin forward to those with one, passing 0, and rectangle containment and extension
 * reduce to the same operations on two opposite corners. Edges count as inside throughout.
 */
#include "Rect2.h"

#include <algorithm>
#include <cmath>

// The corners may come in any order: (5,1) and (2,4) give x 2, y 1, width 3, height 3.
Rect2::Rect2(Point2 a, Point2 b)
    : x(std::min(a.x, b.x)), y(std::min(a.y, b.y)),
      width(std::fabs(b.x - a.x)), height(std::fabs(b.y - a.y))
{
}

Rect2 Rect2::fromCorners(float x1, float y1, float x2, float y2)
{
    return Rect2(Point2(x1, y1), Point2(x2, y2));
}

// A default rectangle is the point (0,0), so including points in it keeps the origin; start from
// Rect2(firstPoint) to bound just the points.
void Rect2::include(Point2 p)
{
    if (contains(p))
        return;
    // Taken before x and y move, as the far edges are derived from them. With x 2 and width 3,
    // including p.x 0 keeps the right edge at 5 and gives width 5.
    const float oldRight = x + width;
    const float oldTop = y + height;
    x = std::min(x, p.x);
    y = std::min(y, p.y);
    width = std::max(p.x, oldRight) - x;
    height = std::max(p.y, oldTop) - y;
}

void Rect2::include(const Rect2 &r)
{
    include(Point2(r.x, r.y));
    include(Point2(r.x + r.width, r.y + r.height));
}

bool Rect2::intersects(const Rect2 &r) const
{
    return intersects(r, 0.0f);
}

// Rejects only when a gap on one axis exceeds m. Spans 0..10 and 12..15 meet with m 2, but not
// with m 1.
bool Rect2::intersects(const Rect2 &r, float m) const
{
    if (r.x > x + width + m || r.x + r.width + m < x)
        return false;
    if (r.y > y + height + m || r.y + r.height + m < y)
        return false;
    return true;
}

bool Rect2::contains(const Rect2 &r) const
{
    return contains(r, 0.0f);
}

bool Rect2::contains(const Rect2 &r, float m) const
{
    return contains(Point2(r.x, r.y), m) && contains(Point2(r.x + r.width, r.y + r.height), m);
}

bool Rect2::contains(Point2 p) const
{
    return contains(p, 0.0f);
}

bool Rect2::contains(Point2 p, float m) const
{
    return x - m <= p.x && p.x <= x + width + m && y - m <= p.y && p.y <= y + height + m;
}

// Moves each edge outwards by d. A negative d shrinks, and beyond half the size makes the size
// negative: width 4 with d -3 becomes -2.
void Rect2::grow(float d)
{
    x -= d;
    y -= d;
    width += 2 * d;
    height += 2 * d;
}

// With a negative size the outer max wins, giving x or y itself.
Point2 Rect2::clampPoint(Point2 p) const
{
    // Not std::clamp: a hand-made rectangle with a negative size must not be undefined behaviour.
    return {std::max(x, std::min(p.x, x + width)), std::max(y, std::min(p.y, y + height))};
}

// For the rectangle (0,0) sized 10 by 4, h 1 and v 0 give (5,4).
Point2 Rect2::anchorPoint(int h, int v, Point2 result) const
{
    switch (h) {
    case 0: result.x = x; break;
    case 1: result.x = x + width / 2; break;
    case 2: result.x = x + width; break;
    default: break;
    }
    switch (v) {
    case 0: result.y = y + height; break;
    case 1: result.y = y + height / 2; break;
    case 2: result.y = y; break;
    default: break;
    }
    return result;
}

// Goes round the outline from (x, y), counter-clockwise with y pointing up, so consecutive corners
// share an edge.
std::array<Point2, 4> Rect2::corners() const
{
    return {Point2(x, y), Point2(x + width, y), Point2(x + width, y + height), Point2(x, y + height)};
}

std::array<QPointF, 4> Rect2::cornersF() const
{
    const auto c = corners();
    return {c[0].toQPointF(), c[1].toQPointF(), c[2].toQPointF(), c[3].toQPointF()};
}

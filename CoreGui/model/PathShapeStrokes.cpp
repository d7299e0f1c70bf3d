/*
 * Appends straight lines, arcs and bulged chords to a path's vertex and primitive lists. A bulge
 * is reduced to a centre, radius and two angles and passed to the arc code, which stores cubics
 * and falls back to a line when no curve pieces come out. Primitives hold vertex indices, so
 * vertices are appended first.
 */
#include "PathShape.h"

#include "CubicBezier.h"

#include <cmath>

namespace {

constexpr float TwoPi = 6.28318530717959f;

// The filler handles must match too, so a vertex that ends a cubic with a real cp2 is not shared
// and the next piece gets its own vertex at the same position.
bool isPlainAt(const QVector<PathVertex> &v, Point2 p)
{
    return !v.isEmpty() && v.last() == PathVertex(p);
}

} // namespace

void PathShape::addLine(Point2 from, Point2 to)
{
    if (from == to)
        return;
    QVector<PathVertex> &v = verts.edit();
    if (!isPlainAt(v, from))
        v.append(PathVertex(from));
    v.append(PathVertex(to));
    prims.edit().append({PathPrim::Line, v.size() - 2, v.size() - 1});
    invalidate();
    markContentChanged();
}

void PathShape::addArc(Point2 from, Point2 to, Point2 centre, float radius, float startAngle,
                       float endAngle, bool clockwise, bool wholeCircle)
{
    if (from == to && !wholeCircle)
        return;
    float sweep = endAngle - startAngle;
    // The sign of the sweep must agree with the direction: clockwise from 0 to 1.57 becomes -4.71,
    // and equal angles become a full turn.
    if (clockwise && sweep >= 0.0f)
        sweep -= TwoPi;
    else if (!clockwise && sweep <= 0.0f)
        sweep += TwoPi;
    QVector<Point2> pts;
    if (AppendArcBeziers(centre, radius, startAngle, startAngle + sweep, pts) == 0) {
        addLine(from, to);
        return;
    }
    pts.first() = from;
    pts.last() = to;
    QVector<PathVertex> &v = verts.edit();
    QVector<PathPrim> &p = prims.edit();
    for (int k = 0; k + 3 < pts.size(); k += 4) {
        if (isPlainAt(v, pts.at(k)))
            v.last().cp1 = pts.at(k + 1);
        else
            v.append(PathVertex(pts.at(k), pts.at(k + 1), Point2(1.0f, 0.0f)));
        v.append(PathVertex(pts.at(k + 3), Point2(1.0f, 0.0f), pts.at(k + 2)));
        p.append({PathPrim::Cubic, v.size() - 2, v.size() - 1});
    }
    invalidate();
    markContentChanged();
}

void PathShape::addBulge(Point2 from, Point2 to, float h)
{
    if (h == 0.0f) {
        addLine(from, to);
        return;
    }
    const float c = (to - from).length() / 2.0f;
    if (!(c > 0.0f))
        return;
    const Point2 m = (from + to) * 0.5f;
    const Point2 u = (from - m) * (1.0f / c);
    const float r = (h * h + c * c) / (2.0f * std::fabs(h));
    const Point2 normal(u.y, -u.x);
    // With a chord of 8 and h of 2, c is 4, r is 5 and the centre lies 3 from the midpoint; with h
    // of 8 that offset is -3, which puts the centre on the other side for an arc beyond a half
    // circle.
    const Point2 centre = h > 0.0f ? m + normal * (r - std::fabs(h)) : m - normal * (r - std::fabs(h));
    const float a0 = std::atan2(from.y - centre.y, from.x - centre.x);
    const float a1 = std::atan2(to.y - centre.y, to.x - centre.x);
    addArc(from, to, centre, r, a0, a1, h < 0.0f);
}

/*
 * Flattens a shape's outline into chains of straight segments and answers questions by distance
 * along them. The constructor walks the primitives, mapping their points through the given
 * transform, and passes finished chains to addChain(), which fills in the running distances and
 * keeps chains that have a length. pointAt(), nearest() and stretch() read those distances, so
 * points, along and power must stay in step: along has an entry per point, power one per segment.
 */
#include "TabOutline.h"

#include "CubicBezier.h"
#include "LineHelpers.h"
#include "PathShape.h"

#include <algorithm>
#include <cmath>

TabOutline::TabOutline(Shape *shape, const Transform2 &m, float tolerance)
{
    PathShape *outline = shape ? shape->toPath() : nullptr;
    if (!outline)
        return;
    Chain chain;
    int firstIndex = -1;
    int lastIndex = -1;
    for (const PathPrim &prim : outline->prims) {
        if (!outline->primIsValid(prim))
            continue;
        const PathVertex &a = outline->verts.at(prim.start);
        const PathVertex &b = outline->verts.at(prim.end);
        const Point2 from = m.map(a.pos);
        // A primitive continues the chain if it shares the last vertex or starts at exactly the
        // same mapped position, so separately stored vertices that coincide do not split an
        // outline.
        const bool joined = !chain.points.isEmpty()
            && (prim.start == lastIndex || chain.points.last() == from);
        if (!joined) {
            addChain(chain);
            chain = Chain();
            chain.points.append(from);
            firstIndex = prim.start;
        }
        if (prim.kind == PathPrim::Cubic) {
            QVector<Point2> flat;
            FlattenCubicBezier(from, m.map(a.cp1), m.map(b.cp2), m.map(b.pos),
                               tolerance > 0.0f ? tolerance : 0.05f, flat);
            for (int i = 1; i < flat.size(); ++i) {
                chain.points.append(flat.at(i));
                chain.power.append(1.0f);
            }
        } else {
            chain.points.append(m.map(b.pos));
            // The start vertex of a line holds its power factor in cp1.x, which for a curve is
            // part of a control point; curve pieces therefore get 1.
            chain.power.append(a.cp1.x);
        }
        lastIndex = prim.end;
        if (prim.end == firstIndex || chain.points.last() == chain.points.first())
            chain.closed = true;
    }
    addChain(chain);
}

void TabOutline::addChain(Chain &chain)
{
    if (chain.points.size() < 2)
        return;
    // The closing point of a closed chain ends its last segment exactly at the first point.
    if (chain.closed)
        chain.points.last() = chain.points.first();
    chain.along.resize(chain.points.size());
    chain.along[0] = 0.0f;
    // Summed in double so that many short segments do not pile up float rounding errors.
    double sum = 0.0;
    for (int i = 1; i < chain.points.size(); ++i) {
        const float d = (chain.points.at(i) - chain.points.at(i - 1)).length();
        sum += std::isfinite(d) ? d : 0.0f;
        chain.along[i] = float(sum);
    }
    if (chain.length() > 0.0f)
        list.append(chain);
}

float TabOutline::length() const
{
    double sum = 0.0;
    for (const Chain &c : list)
        sum += c.length();
    return float(sum);
}

Point2 TabOutline::pointAt(int chain, float s) const
{
    const Chain &c = list.at(chain);
    if (s <= 0.0f)
        return c.points.first();
    if (s >= c.length())
        return c.points.last();
    // The two tests above keep i between 1 and the last index. With distances 0, 10, 30 and s =
    // 15, i is 2, a is 10, span is 20, and the result lies a quarter of the way along the second
    // segment.
    const int i = int(std::upper_bound(c.along.begin(), c.along.end(), s) - c.along.begin());
    const float a = c.along.at(i - 1);
    const float span = c.along.at(i) - a;
    return span > 0.0f ? Lerp(c.points.at(i - 1), c.points.at(i), (s - a) / span)
                       : c.points.at(i);
}

TabOutline::Place TabOutline::nearest(Point2 p) const
{
    Place best;
    for (int k = 0; k < list.size(); ++k) {
        const Chain &c = list.at(k);
        for (int i = 1; i < c.points.size(); ++i) {
            const Point2 a = c.points.at(i - 1);
            const Point2 b = c.points.at(i);
            float t = 0.0f;
            if (a == b)
                continue;
            ProjectPointOnLine(p, a, b, t);
            t = std::clamp(t, 0.0f, 1.0f);
            const float d = (Lerp(a, b, t) - p).length();
            if (best.chain < 0 || d < best.distance) {
                best.chain = k;
                best.distance = d;
                best.along = c.along.at(i - 1) + t * (c.along.at(i) - c.along.at(i - 1));
            }
        }
    }
    return best;
}

void TabOutline::stretch(int chain, float a, float b, QVector<Point2> &points,
                         QVector<float> &power) const
{
    const Chain &c = list.at(chain);
    points.clear();
    power.clear();
    points.append(pointAt(chain, a));
    // Segments ending at or before a are skipped. With distances 0, 10, 30, a = 5 and b = 25 the
    // points lie at 5, 10 and 25, with two power values.
    for (int i = 1; i < c.points.size(); ++i) {
        if (c.along.at(i) <= a)
            continue;
        if (c.along.at(i) >= b) {
            points.append(pointAt(chain, b));
            power.append(c.power.at(i - 1));
            break;
        }
        points.append(c.points.at(i));
        power.append(c.power.at(i - 1));
    }
}

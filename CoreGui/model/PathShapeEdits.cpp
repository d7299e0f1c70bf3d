// Path edits that build on whole paths: appending and dashing.
#include "PathShape.h"

#include <cmath>
#include <limits>

namespace {

PathVertex lineVertex(Point2 pos, float power)
{
    return PathVertex(pos, Point2(power, 0.0f), Point2(power, 0.0f));
}

// planFlags bits that a path made from another one carries over.
constexpr quint8 carriedPlanFlags = 1 | 4 | 8;

} // namespace

void PathShape::appendPath(const PathShape &other)
{
    QVector<PathVertex> v = verts.items();
    QVector<PathPrim> p = prims.items();
    const int shift = v.size();
    v += other.verts.items();
    for (PathPrim prim : other.prims) {
        prim.start += shift;
        prim.end += shift;
        p.append(prim);
    }
    verts = v;
    prims = p;
    invalidate();
}

PathShape *PathShape::dash(float on, float off, float start) const
{
    auto *out = new PathShape;
    out->copyBaseFrom(*this);
    out->transform = Transform2();
    out->planFlags = planFlags & carriedPlanFlags;
    out->planValue = planValue;
    out->planIndex = planIndex;
    out->invalidate();
    if (!(on > 0.0f) || !std::isfinite(on) || !std::isfinite(off) || !std::isfinite(start))
        return out;
    if (!(off > 0.0f))
        off = 0.0f;
    const Transform2 world = worldTransform();
    double total = 0.0;
    for (const PathPrim &prim : prims) {
        if (primIsValid(prim))
            total += (world.map(verts.at(prim.end).pos) - world.map(verts.at(prim.start).pos))
                             .length();
    }
    // A bound on the pieces of one path: rather than fill memory with the dashes of a tiny
    // pattern along huge lines, the lines are cut whole.
    if (!std::isfinite(total) || total / double(std::min(on, off > 0.0f ? off : on)) > 2e6) {
        on = std::numeric_limits<float>::max();
        off = 0.0f;
        start = 0.0f;
    }

    bool lit = true;
    float left = start > 0.0f ? start : on;
    if (total < double(on + off) && total >= double(2.0f * off) && off > 0.0f) {
        lit = false;
        left = off;
    }
    QVector<PathVertex> v;
    QVector<PathPrim> p;
    for (const PathPrim &prim : prims) {
        if (!primIsValid(prim))
            continue;
        Point2 a = world.map(verts.at(prim.start).pos);
        const Point2 b = world.map(verts.at(prim.end).pos);
        // A line's power lives in its start vertex.
        const float power = verts.at(prim.start).cp1.x;
        float rest = (b - a).length();
        if (!std::isfinite(rest))
            continue;
        while (rest > 1e-6f) {
            const float step = std::min(left, rest);
            const Point2 c = Lerp(a, b, 1.0f - (rest - step) / (b - a).length());
            if (lit) {
                if (v.isEmpty() || v.last().pos != a)
                    v.append(lineVertex(a, power));
                v.append(lineVertex(c, power));
                p.append(PathPrim{PathPrim::Line, v.size() - 2, v.size() - 1});
            }
            rest -= step;
            left -= step;
            a = c;
            if (left <= 1e-7f) {
                lit = !lit || !(off > 0.0f);
                left = lit ? on : off;
            }
        }
    }
    out->verts = v;
    out->prims = p;
    out->invalidate();
    return out;
}

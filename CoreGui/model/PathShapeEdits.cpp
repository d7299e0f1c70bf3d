// Path edits that build on whole paths: appending, dashing, breaking apart and leads.
#include "PathShape.h"

#include "CubicBezier.h"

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

void PathShape::breakApart(QVector<Shape *> &out)
{
    const int n = prims.size();
    QVector<PathShape *> pieces;
    QVector<PathVertex> v;
    QVector<PathPrim> p;
    PathShape *piece = nullptr;
    int last = -1;          // the source vertex the current piece ends at
    int lastInPiece = -1;
    auto flush = [&]() {
        if (!piece)
            return;
        piece->verts = v;
        piece->prims = p;
        piece->invalidate();
        pieces.append(piece);
        piece = nullptr;
        v.clear();
        p.clear();
    };
    // A chain stored across the end of the list ends its last piece there.
    for (int i = 0; i < n; ++i) {
        const PathPrim &prim = prims.at(i);
        if (!primIsValid(prim)) {
            flush();
            last = -1;
            continue;
        }
        if (!piece || prim.start != last) {
            flush();
            piece = new PathShape;
            piece->cutOrder = cutOrder;
            piece->powerScale = powerScale;
            piece->sourceGroup = sourceGroup;
            piece->transform = transform;
            v.append(verts.at(prim.start));
            lastInPiece = 0;
        }
        int end;
        if (verts.at(prim.end) == v.first()) {
            end = 0;
        } else {
            v.append(verts.at(prim.end));
            end = v.size() - 1;
        }
        p.append(PathPrim{prim.kind, lastInPiece, end});
        lastInPiece = end;
        last = prim.end;
    }
    flush();
    const bool manual = (userFlags & tabEditMode) ? testUser(manualTabsEdit) : testUser(manualTabs);
    for (PathShape *s : qAsConst(pieces)) {
        // The pieces are new: their own tabs are stale, the layer's are not.
        s->setUser(changed, true);
        s->cutSetting = cutSetting;
        if (manual) {
            // The tight snap keeps the tabs that lie on this piece.
            QVector<Point2> kept;
            for (Point2 p : tabs[0]) {
                if (s->snapPointToOutline(p, 0.001f))
                    kept.append(p);
            }
            s->setTabs(kept, true);
        }
        out.append(s);
    }
}

namespace {

bool finitePoint(Point2 p)
{
    return std::isfinite(p.x) && std::isfinite(p.y);
}

// The arc's cubic segments flattened into one polyline, first point to last.
QVector<Point2> flatArc(const QVector<Point2> &segments, Point2 shift, float tolerance)
{
    QVector<Point2> points;
    QVector<Point2> flat;
    for (int k = 0; k + 3 < segments.size(); k += 4) {
        flat.clear();
        FlattenCubicBezier(segments.at(k) + shift, segments.at(k + 1) + shift,
                           segments.at(k + 2) + shift, segments.at(k + 3) + shift, tolerance,
                           flat);
        for (int i = points.isEmpty() ? 0 : 1; i < flat.size(); ++i)
            points.append(flat.at(i));
    }
    return points;
}

bool allFinite(const QVector<Point2> &points)
{
    for (Point2 p : points)
        if (!finitePoint(p))
            return false;
    return !points.isEmpty();
}

} // namespace

void PathShape::addLeadInOut(bool leadIn, bool leadOut, float length, float angleDegrees,
                             int type)
{
    if (!leadIn && !leadOut)
        return;
    const int n = prims.size();
    if (n == 0 || !std::isfinite(length) || !std::isfinite(angleDegrees) || (type != 0 && type != 1)) {
        invalidate();
        return;
    }
    // The turn goes to the outside of the outline whichever way it winds.
    const float degrees = signedArea() >= 0.0f ? -angleDegrees : angleDegrees;
    const float a = degrees * 0.017453292f;
    const bool straight = type == 0 || std::fabs(angleDegrees) < 0.1f;
    const float tolerance = flatteningTolerance();
    const Transform2 world = worldTransform();
    const Transform2 toLocal = world.inverted();
    constexpr float halfPi = 1.5707964f;
    const PathVertex filler;
    auto localVertex = [&](Point2 worldPos) {
        PathVertex v = filler;
        v.pos = world.isIdentity() ? worldPos : toLocal.map(worldPos);
        return v;
    };

    QVector<PathVertex> v = verts.items();
    QVector<PathPrim> p = prims.items();
    const PathPrim first = p.first();
    const PathPrim last = p.last();

    if (leadIn && primIsValid(first)) {
        const Point2 p0 = world.map(v.at(first.start).pos);
        const Point2 p1 = world.map(v.at(first.end).pos);
        const Point2 d = (p1 - p0).normalized();
        const float base = std::atan2(d.y, -d.x);
        QVector<Point2> lead;
        if (straight) {
            lead.append(p0 + Point2(std::cos(base + a), -std::sin(base + a)) * length);
        } else {
            // Radius length / a: the arc is as long as the lead.
            QVector<Point2> arc;
            if (AppendArcBeziers(Point2(), length / a, halfPi - base - a, halfPi - base, arc) > 0) {
                lead = flatArc(arc, p0 - arc.last(), tolerance);
                lead.removeLast();
            }
        }
        if (allFinite(lead)) {
            QVector<PathPrim> front;
            for (int i = 0; i < lead.size(); ++i) {
                v.append(localVertex(lead.at(i)));
                const int to = i + 1 < lead.size() ? v.size() : first.start;
                front.append(PathPrim{PathPrim::Line, v.size() - 1, to});
            }
            p = front + p;
        }
    }
    if (leadOut && primIsValid(last)) {
        const Point2 pe = world.map(v.at(last.end).pos);
        const Point2 ps = world.map(v.at(last.start).pos);
        const Point2 d = (ps - pe).normalized();
        const float base = std::atan2(d.y, -d.x);
        QVector<Point2> lead;
        if (straight) {
            lead.append(pe + Point2(std::cos(base - a), -std::sin(base - a)) * length);
        } else {
            QVector<Point2> arc;
            const float from = -base - halfPi;
            if (AppendArcBeziers(Point2(), length / a, from, from + a, arc) > 0) {
                lead = flatArc(arc, pe - arc.first(), tolerance);
                lead.removeFirst();
            }
        }
        if (allFinite(lead)) {
            int previous = last.end;
            for (Point2 q : qAsConst(lead)) {
                v.append(localVertex(q));
                p.append(PathPrim{PathPrim::Line, previous, v.size() - 1});
                previous = v.size() - 1;
            }
        }
    }
    verts = v;
    prims = p;
    invalidate();
}

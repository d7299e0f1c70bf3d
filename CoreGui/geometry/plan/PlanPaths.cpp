/*
 * Rewrites the vertex and primitive lists of paths: curves become lines, near ends are joined,
 * separate runs are split off and long lines are cut. The edits build their new lists aside and
 * store them at the end, followed by invalidate(). A line's power travels in cp1.x of its start
 * vertex, so code that adds vertices has to fill it in. Primitives with an index out of range are
 * never used to read a vertex.
 */
#include "PlanPaths.h"

#include "CubicBezier.h"
#include "PathShape.h"
#include "Transform2.h"

#include <algorithm>
#include <cmath>

namespace PlanPaths {

namespace {

bool validPrim(const PathShape &p, const PathPrim &prim)
{
    return prim.start >= 0 && prim.start < p.verts.size() && prim.end >= 0
        && prim.end < p.verts.size();
}

PathVertex plainVertex(Point2 pos, float power)
{
    PathVertex v(pos);
    v.cp1 = Point2(power, 0.0f);
    v.cp2 = Point2(power, 0.0f);
    return v;
}

} // namespace

void flattenInto(const PathShape &source, const Transform2 &m, float tolerance, PathShape &out)
{
    // New entries go behind what out already holds, so its existing primitives keep their indices
    // until the final merge.
    QVector<PathVertex> verts = out.verts.items();
    QVector<PathPrim> prims = out.prims.items();
    int lastIndex = -1;
    int lastSource = -1;
    // Each line carries its power in its start vertex; curves have none of their own.
    int chainSource = -1;
    int chainIndex = -1;
    // A negative existing appends a new end vertex; otherwise the line ends on that index. A new
    // vertex starts with power 1, which the next line leaving it overwrites in cp1.
    auto lineTo = [&](Point2 to, float power, int existing) {
        verts[lastIndex].cp1 = Point2(power, 0.0f);
        if (existing < 0) {
            verts.append(plainVertex(to, 1.0f));
            existing = verts.size() - 1;
        }
        prims.append(PathPrim{PathPrim::Line, lastIndex, existing});
        lastIndex = existing;
    };
    for (const PathPrim &prim : source.prims) {
        if (!validPrim(source, prim))
            continue;
        const PathVertex &a = source.verts.at(prim.start);
        const PathVertex &b = source.verts.at(prim.end);
        // A primitive that does not start at the source index where the last one ended opens a new
        // chain. Indices are compared here, not positions.
        if (lastIndex < 0 || lastSource != prim.start) {
            verts.append(plainVertex(m.map(a.pos), 1.0f));
            lastIndex = verts.size() - 1;
            chainSource = prim.start;
            chainIndex = lastIndex;
        }
        // A chain that comes back to its first vertex closes on it.
        const int closing = prim.end == chainSource ? chainIndex : -1;
        if (prim.kind == PathPrim::Cubic) {
            QVector<Point2> pts;
            FlattenCubicBezier(m.map(a.pos), m.map(a.cp1), m.map(b.cp2), m.map(b.pos),
                               tolerance > 0.0f ? tolerance : 0.05f, pts);
            // Inner points only: the start is already lastIndex, and the end is drawn from b
            // afterwards so that it can close the chain. Four points give two lines here and one
            // more below.
            for (int i = 1; i + 1 < pts.size(); ++i)
                lineTo(pts.at(i), 1.0f, -1);
            lineTo(m.map(b.pos), 1.0f, closing);
        } else {
            lineTo(m.map(b.pos), a.cp1.x, closing);
        }
        lastSource = prim.end;
    }
    out.verts = verts;
    out.prims = prims;
    out.mergeDuplicateVertices();
    out.invalidate();
}

bool closeGaps(PathShape &path, float distance)
{
    const int n = path.prims.size();
    if (n < 2)
        return false;
    QVector<PathPrim> prims = path.prims.items();
    bool closed = false;
    // For i = 0 the previous primitive is the last one, so a nearly closed outline closes as well.
    for (int i = 0; i < n; ++i) {
        PathPrim &prev = prims[(i + n - 1) % n];
        PathPrim &cur = prims[i];
        if (!validPrim(path, prev) || !validPrim(path, cur) || prev.end == cur.start)
            continue;
        const Point2 a = path.verts.at(prev.end).pos;
        const Point2 b = path.verts.at(cur.start).pos;
        // With distance 0.1 a gap of 0.05 is joined and a gap of 0.1 is not. Separate vertices at
        // the same position do not count as a gap.
        if ((a - b).length() < distance && a != b) {
            cur.start = prev.end;
            closed = true;
        }
    }
    if (closed) {
        path.prims = prims;
        path.mergeDuplicateVertices();
        path.invalidate();
    }
    return closed;
}

// The pieces are allocated with new and no pointer to them is kept here, so the caller has to take
// them over.
QVector<PathShape *> breakApart(const PathShape &path)
{
    QVector<PathShape *> pieces;
    PathShape *piece = nullptr;
    QVector<PathVertex> verts;
    QVector<PathPrim> prims;
    int lastEnd = -1;
    Point2 lastPos;
    auto flush = [&]() {
        if (!piece)
            return;
        piece->verts = verts;
        piece->prims = prims;
        piece->mergeDuplicateVertices();
        piece->invalidate();
        pieces.append(piece);
        piece = nullptr;
        verts.clear();
        prims.clear();
    };
    for (const PathPrim &prim : path.prims) {
        if (!validPrim(path, prim))
            continue;
        const PathVertex &a = path.verts.at(prim.start);
        // An equal position continues the run just as a shared index does, so vertices that merely
        // coincide do not split it.
        const bool joined = piece && (prim.start == lastEnd || a.pos == lastPos);
        if (!joined) {
            flush();
            piece = new PathShape;
            piece->copyBaseFrom(path);
            piece->planFlags = path.planFlags;
            piece->scanAngle = path.scanAngle;
            verts.append(a);
        }
        verts.append(path.verts.at(prim.end));
        // The previous end is the last entry but one once this end is appended. Three joined
        // primitives give four vertices and the pairs 0-1, 1-2 and 2-3.
        prims.append(PathPrim{prim.kind, verts.size() - 2, verts.size() - 1});
        lastEnd = prim.end;
        lastPos = path.verts.at(prim.end).pos;
    }
    // No later primitive closes the last run, so it would be lost without this call.
    flush();
    return pieces;
}

int nearestStartPrimitive(const PathShape &path, Point2 p)
{
    // p is in world coordinates, so each start vertex is mapped before measuring.
    const Transform2 world = path.worldTransform();
    int best = -1;
    float bestSq = 0.0f;
    for (int i = 0; i < path.prims.size(); ++i) {
        const PathPrim &prim = path.prims.at(i);
        if (!validPrim(path, prim))
            continue;
        const float d = (world.map(path.verts.at(prim.start).pos) - p).lengthSquared();
        if (best < 0 || d < bestSq) {
            best = i;
            bestSq = d;
        }
    }
    return best;
}

void splitLongSegments(PathShape &path, float maxLength)
{
    // Written as a negation so that NaN is turned away along with zero and negative lengths.
    if (!(maxLength > 0.0f))
        return;
    QVector<PathVertex> verts = path.verts.items();
    QVector<PathPrim> prims;
    bool changed = false;
    float budget = 1e6f;
    for (const PathPrim &prim : path.prims) {
        if (!validPrim(path, prim)) {
            prims.append(prim);
            continue;
        }
        const PathVertex a = path.verts.at(prim.start);
        const PathVertex b = path.verts.at(prim.end);
        const float len = (b.pos - a.pos).length();
        if (!std::isfinite(len) || len <= maxLength) {
            prims.append(prim);
            continue;
        }
        // A bound for the whole path keeps a tiny length from making millions of pieces out
        // of long lines; past it, lines stay whole.
        const float wanted = std::ceil(len / maxLength);
        // This also stops an infinite quotient before the conversion to int. A shorter line
        // further on can still be split from what is left of the budget.
        if (wanted > budget) {
            prims.append(prim);
            continue;
        }
        budget -= wanted;
        const int pieces = int(wanted);
        int last = prim.start;
        // A length of 10 with maxLength 3 gives 4 pieces of 2.5, with new vertices at 0.25, 0.5
        // and 0.75 of the way.
        for (int k = 1; k < pieces; ++k) {
            verts.append(plainVertex(Lerp(a.pos, b.pos, float(k) / float(pieces)), a.cp1.x));
            prims.append(PathPrim{PathPrim::Line, last, verts.size() - 1});
            last = verts.size() - 1;
        }
        prims.append(PathPrim{PathPrim::Line, last, prim.end});
        changed = true;
    }
    if (changed) {
        path.verts = verts;
        path.prims = prims;
        path.invalidate();
    }
}

} // namespace PlanPaths

/*
 * Stores a path as two arrays, vertices and primitives that index them, and answers geometric
 * questions about it: closedness, bounds, hits, snapping, enclosure, joining and cutting. World
 * coordinates come from mapping vertices on the fly, and curves are flattened to short segments or
 * handed to exact intersection helpers. Edits go through edit() on the arrays and are followed by
 * invalidate(), because the two closedness answers are cached in stateFlags behind stale bits.
 * Joining and cutting work on clones or new paths and hand raw pointers to the caller. Indices may
 * be out of range, so loops test primIsValid() before they read a vertex.
 */
#include "PathShape.h"

#include "CubicBezier.h"
#include "CutSetting.h"
#include "LineHelpers.h"
#include "PathDataPool.h"
#include "Prefs.h"

#include <QCryptographicHash>
#include <QHash>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

namespace {

// The keys hash a fixed little-endian byte form, written straight into a buffer sized once:
// loading a large project hashes every path's arrays.
char *putLe32(char *out, quint32 v)
{
    // Returning the position after the written bytes lets calls nest: the innermost call writes
    // first, so nesting order is field order.
    qToLittleEndian(v, out);
    return out + 4;
}

char *putFloat(char *out, float f)
{
    // The bit pattern is copied, not the value converted, so 0.0 and -0.0 give different bytes
    // although they compare equal.
    quint32 bits;
    std::memcpy(&bits, &f, 4);
    return putLe32(out, bits);
}

char *putPoint(char *out, Point2 p)
{
    return putFloat(putFloat(out, p.x), p.y);
}

} // namespace

PathShape::PathShape() = default;

PathShape::~PathShape()
{
    verts.release();
    prims.release();
}

// Must hold before cubicOf() or a direct vertex lookup. With no vertices nothing is valid; a
// primitive that starts and ends on the same vertex passes.
bool PathShape::primIsValid(const PathPrim &p) const
{
    const int n = verts.size();
    return p.start >= 0 && p.start < n && p.end >= 0 && p.end < n;
}

// A vertex keeps its outgoing handle in cp1 and its incoming one in cp2, so a curve takes cp1 from
// its start and cp2 from its end. The primitive must be valid, as the indices are not checked
// here.
CubicBezier PathShape::cubicOf(const PathPrim &p, const Transform2 &m) const
{
    const PathVertex &a = verts.at(p.start);
    const PathVertex &b = verts.at(p.end);
    return CubicBezier(m.map(a.pos), m.map(a.cp1), m.map(b.cp2), m.map(b.pos));
}

// Compares vertex indices, not positions, and caches the answer. Several closed chains in a row
// count as closed: for 0-1, 1-2, 2-0, 3-4, 4-3 the step from 0 to 3 is accepted because 0 is where
// the first chain began, then 3 becomes the new chain start and the last end must equal it.
bool PathShape::isClosed()
{
    if (!(stateFlags & closedStale))
        return stateFlags & closedValue;

    // No primitives means not closed. A single cubic closes when its two ends share a position,
    // even under different indices; a single line never closes.
    bool closed = false;
    const int n = prims.size();
    if (n < 2) {
        if (n == 1) {
            const PathPrim &p = prims.at(0);
            closed = p.kind == PathPrim::Cubic && primIsValid(p)
                    && verts.at(p.start).pos == verts.at(p.end).pos;
        }
        // Below two primitives both questions have the same answer, so both values are stored and
        // both stale bits cleared. isClosedLoop() relies on this when it delegates here.
        stateFlags = closed ? (stateFlags | closedValue | closedLoopValue)
                            : (stateFlags & ~(closedValue | closedLoopValue));
        stateFlags &= quint8(~(closedStale | closedLoopStale));
        return closed;
    }

    int chainStart = prims.at(0).start;
    closed = true;
    for (int i = 1; i < n; ++i) {
        const int prevEnd = prims.at(i - 1).end;
        if (prevEnd != prims.at(i).start) {
            if (prevEnd != chainStart) {
                closed = false;
                break;
            }
            chainStart = prims.at(i).start;
        }
    }
    if (closed)
        closed = prims.at(n - 1).end == chainStart;

    stateFlags = closed ? (stateFlags | closedValue) : (stateFlags & ~closedValue);
    stateFlags &= quint8(~closedStale);
    // A chain closed by index is recorded as a closed loop too, which saves that walk. An open
    // answer leaves the loop flags alone, since different indices may still hold equal vertices.
    if (closed) {
        stateFlags |= closedLoopValue;
        stateFlags &= quint8(~closedLoopStale);
    }
    return closed;
}

// Looser than isClosed(): it compares vertex contents, so ends that were stored twice still
// connect. An index out of range makes the answer false.
bool PathShape::isClosedLoop()
{
    if (!(stateFlags & closedLoopStale))
        return stateFlags & closedLoopValue;
    const int n = prims.size();
    if (n < 2) {
        // Forces isClosed() past its cached answer, because only its full path for short lists
        // fills in the closed loop flags.
        stateFlags |= closedStale;
        return isClosed();
    }

    auto vertex = [this](int i, PathVertex &out) {
        if (i < 0 || i >= verts.size())
            return false;
        out = verts.at(i);
        return true;
    };
    bool loop = true;
    PathVertex chainStart;
    if (!vertex(prims.at(0).start, chainStart))
        loop = false;
    for (int i = 1; loop && i < n; ++i) {
        PathVertex prevEnd;
        PathVertex start;
        if (!vertex(prims.at(i - 1).end, prevEnd) || !vertex(prims.at(i).start, start)) {
            loop = false;
            break;
        }
        if (prevEnd == start)
            continue;
        // A break is allowed only where the chain has come back to its start. Here the whole
        // vertex must match, while the end of the last chain is compared by position alone.
        if (prevEnd != chainStart) {
            loop = false;
            break;
        }
        chainStart = start;
    }
    if (loop) {
        PathVertex lastEnd;
        loop = vertex(prims.at(n - 1).end, lastEnd) && lastEnd.pos == chainStart.pos;
    }
    stateFlags = loop ? (stateFlags | closedLoopValue) : (stateFlags & ~closedLoopValue);
    stateFlags &= quint8(~closedLoopStale);
    return loop;
}

// Only consecutive primitives are compared, and two indices holding equal vertices count as
// connected. An index out of range on either side of a step counts as a break. Lists of zero or
// one primitive give false.
bool PathShape::hasSeparateSubpaths() const
{
    const int n = prims.size();
    // The step from the last primitive back to the first is never counted: an open path is
    // one piece.
    for (int i = 0; i + 1 < n; ++i) {
        const PathPrim &a = prims.at(i);
        const PathPrim &b = prims.at(i + 1);
        if (a.end == b.start)
            continue;
        const bool valid = a.end >= 0 && a.end < verts.size() && b.start >= 0
                && b.start < verts.size();
        if (valid && verts.at(a.end) == verts.at(b.start))
            continue;
        return true;
    }
    return false;
}

// The caller owns the returned object. Only the plan bits 1, 4 and 8 are carried over; other bits
// in planFlags start cleared in the copy.
Shape *PathShape::clone() const
{
    auto *copy = new PathShape();
    copy->prims.assign(prims);
    copy->verts.assign(verts);
    copy->startV = startV;
    copy->direction = direction;
    copy->planFlags = planFlags & (1 | 4 | 8);
    copy->planValue = planValue;
    copy->planIndex = planIndex;
    copy->scanAngle = scanAngle;
    copy->setTabs(tabs[0], testUser(manualTabs));
    copy->copyBaseFrom(*this);
    // Comes after copyBaseFrom() so that the copy ends up unselected whatever the base copy did
    // with that bit.
    copy->setUser(selected, false);
    return copy;
}

// Fills two world boxes: bounds around the drawn outline, and controlBounds, which takes in the
// curve handles as well. Without vertices both are reset to a default box.
void PathShape::updateBounds()
{
    if (verts.isEmpty()) {
        bounds = Rect2();
        controlBounds = Rect2();
        return;
    }
    const Transform2 world = worldTransform();
    // The seed is vertex 0 whether or not a primitive uses it; further vertices widen the box only
    // through a valid primitive.
    bounds = Rect2(world.map(verts.at(0).pos));
    controlBounds = bounds;
    const float tol = flatteningTolerance();
    QVector<Point2> flat;
    for (const PathPrim &p : prims) {
        if (!primIsValid(p))
            continue;
        const Point2 a = world.map(verts.at(p.start).pos);
        const Point2 b = world.map(verts.at(p.end).pos);
        bounds.include(a);
        bounds.include(b);
        controlBounds.include(a);
        controlBounds.include(b);
        if (p.kind != PathPrim::Cubic)
            continue;
        const CubicBezier c = cubicOf(p, world);
        controlBounds.include(c.p1);
        controlBounds.include(c.p2);
        // A cubic never leaves the hull of its four control points. Both ends are already in the
        // box, so when the handles are too, the curve cannot widen it and the flattening is
        // skipped.
        if (bounds.contains(c.p1) && bounds.contains(c.p2))
            continue;
        flat.clear();
        FlattenCubicBezier(c.p0, c.p1, c.p2, c.p3, tol, flat);
        for (Point2 q : qAsConst(flat))
            bounds.include(q);
    }
}

void PathShape::unionOutputExtent(const Transform2 &extra, Rect2 *inOut, bool *started,
                                  bool includeNonOutput, bool includeNonFrame)
{
    unionExtentForSetting(cutSetting, extra, inOut, started, includeNonOutput, includeNonFrame);
}

// Can be called for several shapes with the same box and flag: the first segment found replaces
// *inOut and sets *started, later ones only widen it. A null or filtered-out setting leaves both
// untouched, so *started still false at the end means that nothing contributed.
void PathShape::unionExtentForSetting(const CutSetting *setting, const Transform2 &extra,
                                      Rect2 *inOut, bool *started, bool includeNonOutput,
                                      bool includeNonFrame)
{
    if (!setting || (!includeNonFrame && !setting->frame)
        || (!includeNonOutput && !setting->doOutput))
        return;
    const Transform2 m = worldTransform() * extra;
    const float tol = flatteningTolerance();
    QVector<Point2> flat;
    for (const PathPrim &p : prims) {
        if (!primIsValid(p))
            continue;
        const Point2 a = m.map(verts.at(p.start).pos);
        const Point2 b = m.map(verts.at(p.end).pos);
        if (!*started) {
            *inOut = Rect2(a, b);
            *started = true;
        } else {
            inOut->include(a);
            inOut->include(b);
        }
        if (p.kind != PathPrim::Cubic)
            continue;
        const CubicBezier c = cubicOf(p, m);
        // The same hull argument as in updateBounds(), against the box gathered so far, so a curve
        // well inside earlier shapes costs no flattening.
        if (inOut->contains(c.p1) && inOut->contains(c.p2))
            continue;
        flat.clear();
        FlattenCubicBezier(c.p0, c.p1, c.p2, c.p3, tol, flat);
        for (Point2 q : qAsConst(flat))
            inOut->include(q);
    }
}

// Tests the outline only, so a point deep inside a closed path does not hit. The first primitive
// in list order that is near enough decides; hit may be null when only the yes or no matters.
bool PathShape::hitTestPoint(Point2 point, float distance, Shape **hit, bool includeHidden)
{
    if (cutSetting && cutSetting->hide && !includeHidden)
        return false;
    if (!boundingBox().contains(point, distance))
        return false;
    const Transform2 world = worldTransform();
    for (const PathPrim &p : prims) {
        if (!primIsValid(p))
            continue;
        bool near = false;
        if (p.kind == PathPrim::Cubic) {
            int splits = 0;
            near = point.isNearBezier(cubicOf(p, world), distance, splits);
        } else {
            // The comparison is strict, so with a distance of 0 a line is not hit even by a point
            // lying on it.
            near = PointSegmentDistance(point, world.map(verts.at(p.start).pos),
                                        world.map(verts.at(p.end).pos))
                    < distance;
        }
        if (near) {
            if (hit)
                *hit = this;
            return true;
        }
    }
    return false;
}

// True when a vertex lies in the rectangle or the outline crosses it. A path that surrounds the
// rectangle without touching it does not hit.
bool PathShape::hitTestRect(const Rect2 &rect, bool includeHidden)
{
    if (cutSetting && cutSetting->hide && !includeHidden)
        return false;
    const Transform2 world = worldTransform();
    // The cheap test comes first. It looks at the whole vertex array, including vertices no
    // primitive refers to.
    for (const PathVertex &v : verts) {
        if (rect.contains(world.map(v.pos)))
            return true;
    }
    const float tol = flatteningTolerance();
    QVector<Point2> flat;
    for (const PathPrim &p : prims) {
        if (!primIsValid(p))
            continue;
        if (p.kind != PathPrim::Cubic) {
            if (SegmentIntersectsRect(world.map(verts.at(p.start).pos),
                                      world.map(verts.at(p.end).pos), rect))
                return true;
            continue;
        }
        const CubicBezier c = cubicOf(p, world);
        flat.clear();
        FlattenCubicBezier(c.p0, c.p1, c.p2, c.p3, tol, flat);
        for (int i = 1; i < flat.size(); ++i) {
            if (SegmentIntersectsRect(flat.at(i - 1), flat.at(i), rect))
                return true;
        }
    }
    return false;
}

// Appends to out without clearing it, so candidates of several shapes can be gathered in one list.
// The bits in mask switch kinds off.
void PathShape::collectSnapPoints(Point2 p, float radius, QVector<SnapCandidate> *out, int mask)
{
    if (testUser(locked) && (mask & SnapCandidate::SkipLocked))
        return;
    // The box with the handles is used, since handles are snap candidates themselves and may lie
    // well outside the outline.
    if (!controlPointBounds().contains(p, radius))
        return;
    const float r2 = radius * radius;
    // The single place where the radius is applied, strictly and on squared lengths. The meaning
    // of index depends on kind: a vertex index for vertices and control points, a primitive index
    // for midpoints and nearest points, and -1 with no shape for the centre.
    auto offer = [&](Point2 q, int kind, int index, Shape *shape) {
        if ((q - p).lengthSquared() >= r2)
            return;
        SnapCandidate c;
        c.x = q.x;
        c.y = q.y;
        c.kind = kind;
        c.index = index;
        c.shape = shape;
        out->append(c);
    };

    if (!(mask & SnapCandidate::NoCentre))
        offer(boundingBox().center(), SnapCandidate::Centre, -1, nullptr);
    const Transform2 world = worldTransform();
    if (!(mask & SnapCandidate::NoVertices)) {
        for (int i = 0; i < verts.size(); ++i)
            offer(world.map(verts.at(i).pos), SnapCandidate::Vertex, i, this);
    }
    // Midpoints and nearest points are switched off each by its own bit.
    const bool lines = (mask & (SnapCandidate::NoNearest | SnapCandidate::NoMidpoints))
            != (SnapCandidate::NoNearest | SnapCandidate::NoMidpoints);
    for (int i = 0; i < prims.size(); ++i) {
        const PathPrim &prim = prims.at(i);
        if (!primIsValid(prim))
            continue;
        if (prim.kind == PathPrim::Cubic) {
            const CubicBezier c = cubicOf(prim, world);
            // The box holds both handles, so skipping the primitive here cannot lose a control
            // point candidate, nor any point of the curve.
            Rect2 box(c.p0, c.p3);
            box.include(c.p1);
            box.include(c.p2);
            if (!box.contains(p, radius))
                continue;
            if (!(mask & SnapCandidate::NoMidpoints))
                offer(CubicBezierPoint(c, 0.5f), SnapCandidate::KeyPoint, i, this);
            if (!(mask & SnapCandidate::NoNearest)) {
                float t = 0.0f;
                const float d = p.distanceToBezier(c.p0, c.p1, c.p2, c.p3, t);
                if (t >= 0.0f && t <= 1.0f && d < radius)
                    offer(CubicBezierPoint(c, t), SnapCandidate::Nearest, i, this);
            }
            // Each handle is reported under the vertex that stores it: the first under the start
            // vertex, the second under the end vertex.
            if (!(mask & SnapCandidate::NoControlPoints)) {
                offer(c.p1, SnapCandidate::FirstControl, prim.start, this);
                offer(c.p2, SnapCandidate::SecondControl, prim.end, this);
            }
        } else if (lines) {
            const Point2 a = world.map(verts.at(prim.start).pos);
            const Point2 b = world.map(verts.at(prim.end).pos);
            if (!Rect2(a, b).contains(p, radius))
                continue;
            if (!(mask & SnapCandidate::NoMidpoints))
                offer((a + b) * 0.5f, SnapCandidate::KeyPoint, i, this);
            if (mask & SnapCandidate::NoNearest)
                continue;
            // The projection is onto the infinite line, so t must show that the foot lies on the
            // segment. For a (0,0), b (10,0) and p (4,1), t is 0.4 and (4,0) is offered; for p
            // (-1,1), t is -0.1 and nothing is.
            float t = 0.0f;
            const float d = ProjectPointOnLine(p, a, b, t);
            if (t >= 0.0f && t <= 1.0f && d < radius)
                offer(a + (b - a) * t, SnapCandidate::Nearest, i, this);
        }
    }
}

void PathShape::squeeze()
{
    prims.squeeze();
    verts.squeeze();
}

// Twelve bytes per primitive: kind, start and end at four bytes each. The key depends on order, so
// the same primitives rotated or reversed give another key. An empty list has an empty key, not a
// digest.
QByteArray PathShape::hashPrims(const QVector<PathPrim> &list)
{
    if (list.isEmpty())
        return QByteArray();
    QByteArray bytes(list.size() * 12, Qt::Uninitialized);
    char *out = bytes.data();
    for (const PathPrim &p : list)
        out = putLe32(putLe32(putLe32(out, quint32(p.kind)), quint32(p.start)), quint32(p.end));
    return QCryptographicHash::hash(bytes, QCryptographicHash::Md5);
}

QByteArray PathShape::hashVerts(const QVector<PathVertex> &list)
{
    if (list.isEmpty())
        return QByteArray();
    // 25 bytes per vertex: three points of two 4-byte floats make 24, and the smooth flag takes
    // one. The buffer is uninitialized, so the loop has to write exactly this many.
    QByteArray bytes(list.size() * 25, Qt::Uninitialized);
    char *out = bytes.data();
    for (const PathVertex &v : list) {
        out = putPoint(putPoint(putPoint(out, v.pos), v.cp1), v.cp2);
        *out++ = char(v.smooth);
    }
    return QCryptographicHash::hash(bytes, QCryptographicHash::Md5);
}

// The key is recomputed from the list's contents, so this has to run while the list still holds
// what it was registered with; after an edit another key would be dropped.
void PathShape::unregisterPrims(PathDataPool *pool, const QVector<PathPrim> &list)
{
    if (pool)
        pool->dropKey(hashPrims(list));
}

void PathShape::unregisterVerts(PathDataPool *pool, const QVector<PathVertex> &list)
{
    if (pool)
        pool->dropKey(hashVerts(list));
}

// The preferences are consulted on every call, so a change takes effect at once. The fallback is
// built a single time from default preferences, on the first call made while none exist.
float PathShape::flatteningTolerance()
{
    if (GlobalPrefs)
        return GlobalPrefs->outputTolerance;
    static const float fallback = Prefs().outputTolerance;
    return fallback;
}

// Finds the first break in the ring of primitives, including the step from the last back to the
// first. On success, first is the primitive after the break and last the one before it, which are
// the open ends of a single chain. On false both are left unset.
bool PathShape::findGap(int &first, int &last) const
{
    const int n = prims.size();
    for (int i = 0; i < n; ++i) {
        // Adding n keeps the operand non-negative at i = 0. For 2-3, 0-1, 1-2 the wrap from 2 to 2
        // connects, then 3 against 0 does not, so first is 1 and last is 0. A lone primitive is
        // compared with itself.
        const int prev = (i + n - 1) % n;
        const int end = prims.at(prev).end;
        const int start = prims.at(i).start;
        if (end == start)
            continue;
        const bool valid = end >= 0 && end < verts.size() && start >= 0 && start < verts.size();
        if (valid && verts.at(end) == verts.at(start))
            continue;
        first = i;
        last = prev;
        return true;
    }
    return false;
}

bool PathShape::isAllLines() const
{
    // An empty path answers true, so a caller that needs an outline has to check for primitives
    // itself.
    for (const PathPrim &p : prims)
        if (p.kind != PathPrim::Line)
            return false;
    return true;
}

namespace {

using Segment = std::pair<Point2, Point2>;

// The outline as straight segments under m, each break between primitives (and the step from
// the last back to the first) closed by an edge.
void outlineSegments(const PathShape &path, const Transform2 &m, float tolerance,
                     QVector<Segment> &out)
{
    const int n = path.prims.size();
    QVector<Point2> flat;
    for (int i = 0; i < n; ++i) {
        const PathPrim &p = path.prims.at(i);
        if (!path.primIsValid(p))
            continue;
        const Point2 a = m.map(path.verts.at(p.start).pos);
        const Point2 b = m.map(path.verts.at(p.end).pos);
        if (p.kind == PathPrim::Cubic) {
            const CubicBezier c = path.cubicOf(p, m);
            flat.clear();
            FlattenCubicBezier(c.p0, c.p1, c.p2, c.p3, tolerance, flat);
            for (int k = 1; k < flat.size(); ++k)
                out.append({flat.at(k - 1), flat.at(k)});
        } else {
            out.append({a, b});
        }
        // The modulo closes the outline: open 0-1, 1-2 gains an edge from 2 back to 0. Comparing
        // positions as well keeps two indices at the same place from adding an edge of zero
        // length.
        const PathPrim &next = path.prims.at((i + 1) % n);
        if (next.start != p.end && path.primIsValid(next)) {
            const Point2 c = m.map(path.verts.at(next.start).pos);
            if (c != b)
                out.append({b, c});
        }
    }
}

bool insideSegments(const QVector<Segment> &segments, Point2 q)
{
    // Even-odd rule with a ray running towards larger x. In a square from 0 to 10, the point (4,5)
    // has only the right side beyond it, so one flip leaves it inside.
    bool inside = false;
    for (const Segment &s : segments) {
        const Point2 a = s.first, b = s.second;
        // Counts an edge only when its ends fall on different sides of q.y, with equality on one
        // fixed side. A corner the ray passes through is therefore not counted twice, and
        // horizontal edges drop out, so the division below never has a zero divisor.
        if ((a.y > q.y) != (b.y > q.y)) {
            const float x = a.x + (q.y - a.y) / (b.y - a.y) * (b.x - a.x);
            if (q.x < x)
                inside = !inside;
        }
    }
    return inside;
}

bool insideOrOn(const QVector<Segment> &segments, Point2 q, float onDistance)
{
    // Distance is checked first because the ray test gives no dependable answer for points on the
    // outline itself.
    for (const Segment &s : segments)
        if (PointSegmentDistance(q, s.first, s.second) <= onDistance)
            return true;
    return insideSegments(segments, q);
}

// Whether the segment from a to b crosses one of the segments; touching at an end point is
// not a crossing.
bool crossesSegments(const QVector<Segment> &segments, Point2 a, Point2 b)
{
    Rect2 box(a);
    box.include(b);
    for (const Segment &s : segments) {
        Rect2 other(s.first);
        other.include(s.second);
        if (!box.intersects(other, 1e-6f))
            continue;
        Point2 c;
        float t, u;
        if (!SegmentIntersectionParams(a, b, s.first, s.second, c, t, u))
            continue;
        // The limits are squared: 1e-12 stands for a distance of 1e-6. Being that near to any of
        // the four end points counts as touching.
        const bool atEnd = (c - a).lengthSquared() < 1e-12f || (c - b).lengthSquared() < 1e-12f
                || (c - s.first).lengthSquared() < 1e-12f
                || (c - s.second).lengthSquared() < 1e-12f;
        if (!atEnd)
            return true;
    }
    return false;
}

Point2 mapControl(const Transform2 &m, Point2 c)
{
    return m.map(c);
}

} // namespace

// Shoelace sum over the closed outline, where the sign gives the direction. The rectangle (0,0),
// (2,0), (2,1), (0,1) sums to 4 and yields 2; walked the other way it yields -2. A null m means
// the world transform. An open path is measured as if closed by a straight edge.
float PathShape::signedArea(const Transform2 *m) const
{
    // One primitive has no inside, even a curve that comes back to its start: the lead-in side
    // then follows the area 0 rule.
    if (prims.size() < 2)
        return 0.0f;
    const Transform2 world = m ? *m : worldTransform();
    QVector<Segment> segments;
    outlineSegments(*this, world, 0.05f, segments);
    // Summed in double because the products can be large and nearly cancel when a path lies far
    // from the origin.
    double twice = 0.0;
    for (const Segment &s : qAsConst(segments))
        twice += double(s.first.x) * s.second.y - double(s.second.x) * s.first.y;
    return float(twice * 0.5);
}

// Turns 0-1, 1-2 into 2-1, 1-0. The vertices keep their places in the array, so indices held
// elsewhere, such as startV, still name the same points.
void PathShape::reverse()
{
    QVector<PathVertex> &v = verts.edit();
    // What was the outgoing handle becomes the incoming one. Without this swap cubicOf() would
    // read the wrong handle at both ends and change the curves.
    for (PathVertex &x : v)
        std::swap(x.cp1, x.cp2);
    QVector<PathPrim> &p = prims.edit();
    std::reverse(p.begin(), p.end());
    for (PathPrim &x : p)
        std::swap(x.start, x.end);
    invalidate();
    markContentChanged();
}

// Rotates the list without touching vertices or indices: A B C D with index 2 becomes C D A B.
// Index 0 and anything out of range do nothing and mark no change; orientForJoin() depends on that
// when it passes an index equal to the size.
void PathShape::setStartPrimitive(int index)
{
    if (index <= 0 || index >= prims.size())
        return;
    QVector<PathPrim> &p = prims.edit();
    std::rotate(p.begin(), p.begin() + index, p.end());
    invalidate();
    markContentChanged();
}

// Rebuilds the vertex array in the order in which primitives first use the vertices, so unused
// ones vanish. With vertices X, Y, X, Z and primitives 2-1, 1-0, the result is X, Y and 0-1, 1-0.
void PathShape::mergeDuplicateVertices()
{
    QVector<PathVertex> kept;
    QVector<int> newIndex(verts.size(), -1);
    QHash<QByteArray, int> indexOfKey;
    // The key is the vertex's bytes in the same layout as in hashVerts(), so vertices merge only
    // when position, both handles and the smooth flag all agree bit for bit.
    auto keyOf = [](const PathVertex &v) {
        char key[25];
        char *out = putPoint(putPoint(putPoint(key, v.pos), v.cp1), v.cp2);
        *out = char(v.smooth);
        return QByteArray(key, int(sizeof key));
    };
    auto mapVertex = [&](int i) {
        // A bad index passes through unchanged. It stays out of range, because kept never grows
        // beyond the old array.
        if (i < 0 || i >= verts.size())
            return i;
        if (newIndex[i] >= 0)
            return newIndex[i];
        const PathVertex &v = verts.at(i);
        const QByteArray key = keyOf(v);
        auto it = indexOfKey.constFind(key);
        int j;
        // NaN never equals itself: such a vertex stays a vertex of its own.
        if (it != indexOfKey.constEnd() && kept.at(*it) == v) {
            j = *it;
        } else {
            j = kept.size();
            kept.append(v);
            indexOfKey.insert(key, j);
        }
        newIndex[i] = j;
        return j;
    };
    // Remapping works on a copy, and the new arrays are stored only afterwards, since mapVertex()
    // still reads the old vertices.
    QVector<PathPrim> list = prims.items();
    for (PathPrim &p : list) {
        p.start = mapVertex(p.start);
        p.end = mapVertex(p.end);
    }
    // The start vertex follows its vertex to the new index, or becomes -1 when no primitive used
    // it and it was dropped.
    if (startV >= 0 && startV < newIndex.size())
        startV = newIndex[startV] >= 0 ? newIndex[startV] : -1;
    prims.edit() = list;
    verts.edit() = kept;
    invalidate();
    markContentChanged();
}

// Counts primitive ends, not primitives: one that starts and ends on the vertex adds 2. An inner
// vertex of a simple chain gives 2, a loose end 1.
int PathShape::vertexUseCount(int vertex) const
{
    int count = 0;
    for (const PathPrim &p : prims)
        count += (p.start == vertex) + (p.end == vertex);
    return count;
}

// Moves the shape's own transform into its vertices and then resets it to identity, so the shape
// stays where it is drawn. Mode 1 leaves a pure translation in place; other modes skip only the
// identity.
void PathShape::bakeTransform(int mode)
{
    // The own transform only: a parent's stays where it is.
    const Transform2 m = transform;
    if (mode == 1 ? m.isTranslationOnly() : m.isIdentity())
        return;
    // Gathered before anything moves, and per side: a vertex between a line and a curve may have
    // just one field that is a handle, and only that one may be mapped.
    QVector<bool> startsCubic(verts.size(), false), endsCubic(verts.size(), false);
    for (const PathPrim &p : prims) {
        if (p.kind != PathPrim::Cubic || !primIsValid(p))
            continue;
        startsCubic[p.start] = true;
        endsCubic[p.end] = true;
    }
    QVector<PathVertex> &v = verts.edit();
    for (int i = 0; i < v.size(); ++i) {
        v[i].pos = m.map(v[i].pos);
        // A line vertex's control fields hold its power factor, not a position.
        if (startsCubic[i])
            v[i].cp1 = mapControl(m, v[i].cp1);
        if (endsCubic[i])
            v[i].cp2 = mapControl(m, v[i].cp2);
    }
    setTransform(Transform2());
    invalidate();
    markContentChanged();
}

// Treats both primitive lists as rings: equal shapes match whatever their starting primitive and
// direction. Points are compared in world coordinates, and a distance equal to the tolerance still
// matches. Empty paths never match.
bool PathShape::matchesPath(PathShape *other, float tolerance)
{
    const int n = prims.size();
    if (!other || n == 0 || other->prims.size() != n || verts.isEmpty())
        return false;
    const Transform2 ma = worldTransform();
    const Transform2 mb = other->worldTransform();
    const float t2 = tolerance * tolerance;
    auto near = [t2](Point2 a, Point2 b) { return (a - b).lengthSquared() <= t2; };
    // Points of primitive i of a path as (start, cp1, cp2, end) in world coordinates.
    auto pointsOf = [](PathShape *p, const Transform2 &m, int i, Point2 out[4]) {
        const PathPrim &q = p->prims.at(i);
        if (!p->primIsValid(q))
            return false;
        const PathVertex &s = p->verts.at(q.start);
        const PathVertex &e = p->verts.at(q.end);
        out[0] = m.map(s.pos);
        out[3] = m.map(e.pos);
        // A line reports its ends in place of handles, so the power factor stored in those fields
        // is never taken for a point.
        out[1] = q.kind == PathPrim::Cubic ? m.map(s.cp1) : out[0];
        out[2] = q.kind == PathPrim::Cubic ? m.map(e.cp2) : out[3];
        return true;
    };
    auto matches = [&](int i, int j, bool backwards) {
        if (prims.at(i).kind != other->prims.at(j).kind)
            return false;
        Point2 a[4], b[4];
        if (!pointsOf(this, ma, i, a) || !pointsOf(other, mb, j, b))
            return false;
        if (backwards) {
            // Walked backwards, a primitive's ends trade places and so do its handles.
            std::swap(b[0], b[3]);
            std::swap(b[1], b[2]);
        }
        if (!near(a[0], b[0]) || !near(a[3], b[3]))
            return false;
        return prims.at(i).kind != PathPrim::Cubic || (near(a[1], b[1]) && near(a[2], b[2]));
    };
    for (int j = 0; j < n; ++j) {
        for (bool backwards : {false, true}) {
            if (!matches(0, j, backwards))
                continue;
            bool all = true;
            for (int k = 1; all && k < n; ++k) {
                // Adding twice n keeps the operand positive before the modulo. With n = 4 and j =
                // 1, going backwards visits 0, 3 and 2 after 1.
                const int jk = backwards ? (j - k + n * 2) % n : (j + k) % n;
                all = matches(k, jk, backwards);
            }
            if (all)
                return true;
        }
    }
    return false;
}

bool pathInsidePath(PathShape *outer, PathShape *inner)
{
    if (!outer || !inner || inner->prims.isEmpty())
        return false;
    if (!outer->boundingBox().contains(inner->boundingBox()))
        return false;
    QVector<Segment> outerSegs, innerSegs;
    const Transform2 identity;
    outlineSegments(*outer, identity, 0.05f, outerSegs);
    outlineSegments(*inner, identity, 0.05f, innerSegs);
    // An outer path without a single usable primitive encloses nothing.
    if (outerSegs.isEmpty())
        return false;
    auto crossesOuter = [&](Point2 a, Point2 b) { return crossesSegments(outerSegs, a, b); };
    if (outer->verts.size() > 8 && inner->verts.size() > 8) {
        Rect2 box(inner->verts.at(0).pos);
        for (const PathVertex &v : inner->verts)
            box.include(v.pos);
        const auto c = box.corners();
        bool cornersIn = true;
        for (int i = 0; cornersIn && i < 4; ++i)
            cornersIn = insideSegments(outerSegs, c[i]) && !crossesOuter(c[i], c[(i + 1) % 4]);
        if (cornersIn)
            return true;
    }
    // Ends lying on the outer outline are accepted within 1e-7, so paths that share a point can
    // still be nested. The loop after this one rejects edges that leave and come back between two
    // such ends.
    for (const PathPrim &p : inner->prims) {
        if (!inner->primIsValid(p))
            continue;
        if (!insideOrOn(outerSegs, inner->verts.at(p.start).pos, 1e-7f)
            || !insideOrOn(outerSegs, inner->verts.at(p.end).pos, 1e-7f))
            return false;
    }
    for (const Segment &s : qAsConst(innerSegs))
        if (crossesOuter(s.first, s.second))
            return false;
    return true;
}

// Works in world coordinates, from cheap to costly: bounding boxes, then the inner box against the
// flattened outer outline, then the end points, then every pair of primitives. The early steps
// settle clear cases so that the pairwise loop is reached less often.
bool PathShape::containsPath(PathShape *inner)
{
    PathShape *outer = this;
    if (!inner || inner->prims.isEmpty() || outer->prims.isEmpty())
        return false;
    if (!outer->boundingBox().contains(inner->boundingBox()))
        return false;
    const Transform2 mo = outer->worldTransform();
    const Transform2 mi = inner->worldTransform();
    QVector<Segment> outerSegs;
    outlineSegments(*outer, mo, 0.1f, outerSegs);
    // Four corners inside prove nothing about a notch of the outer between them, so the
    // bounds' edges must not cross the outline either.
    if (outer->verts.size() >= 9 && inner->verts.size() >= 13) {
        const auto c = inner->boundingBox().corners();
        bool all = true;
        for (int i = 0; all && i < 4; ++i)
            all = insideSegments(outerSegs, c[i])
                    && !crossesSegments(outerSegs, c[i], c[(i + 1) % 4]);
        // Only success decides. A box that pokes out says nothing about the path inside it, so the
        // exact tests follow.
        if (all)
            return true;
    }
    for (const PathPrim &p : inner->prims) {
        if (!inner->primIsValid(p))
            continue;
        if (!insideOrOn(outerSegs, mi.map(inner->verts.at(p.start).pos), 1e-7f)
            || !insideOrOn(outerSegs, mi.map(inner->verts.at(p.end).pos), 1e-7f))
            return false;
    }
    QVector<Point2> points;
    QVector<float> params;
    for (const PathPrim &ip : inner->prims) {
        if (!inner->primIsValid(ip))
            continue;
        const Point2 a = mi.map(inner->verts.at(ip.start).pos);
        const Point2 b = mi.map(inner->verts.at(ip.end).pos);
        for (const PathPrim &op : outer->prims) {
            if (!outer->primIsValid(op))
                continue;
            const Point2 c = mo.map(outer->verts.at(op.start).pos);
            const Point2 d = mo.map(outer->verts.at(op.end).pos);
            // Scratch lists shared by all pairs to save allocations; they are emptied so that hits
            // of an earlier pair do not linger.
            points.clear();
            params.clear();
            if (ip.kind == PathPrim::Cubic && op.kind == PathPrim::Cubic) {
                if (IntersectBeziers(inner->cubicOf(ip, mi), outer->cubicOf(op, mo), 0.01f, points,
                                     params))
                    return false;
            } else if (ip.kind == PathPrim::Cubic) {
                if (SegmentCrossesBezier(c, d, inner->cubicOf(ip, mi), points, params))
                    return false;
            } else if (op.kind == PathPrim::Cubic) {
                if (SegmentCrossesBezier(a, b, outer->cubicOf(op, mo), points, params))
                    return false;
            } else {
                Point2 x;
                // A hit within 1e-3 of either end of the inner line is taken as touching, which
                // the end point test above has already judged. Only a crossing further along the
                // line rejects.
                if (SegmentIntersection(a, b, c, d, x) && (x - a).length() > 1e-3f
                    && (x - b).length() > 1e-3f)
                    return false;
            }
        }
    }
    return true;
}

namespace {

// Rotates the primitive list so that the joining primitive is last (joined at its end) or first
// (joined at its start), then reverses it when the joining end must come at the other side.
void orientForJoin(PathShape *p, int joinPrim, bool joinedAtEnd, bool wantJoinedLast)
{
    // To make a primitive last, the one after it is moved to the front: with three primitives and
    // joinPrim 1 the order becomes 2, 0, 1. If it is already last, the index equals the size and
    // nothing moves.
    p->setStartPrimitive(joinedAtEnd ? joinPrim + 1 : joinPrim);
    // Reversing swaps first with last and start with end together, so a join at the start of the
    // first primitive becomes one at the end of the last, and the other way round.
    if (joinedAtEnd != wantJoinedLast)
        p->reverse();
}

Point2 pathStart(const PathShape *p, const Transform2 &m, int first)
{
    return m.map(p->verts.at(p->prims.at(first).start).pos);
}

Point2 pathEnd(const PathShape *p, const Transform2 &m, int last)
{
    return m.map(p->verts.at(p->prims.at(last).end).pos);
}

} // namespace

// Returns a new path owned by the caller, or null when the paths cannot be joined; a and b are not
// replaced or deleted here. Null comes back for the same path twice, an empty path, a path without
// a gap, an index out of range, or ends further apart than distance.
PathShape *joinOpenPaths(PathShape *a, PathShape *b, float distance, float mergeDistance)
{
    if (!a || !b || a == b || a->prims.isEmpty() || b->prims.isEmpty())
        return nullptr;
    int af, al, bf, bl;
    if (!a->findGap(af, al) || !b->findGap(bf, bl))
        return nullptr;
    // joinAt() indexes vertices without checks of its own, so one bad primitive rules out the
    // join.
    for (const PathShape *p : {a, b})
        for (const PathPrim &q : p->prims)
            if (!p->primIsValid(q))
                return nullptr;
    if (!a->boundingBox().intersects(b->boundingBox(), distance + 1e-6f))
        return nullptr;
    const Transform2 ma = a->worldTransform(), mb = b->worldTransform();
    const Point2 as = pathStart(a, ma, af), ae = pathEnd(a, ma, al);
    const Point2 bs = pathStart(b, mb, bf), be = pathEnd(b, mb, bl);
    struct Pair { float d; bool aEnd; bool bEnd; };
    const Pair pairs[4] = {{(as - bs).length(), false, false}, {(as - be).length(), false, true},
                           {(ae - bs).length(), true, false}, {(ae - be).length(), true, true}};
    int best = -1;
    // The nearest pair within the limit wins, and a tie goes to the earlier pair. With distances
    // 5, 2, 2, 9 and a limit of 3, entry 1 is taken: the start of a to the end of b.
    for (int i = 0; i < 4; ++i)
        if (pairs[i].d <= distance && (best < 0 || pairs[i].d < pairs[best].d))
            best = i;
    if (best < 0)
        return nullptr;

    return a->joinAt(b, pairs[best].aEnd ? al : af, pairs[best].aEnd, pairs[best].bEnd ? bl : bf,
                     pairs[best].bEnd, mergeDistance);
}

// Both clones are turned so that the joint is the end of the first list and the start of the
// second; then the second is appended with shifted indices. The primitive indices must refer to
// the open ends, as findGap() gives them.
PathShape *PathShape::joinAt(PathShape *b, int primA, bool atEndA, int primB, bool atEndB,
                             float closeTolerance) const
{
    const Transform2 ma = worldTransform(), mb = b->worldTransform();
    // Both in world coordinates: a clone has no parent to carry a group's placement.
    auto *joined = static_cast<PathShape *>(clone());
    // The full world transform is set as the clone's own before baking, so placement inherited
    // from a parent ends up in the vertices too.
    joined->setTransform(ma);
    joined->bakeTransform();
    orientForJoin(joined, primA, atEndA, true);
    // The second clone is only a source of vertices and primitives and is freed on return; the
    // first becomes the result.
    std::unique_ptr<PathShape> tail(static_cast<PathShape *>(b->clone()));
    tail->setTransform(mb);
    tail->bakeTransform();
    orientForJoin(tail.get(), primB, atEndB, false);

    QVector<PathVertex> v = joined->verts.items();
    QVector<PathPrim> p = joined->prims.items();
    const int joint = p.last().end;
    const int tailJoint = tail->prims.at(0).start;
    // The joint keeps the position and incoming handle of the first path and takes the outgoing
    // handle of the second. If the ends were a little apart, the second path's end moves onto the
    // joint.
    v[joint].cp1 = tail->verts.at(tailJoint).cp1;
    const int offset = v.size();
    v += tail->verts.items();
    for (PathPrim q : tail->prims) {
        // With three vertices in the first path, joint 2, and a tail 0-1, 1-2 joined at its vertex
        // 0, the offset is 3 and the tail becomes 2-4, 4-5. Vertex 3 is left without users.
        q.start = q.start == tailJoint ? joint : q.start + offset;
        q.end = q.end == tailJoint ? joint : q.end + offset;
        p.append(q);
    }
    const int head = p.first().start;
    const int end = p.last().end;
    // If the two far ends also meet within the tolerance, the path is closed: the head takes over
    // the incoming handle of the old end vertex, and the last primitive is led to the head.
    if ((v.at(head).pos - v.at(end).pos).length() <= closeTolerance) {
        v[head].cp2 = v.at(end).cp2;
        p.last().end = head;
    }
    joined->verts.edit() = v;
    joined->prims.edit() = p;
    // Vertices that the joint or the closing replaced are dropped here.
    joined->mergeDuplicateVertices();
    joined->invalidate();
    joined->markChanged();
    return joined;
}

// A sufficient test, not a complete one: true proves enclosure, while false may just mean that the
// outline has curves or is too irregular for this method.
bool Shape::enclosesShape(PathShape *other, bool checkBounds)
{
    PathShape *outer = toPath();
    if (!outer || !other || outer->prims.isEmpty() || other->prims.isEmpty())
        return false;
    if (checkBounds && !outer->boundingBox().contains(other->boundingBox()))
        return false;
    // The legs of a curve's control polygon enclose more than the curve, so only outlines of
    // lines can answer yes here.
    if (!outer->isAllLines())
        return false;
    const Transform2 mo = outer->worldTransform();
    QVector<Segment> legs;
    outlineSegments(*outer, mo, 0.1f, legs);
    double twice = 0.0;
    for (const Segment &s : qAsConst(legs))
        twice += double(s.first.x) * s.second.y - double(s.second.x) * s.first.y;
    // Without a finite, non-zero area the outline has no direction, and so no inner side to test
    // against.
    if (twice == 0.0 || !std::isfinite(twice))
        return false;
    const double side = twice > 0.0 ? 1.0 : -1.0;
    // A point on the inner side of every leg lies in the outline's kernel, which the outline
    // encloses; so does the hull of such points, and with it the other outline.
    auto inside = [&](Point2 p) {
        for (const Segment &s : qAsConst(legs)) {
            const double cross = (double(s.second.x) - s.first.x) * (double(p.y) - s.first.y)
                    - (double(s.second.y) - s.first.y) * (double(p.x) - s.first.x);
            // The sign flip lets both directions share one test, and a point on a leg passes. For
            // the leg (0,0) to (10,0) of a positive outline, (4,5) gives 50 and passes, (4,-1)
            // gives -10 and fails. The negated form also rejects NaN.
            if (!(cross * side >= 0.0))
                return false;
        }
        return true;
    };
    const Transform2 mi = other->worldTransform();
    for (const PathPrim &p : other->prims) {
        // Unlike the other loops, which skip such a primitive, this one gives up, since nothing
        // can be proved about it.
        if (!other->primIsValid(p))
            return false;
        const PathVertex &a = other->verts.at(p.start);
        const PathVertex &b = other->verts.at(p.end);
        if (!inside(mi.map(a.pos)) || !inside(mi.map(b.pos)))
            return false;
        // A cubic stays within the hull of its ends and handles, so testing those four points
        // covers the whole curve.
        if (p.kind == PathPrim::Cubic && (!inside(mi.map(a.cp1)) || !inside(mi.map(b.cp2))))
            return false;
    }
    return true;
}

namespace {

Rect2 boxOf(std::initializer_list<Point2> points)
{
    // The list must hold at least one point, as the first one seeds the box.
    Rect2 box(*points.begin());
    for (Point2 p : points)
        box.include(p);
    return box;
}

// Appends a piece running from start to end to a part, sharing the part's last vertex when
// it lies on the piece's start.
void appendPiece(PathShape &part, const PathVertex &start, const PathVertex &end, int kind,
                 bool shareByPosition)
{
    QVector<PathVertex> &v = part.verts.edit();
    // Pieces split from one primitive are matched by position alone, because splitting changes the
    // handles. Whole primitives must agree in the full vertex, or the handles of one would be
    // lost.
    const bool shared = !v.isEmpty()
            && (shareByPosition ? v.last().pos == start.pos : v.last() == start);
    if (shared) {
        // A shared vertex was written as the end of the previous piece, so it still needs this
        // curve's outgoing handle. Its incoming handle belongs to that previous piece and stays.
        if (kind == PathPrim::Cubic)
            v.last().cp1 = start.cp1;
    } else {
        v.append(start);
    }
    const int from = v.size() - 1;
    v.append(end);
    part.prims.edit().append({kind, from, v.size() - 1});
}

} // namespace

// True means the path was divided, and both results are new paths owned by the caller. False means
// there was no division: either one result points to the existing shape, which is not a new
// object, or both are null because an argument has no usable path.
bool Shape::cutWith(Shape *cutterShape, PathShape *&insidePart, Shape *&outsidePart)
{
    insidePart = nullptr;
    outsidePart = nullptr;
    PathShape *path = toPath();
    PathShape *cutter = cutterShape ? cutterShape->toPath() : nullptr;
    if (!path || !cutter || path->verts.isEmpty() || path->prims.isEmpty())
        return false;
    // The box tests below choose what is skipped, so both boxes are brought up to date first.
    path->updateBounds();
    cutter->updateBounds();
    const Rect2 cutterBox = cutter->boundingBox();
    if (!path->boundingBox().intersects(cutterBox)) {
        outsidePart = this;
        return false;
    }
    auto inside = std::make_unique<PathShape>();
    auto outside = std::make_unique<PathShape>();
    inside->copyBaseFrom(*this);
    outside->copyBaseFrom(*this);
    const Transform2 mw = path->worldTransform();
    const Transform2 mc = cutter->worldTransform();
    // The cutter's primitives are mapped to world coordinates and boxed once here, not again for
    // each primitive of the path. The curve is filled in only for cubics.
    struct Leg
    {
        int kind;
        Point2 a, b;
        CubicBezier curve;
        Rect2 box;
    };
    QVector<Leg> legs;
    for (const PathPrim &q : cutter->prims) {
        if (!cutter->primIsValid(q))
            continue;
        Leg leg;
        leg.kind = q.kind;
        leg.a = mc.map(cutter->verts.at(q.start).pos);
        leg.b = mc.map(cutter->verts.at(q.end).pos);
        if (q.kind == PathPrim::Cubic) {
            leg.curve = cutter->cubicOf(q, mc);
            leg.box = boxOf({leg.curve.p0, leg.curve.p1, leg.curve.p2, leg.curve.p3});
        } else {
            leg.box = boxOf({leg.a, leg.b});
        }
        legs.append(leg);
    }
    int previousOutsideEnd = -1;   // end vertex of a preceding primitive clear of the cutter
    QVector<Point2> points;
    QVector<float> found;
    for (const PathPrim &prim : path->prims) {
        if (!path->primIsValid(prim))
            continue;
        const PathVertex &sv = path->verts.at(prim.start);
        const PathVertex &ev = path->verts.at(prim.end);
        const bool cubic = prim.kind == PathPrim::Cubic;
        const Point2 a = mw.map(sv.pos), b = mw.map(ev.pos);
        const CubicBezier curve = cubic ? path->cubicOf(prim, mw) : CubicBezier(a, a, b, b);
        const Rect2 box = cubic ? boxOf({curve.p0, curve.p1, curve.p2, curve.p3}) : boxOf({a, b});
        if (!box.intersects(cutterBox)) {
            // A primitive whose box misses the cutter's cannot be cut or lie inside, so it goes
            // over whole, without any point test.
            appendPiece(*outside, sv, ev, prim.kind, false);
            previousOutsideEnd = prim.end;
            continue;
        }
        // A start that is also the end of the preceding clear primitive is already known to be
        // outside, which saves a containsPoint() call.
        bool startIn = prim.start == previousOutsideEnd ? false : cutterShape->containsPoint(a);
        bool endIn = cutterShape->containsPoint(b);
        previousOutsideEnd = -1;
        QVector<float> params;
        for (const Leg &leg : qAsConst(legs)) {
            points.clear();
            found.clear();
            if (!cubic && leg.kind != PathPrim::Cubic) {
                Point2 x;
                float t;
                if (SegmentIntersection(a, b, leg.a, leg.b, x)) {
                    // Cuts are collected as parameters along the path's own primitive, so the
                    // crossing is projected back onto it.
                    ProjectPointOnLine(x, a, b, t);
                    params.append(t);
                }
                continue;
            }
            if (!box.intersects(leg.box))
                continue;
            if (!cubic) {
                IntersectLineBezier(a, b, leg.curve, points, found);
                for (Point2 x : qAsConst(points)) {
                    float t;
                    ProjectPointOnLine(x, a, b, t);
                    params.append(t);
                }
            } else if (leg.kind != PathPrim::Cubic) {
                // The crossings of the leg's whole line; only those on the leg count.
                IntersectLineBezier(leg.a, leg.b, curve, points, found);
                // The two lists run in parallel: the point decides whether the crossing is on the
                // leg, with a slack of 1e-6 at its ends, and the parameter says where the path's
                // curve is cut.
                for (int k = 0; k < points.size() && k < found.size(); ++k) {
                    float u;
                    ProjectPointOnLine(points.at(k), leg.a, leg.b, u);
                    if (u >= -1e-6f && u <= 1.0f + 1e-6f)
                        params.append(found.at(k));
                }
            } else {
                IntersectBeziers(curve, leg.curve, 0.0001f, points, found);
                params += found;
            }
        }
        // Crossings arrive in the order of the cutter's legs, while the splitting below needs them
        // in order along the primitive.
        std::sort(params.begin(), params.end());
        // A curve that meets the cutter exactly at both ends has no telling end point. A point a
        // little way along, at 0.05, decides for the whole curve.
        if (cubic && params.size() == 2 && params.at(0) == 0.0f && params.at(1) == 1.0f) {
            startIn = endIn = cutterShape->containsPoint(CubicBezierPoint(curve, 0.05f));
            params.clear();
        }
        QVector<float> cuts;
        for (float t : qAsConst(params)) {
            // A crossing exactly at an end marks that end as inside and makes no cut, which avoids
            // empty pieces. Sorted parameters 0, 0.3, 0.3, 1 set both flags and leave the single
            // cut 0.3, since equal neighbours are dropped.
            if (t == 0.0f)
                startIn = true;
            else if (t == 1.0f)
                endIn = true;
            if (t > 0.0f && t < 1.0f && (cuts.isEmpty() || cuts.last() != t))
                cuts.append(t);
        }
        // An uncut primitive goes inside only when both ends do; one end on the cutter and the
        // other outside sends it outside.
        if (cuts.isEmpty()) {
            appendPiece(startIn && endIn ? *inside : *outside, sv, ev, prim.kind, false);
            continue;
        }
        // Pieces alternate between the sides, split on the stored geometry.
        bool toInside = startIn;
        PathVertex from = sv;
        if (cubic) {
            CubicBezier rest(sv.pos, sv.cp1, ev.cp2, ev.pos);
            float previous = 0.0f;
            for (float t : qAsConst(cuts)) {
                // After a split, rest covers only previous to 1, so the parameter is rescaled to
                // it. For cuts at 0.25 and 0.5 the second becomes 0.25 / 0.75, about 0.333. Cuts
                // are below 1, so the divisor is never zero.
                const float local = (t - previous) / (1.0f - previous);
                const std::array<Point2, 7> h = SplitCubicBezier(rest, local);
                // The split returns seven points: 0 to 3 are the first half, 3 to 6 the second,
                // with 3 shared. The new vertex therefore takes point 2 as its incoming handle and
                // point 4 as its outgoing one.
                from.cp1 = h[1];
                PathVertex to(h[3], h[4], h[2], sv.smooth);
                appendPiece(toInside ? *inside : *outside, from, to, prim.kind, true);
                toInside = !toInside;
                from = to;
                rest = CubicBezier(h[3], h[4], h[5], h[6]);
                previous = t;
            }
            // The last piece uses the handles shortened by the splits. The end vertex keeps its
            // own outgoing handle, which belongs to the next primitive.
            from.cp1 = rest.p1;
            PathVertex to = ev;
            to.cp2 = rest.p2;
            appendPiece(toInside ? *inside : *outside, from, to, prim.kind, true);
        } else {
            for (float t : qAsConst(cuts)) {
                // A line vertex's handles hold its power factor: the start's carries on.
                PathVertex to(Lerp(sv.pos, ev.pos, t), sv.cp1, sv.cp2);
                appendPiece(toInside ? *inside : *outside, from, to, prim.kind, true);
                toInside = !toInside;
                from = to;
            }
            appendPiece(toInside ? *inside : *outside, from, ev, prim.kind, true);
        }
    }
    // Ownership passes to the caller only here. On the way out below, the unique pointers delete
    // both partial copies and the undivided shape is reported instead.
    if (!inside->prims.isEmpty() && !outside->prims.isEmpty()) {
        inside->invalidate();
        outside->invalidate();
        insidePart = inside.release();
        outsidePart = outside.release();
        return true;
    }
    if (outside->prims.isEmpty())
        insidePart = path;
    else
        outsidePart = this;
    return false;
}

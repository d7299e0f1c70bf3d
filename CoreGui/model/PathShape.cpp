#include "PathShape.h"

#include "CubicBezier.h"
#include "CutSetting.h"
#include "LineHelpers.h"
#include "PathDataPool.h"
#include "Prefs.h"

#include <QCryptographicHash>
#include <QtEndian>

#include <cstring>

namespace {

void appendLe32(QByteArray &bytes, quint32 v)
{
    const quint32 le = qToLittleEndian(v);
    bytes.append(reinterpret_cast<const char *>(&le), 4);
}

void appendFloat(QByteArray &bytes, float f)
{
    quint32 bits;
    std::memcpy(&bits, &f, 4);
    appendLe32(bytes, bits);
}

void appendPoint(QByteArray &bytes, Point2 p)
{
    appendFloat(bytes, p.x);
    appendFloat(bytes, p.y);
}

} // namespace

PathShape::PathShape() = default;

PathShape::~PathShape()
{
    verts.release();
    prims.release();
}

bool PathShape::primIsValid(const PathPrim &p) const
{
    const int n = verts.size();
    return p.start >= 0 && p.start < n && p.end >= 0 && p.end < n;
}

CubicBezier PathShape::cubicOf(const PathPrim &p, const Transform2 &m) const
{
    const PathVertex &a = verts.at(p.start);
    const PathVertex &b = verts.at(p.end);
    return CubicBezier(m.map(a.pos), m.map(a.cp1), m.map(b.cp2), m.map(b.pos));
}

bool PathShape::isClosed()
{
    if (!(stateFlags & closedStale))
        return stateFlags & closedValue;

    bool closed = false;
    const int n = prims.size();
    if (n < 2) {
        if (n == 1) {
            const PathPrim &p = prims.at(0);
            closed = p.kind == PathPrim::Cubic && primIsValid(p)
                    && verts.at(p.start).pos == verts.at(p.end).pos;
        }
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
    if (closed) {
        stateFlags |= closedLoopValue;
        stateFlags &= quint8(~closedLoopStale);
    }
    return closed;
}

bool PathShape::isClosedLoop()
{
    if (!(stateFlags & closedLoopStale))
        return stateFlags & closedLoopValue;
    const int n = prims.size();
    if (n < 2) {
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
    copy->setTabs(tabs[0], testUser(manualTabs));
    copy->copyBaseFrom(*this);
    copy->setUser(selected, false);
    return copy;
}

void PathShape::updateBounds()
{
    if (verts.isEmpty()) {
        bounds = Rect2();
        controlBounds = Rect2();
        return;
    }
    const Transform2 world = worldTransform();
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
        if (inOut->contains(c.p1) && inOut->contains(c.p2))
            continue;
        flat.clear();
        FlattenCubicBezier(c.p0, c.p1, c.p2, c.p3, tol, flat);
        for (Point2 q : qAsConst(flat))
            inOut->include(q);
    }
}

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

bool PathShape::hitTestRect(const Rect2 &rect, bool includeHidden)
{
    if (cutSetting && cutSetting->hide && !includeHidden)
        return false;
    const Transform2 world = worldTransform();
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

void PathShape::collectSnapPoints(Point2 p, float radius, QVector<SnapCandidate> *out, int mask)
{
    if (testUser(locked) && (mask & SnapCandidate::SkipLocked))
        return;
    if (!controlPointBounds().contains(p, radius))
        return;
    const float r2 = radius * radius;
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
        offer(bounds.center(), SnapCandidate::Centre, -1, nullptr);
    const Transform2 world = worldTransform();
    if (!(mask & SnapCandidate::NoVertices)) {
        for (int i = 0; i < verts.size(); ++i)
            offer(world.map(verts.at(i).pos), SnapCandidate::Vertex, i, this);
    }
    const bool lines = !(mask & (SnapCandidate::NoNearest | SnapCandidate::NoMidpoints));
    for (int i = 0; i < prims.size(); ++i) {
        const PathPrim &prim = prims.at(i);
        if (!primIsValid(prim))
            continue;
        if (prim.kind == PathPrim::Cubic) {
            const CubicBezier c = cubicOf(prim, world);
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
            if (!(mask & SnapCandidate::NoControlPoints)) {
                offer(c.p1, SnapCandidate::FirstControl, prim.start, this);
                offer(c.p2, SnapCandidate::SecondControl, prim.end, this);
            }
        } else if (lines) {
            const Point2 a = world.map(verts.at(prim.start).pos);
            const Point2 b = world.map(verts.at(prim.end).pos);
            if (!Rect2(a, b).contains(p, radius))
                continue;
            offer((a + b) * 0.5f, SnapCandidate::KeyPoint, i, this);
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

QByteArray PathShape::hashPrims(const QVector<PathPrim> &list)
{
    if (list.isEmpty())
        return QByteArray();
    QByteArray bytes;
    bytes.reserve(list.size() * 12);
    for (const PathPrim &p : list) {
        appendLe32(bytes, quint32(p.kind));
        appendLe32(bytes, quint32(p.start));
        appendLe32(bytes, quint32(p.end));
    }
    return QCryptographicHash::hash(bytes, QCryptographicHash::Md5);
}

QByteArray PathShape::hashVerts(const QVector<PathVertex> &list)
{
    if (list.isEmpty())
        return QByteArray();
    QByteArray bytes;
    bytes.reserve(list.size() * 25);
    for (const PathVertex &v : list) {
        appendPoint(bytes, v.pos);
        appendPoint(bytes, v.cp1);
        appendPoint(bytes, v.cp2);
        bytes.append(char(v.smooth));
    }
    return QCryptographicHash::hash(bytes, QCryptographicHash::Md5);
}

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

float PathShape::flatteningTolerance()
{
    if (GlobalPrefs)
        return GlobalPrefs->outputTolerance;
    static const float fallback = Prefs().outputTolerance;
    return fallback;
}

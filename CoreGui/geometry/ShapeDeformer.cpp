/*
 * Bends copies of shapes by sending their points through a bicubic Bezier patch laid over a source
 * rectangle. Each source goes to ShapeMapping with one callback for outlines and one for bitmaps.
 * Outlines become short world-space pieces before their vertices and handles are mapped; bitmaps
 * get a mapped lattice from which row workers fill a new image. The rectangle, the control points
 * and the resampling flag must be set before a shape is mapped.
 */
#include "ShapeDeformer.h"

#include "BitmapShape.h"
#include "CubicBezier.h"
#include "DebugLog.h"
#include "DeformMap_Worker.h"
#include "LineHelpers.h"
#include "PathShape.h"
#include "QuadArea.h"
#include "ShapeMapping.h"
#include "ShapeWarper.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QImage>

#include <algorithm>
#include <cmath>
#include <memory>

qint64 ShapeDeformer::buildTime = 0;
qint64 ShapeDeformer::deformTime = 0;

namespace {

// The step along a cubic at which its chords follow it within 0.01.
float chordStep(const CubicBezier &c)
{
    // The point at a is measured against the chord from the start to 2a, so the first guess tests
    // the curve up to 2/3. Halving is capped at 24 rounds in case the limit is never met.
    float a = 1.0f / 3.0f;
    if (PointLineDistance(CubicBezierPoint(c, a), c.p0, CubicBezierPoint(c, 2 * a)) <= 0.01f)
        return a;
    for (int i = 0; i < 24; ++i) {
        a *= 0.5f;
        if (PointLineDistance(CubicBezierPoint(c, a), c.p0, CubicBezierPoint(c, 2 * a)) <= 0.01f)
            break;
    }
    return a;
}

float chordLength(const CubicBezier &c, float step)
{
    float length = 0.0f;
    Point2 last = c.p0;
    for (float t = step; ; t += step) {
        const float tt = std::min(t, 1.0f);
        const Point2 p = CubicBezierPoint(c, tt);
        length += (p - last).length();
        last = p;
        if (tt >= 1.0f)
            break;
    }
    return length;
}

PathVertex plainVertex(Point2 p)
{
    return PathVertex(p);
}

} // namespace

Point2 ShapeDeformer::patchPoint(Point2 uv) const
{
    // Each column point is a cubic in u over the four control points that share one j; the four
    // results then control a cubic in v. So (0, 0) gives controlPoints[0], (1, 0) gives
    // controlPoints[12] and (0, 1) gives controlPoints[3].
    Point2 column[4];
    for (int j = 0; j < 4; ++j)
        column[j] = CubicBezierPoint(controlPoints[size_t(j)], controlPoints[size_t(4 + j)],
                                     controlPoints[size_t(8 + j)], controlPoints[size_t(12 + j)],
                                     uv.x);
    return CubicBezierPoint(column[0], column[1], column[2], column[3], uv.y);
}

// Divides by the size of sourceRect, which deformAll checks beforehand but deformShape does not.
// With x 10 and width 20, a point at x 15 gets u 0.25.
Point2 ShapeDeformer::mapWorld(Point2 p) const
{
    return patchPoint(Point2((p.x - sourceRect.x) / sourceRect.width,
                             (p.y - sourceRect.y) / sourceRect.height));
}

void ShapeDeformer::deformAll(bool resample)
{
    resampleBitmaps = resample;
    buildTime = 0;
    deformTime = 0;
    // Clearing drops the pointers without deleting the shapes, so the results of an earlier run
    // must have been taken by then.
    results.clear();
    if (!ShapeMapping::usableRect(sourceRect))
        return;
    // Null sources and shapes that yield no copy are left out, so indices in results need not
    // match those in sources.
    for (Shape *s : qAsConst(sources)) {
        if (Shape *d = s ? deformShape(s) : nullptr)
            results.append(d);
    }
    if (DebugLogging())
        qDebug() << "build:" << buildTime / 1000 << "deform:" << deformTime / 1000;
}

Shape *ShapeDeformer::deformShape(Shape *s)
{
    auto outline = [this](PathShape *o, Shape *source, const Transform2 &world) {
        return deformOutline(o, source, world);
    };
    auto bitmap = [this](BitmapShape *b) { return deformBitmap(b); };
    return ShapeMapping::mapShapeTree(s, resampleBitmaps, outline, bitmap);
}

Shape *ShapeDeformer::deformOutline(PathShape *outline, Shape *source, const Transform2 &world)
{
    // A rectangle of 100 by 60 allows pieces of 16; one of 2 by 1 would give 0.3 and is raised to
    // 0.5.
    const float maxLength = std::max(0.5f, (sourceRect.width + sourceRect.height) / 10.0f);
    PathShape *p = subdividePath(outline, world, maxLength);
    p->cutSetting = source->cutSetting;
    p->plannerKey = source->plannerKey;
    QElapsedTimer timer;
    // Started after the subdivision, which adds its own time to buildTime, so no time is counted
    // twice.
    timer.start();
    QVector<PathVertex> &verts = p->verts.edit();
    for (PathVertex &vertex : verts) {
        const Point2 v = vertex.pos;
        const Point2 mapped = mapWorld(v);
        for (Point2 *control : {&vertex.cp1, &vertex.cp2}) {
            const Point2 d = *control - v;
            // The handle's new direction comes from a short probe along it, which follows the
            // map's tangent at the vertex; its new length is the distance between the mapped ends.
            // The arm is turned by a1 - a0: a handle along +x whose probe maps to +y has rot = -90
            // degrees, and (L, 0) becomes (0, L).
            const Point2 g = d.scaledTo(0.125f);
            const float a0 = std::atan2(g.y, g.x);
            const Point2 q = mapWorld(v + g);
            const float a1 = std::atan2(q.y - mapped.y, q.x - mapped.x);
            const float rot = a0 - a1;
            const float length = (mapWorld(*control) - mapped).length();
            const Point2 arm = d.scaledTo(length);
            const float cr = std::cos(rot), sr = std::sin(rot);
            *control = mapped + Point2(arm.x * cr + arm.y * sr, -arm.x * sr + arm.y * cr);
        }
        vertex.pos = mapped;
    }
    p->invalidate();
    deformTime += timer.nsecsElapsed();
    return p;
}

PathShape *ShapeDeformer::subdividePath(PathShape *path, const Transform2 &world, float maxLength)
{
    QElapsedTimer timer;
    timer.start();
    auto *out = new PathShape;
    QVector<PathVertex> verts;
    QVector<PathPrim> prims;
    // Continues from the last vertex in verts, so there must be one. A cubic's first handle is
    // stored in the cp1 of that vertex, its second in the cp2 of the new one.
    auto appendPiece = [&](int kind, Point2 endPos, Point2 startControl, Point2 endControl) {
        const int from = verts.size() - 1;
        if (kind == PathPrim::Cubic)
            verts[from].cp1 = startControl;
        PathVertex v = plainVertex(endPos);
        if (kind == PathPrim::Cubic)
            v.cp2 = endControl;
        verts.append(v);
        prims.append({kind, from, verts.size() - 1});
    };
    for (int i = 0; i < path->prims.size(); ++i) {
        const PathPrim &prim = path->prims.at(i);
        if (!path->primIsValid(prim))
            continue;
        const PathVertex &vs = path->verts.at(prim.start), &ve = path->verts.at(prim.end);
        const Point2 S = world.map(vs.pos), E = world.map(ve.pos);
        // The limit is a squared distance: a gap of 0.03 (0.0009) reuses the last vertex, a gap of
        // 0.04 (0.0016) starts a new one and so keeps the break.
        if (verts.isEmpty() || (S - verts.last().pos).lengthSquared() > 0.001f)
            verts.append(plainVertex(S));
        if (prim.kind == PathPrim::Cubic) {
            const CubicBezier curve(S, world.map(vs.cp1), world.map(ve.cp2), E);
            const float length = chordLength(curve, chordStep(curve));
            if (length <= maxLength) {
                appendPiece(PathPrim::Cubic, E, curve.p1, curve.p2);
                continue;
            }
            const int n = int(std::ceil(length / maxLength));
            CubicBezier rest = curve;
            float done = 0.0f;
            for (int k = 1; k <= n; ++k) {
                CubicBezier piece = rest;
                if (k < n) {
                    const float t = float(k) / float(n);
                    // The cut is converted to the parameter of what remains of the curve. For n =
                    // 3 the first cut is at 1/3, the second at (2/3 - 1/3) / (1 - 1/3) = 1/2 of
                    // the rest.
                    const std::array<Point2, 7> s = SplitCubicBezier(rest, (t - done) / (1.0f - done));
                    piece = CubicBezier(s[0], s[1], s[2], s[3]);
                    rest = CubicBezier(s[3], s[4], s[5], s[6]);
                    done = t;
                }
                appendPiece(PathPrim::Cubic, k < n ? piece.p3 : E, piece.p1, piece.p2);
            }
            continue;
        }
        const float l = (E - S).length();
        // Only very short lines stay lines, since a line cannot bend with the patch. With
        // maxLength 16, a length of 3 stays a line, 10 becomes one cubic and 40 becomes three.
        if (l < 0.25f * maxLength) {
            appendPiece(PathPrim::Line, E, Point2(), Point2());
        } else if (l <= maxLength) {
            appendPiece(PathPrim::Cubic, E, S + (E - S) * 0.33f, S + (E - S) * 0.66f);
        } else {
            const int n = int(std::ceil(l / maxLength));
            for (int k = 1; k <= n; ++k) {
                const Point2 a = S + (E - S) * (float(k - 1) / float(n));
                const Point2 b = k < n ? S + (E - S) * (float(k) / float(n)) : E;
                appendPiece(PathPrim::Cubic, b, a + (b - a) * 0.33f, a + (b - a) * 0.66f);
            }
        }
    }
    // A closed outline comes back closed: the last piece ends on the first vertex.
    if (prims.size() >= 2) {
        const int first = prims.first().start, last = prims.last().end;
        // The duplicate end vertex can go only because it is the last one, so no other index
        // shifts. Its incoming handle is moved to the first vertex beforehand, or the closing
        // cubic would lose its shape.
        if (last != first && last == verts.size() - 1 &&
            (verts.at(first).pos - verts.at(last).pos).length() < 1e-4f) {
            prims.last().end = first;
            verts[first].cp2 = verts.at(last).cp2;
            verts.removeLast();
        }
    }
    out->verts.edit() = verts;
    out->prims.edit() = prims;
    out->invalidate();
    buildTime += timer.nsecsElapsed();
    return out;
}

Shape *ShapeDeformer::deformBitmap(BitmapShape *b)
{
    PathShape *outline = b->toPath();
    if (!outline || outline->verts.size() != 4)
        return nullptr;
    const Transform2 world = b->worldTransform();
    const Point2 v0 = world.map(outline->verts.at(0).pos), v1 = world.map(outline->verts.at(1).pos);
    const Point2 v2 = world.map(outline->verts.at(2).pos), v3 = world.map(outline->verts.at(3).pos);
    constexpr int N = DeformMap_Worker::Cells;

    DeformMap_Worker first;
    for (int r = 0; r <= N; ++r) {
        const float fr = float(r) / N;
        // Rows run from edge v1-v0 to edge v2-v3 and columns from left to right, so node (0, 0) is
        // v1 and node (N, N) is v3 before mapping.
        const Point2 left = Lerp(v1, v2, fr), right = Lerp(v0, v3, fr);
        for (int c = 0; c <= N; ++c)
            first.at(c, r) = mapWorld(Lerp(left, right, float(c) / N));
    }
    double area = 0.0;
    for (int r = 0; r < N; ++r)
        for (int c = 0; c < N; ++c)
            area += QuadArea::doubledArea(first.at(c, r), first.at(c + 1, r),
                                          first.at(c + 1, r + 1), first.at(c, r + 1));

    QImage src = ShapeMapping::sourceImage(b);
    if (src.isNull())
        return nullptr;

    Rect2 box(first.grid[0]);
    for (Point2 p : first.grid)
        box.include(p);
    double scale = 0.0;
    QImage dst = ShapeMapping::destinationImage(src, box, area, scale);
    if (dst.isNull())
        return nullptr;
    // Turns the nodes into pixels of dst, which needs the scale set by destinationImage: with
    // box.x 10 and scale 4, x 12.5 becomes 10. The box itself stays in world units for
    // mappedBitmap.
    for (Point2 &p : first.grid)
        p = (p - Point2(box.x, box.y)) * float(scale);

    QElapsedTimer timer;
    timer.start();
    // The workers use local images and dst is read right afterwards, so they must all have
    // finished when this call returns.
    ShapeMapping::runRowWorkers<DeformMap_Worker>(&src, &dst,
                                                  [&](DeformMap_Worker &w) { w.grid = first.grid; });
    if (DebugLogging())
        qDebug() << "uSec:" << timer.nsecsElapsed() / 1000;
    return ShapeMapping::mappedBitmap(b, dst, box);
}

/*
 * Cuts paths down to a half-open band along one axis. A path outside the band is skipped and one
 * wholly inside is cloned with its curves; the others are rebuilt by clipCrossing() from straight
 * pieces, with bandPoint() finding both ends of each piece. The results are new shapes and the
 * inputs stay as they are.
 */
#include "ClipShapesToSpan.h"

#include "PathShape.h"

namespace {

// Where the segment from a to b leaves or enters the band, seen from a.
Point2 bandPoint(Point2 a, Point2 b, float ca, float cb, float from, float to)
{
    if (from <= ca && ca < to)
        return a;
    // a lies outside here, so the edge on its own side is the one crossed. With the band 10 to 20,
    // a at 5 and b at 25, e is 10 and the ratio 0.25. cb cannot equal ca, because the caller has
    // dropped segments with both ends on one side.
    const float e = from > ca ? from : to;
    return Lerp(a, b, (e - ca) / (cb - ca));
}

PathShape *clipCrossing(Shape *shape, float from, float to, bool alongX)
{
    PathShape *source = shape->toPath();
    auto *out = new PathShape;
    out->copyBaseFrom(*shape);
    if (source) {
        // A clipped scan is still raster output at the angle it ran at.
        out->planFlags = source->planFlags;
        out->scanAngle = source->scanAngle;
    }
    QVector<PathVertex> verts;
    QVector<PathPrim> prims;
    const int n = source ? source->verts.size() : 0;
    const int count = source ? source->prims.size() : 0;
    for (int i = 0; i < count; ++i) {
        const PathPrim &prim = source->prims.at(i);
        if (prim.start < 0 || prim.start >= n || prim.end < 0 || prim.end >= n)
            continue;
        const Point2 p = source->verts.at(prim.start).pos;
        const Point2 q = source->verts.at(prim.end).pos;
        const float pc = alongX ? p.x : p.y;
        const float qc = alongX ? q.x : q.y;
        // A line lying exactly on to is outside, so two adjoining bands do not both take it.
        if ((pc < from && qc < from) || (pc >= to && qc >= to))
            continue;
        const Point2 s = bandPoint(p, q, pc, qc, from, to);
        const Point2 e = bandPoint(q, p, qc, pc, from, to);
        // A segment from 10 down to 5 only touches a band starting at 10 and shrinks to a point.
        if (s == e)
            continue;
        // Pieces that meet share a vertex; after a gap a new vertex starts a separate run.
        if (verts.isEmpty() || verts.last().pos != s)
            verts.append(PathVertex(s));
        const int startIndex = verts.size() - 1;
        verts.append(PathVertex(e));
        prims.append(PathPrim{PathPrim::Line, startIndex, verts.size() - 1});
    }
    if (prims.isEmpty()) {
        delete out;
        return nullptr;
    }
    out->verts = verts;
    out->prims = prims;
    out->invalidate();
    return out;
}

} // namespace

void clipShapesToSpan(QVector<Shape *> shapes, float from, float to, bool alongX,
                      QVector<Shape *> &result)
{
    for (Shape *shape : shapes) {
        if (!shape || shape->type() != Shape::Kind_Path)
            continue;
        const Rect2 box = shape->boundingBox();
        const float lo = alongX ? box.x : box.y;
        const float hi = alongX ? box.right() : box.top();
        if (from > hi || to <= lo)
            continue;
        // The test against hi is strict because a point exactly on to is outside the band.
        if (from <= lo && to > hi) {
            result.append(shape->clone());
            continue;
        }
        if (PathShape *piece = clipCrossing(shape, from, to, alongX))
            result.append(piece);
    }
}

/*
 * Builds and queries the outline path that a parametric shape caches. A rebuild runs begin, then
 * adds vertices, then calls finish, which derives the primitives from the vertex order and
 * restores the global geometry revision after invalidating the path. offerNearest reads a finished
 * outline and reports its hits under the owner, not under the cached path.
 */
#include "ShapeOutline.h"

#include "CubicBezier.h"
#include "LineHelpers.h"
#include "PathShape.h"

#include <cmath>

namespace ShapeOutline {

float circleConstant()
{
    // About 0.5523, so a corner of radius 10 gets handles about 5.52 long.
    return (float(std::sqrt(2.0)) - 1.0f) * 1.3333334f;
}

PathShape *begin(std::unique_ptr<PathShape> &outline, const Shape &owner)
{
    // The same PathShape is kept from one rebuild to the next, so its address stays valid while
    // its contents change.
    if (!outline)
        outline = std::make_unique<PathShape>();
    PathShape *path = outline.get();
    path->verts = QVector<PathVertex>();
    path->prims = QVector<PathPrim>();
    path->transform = owner.transform;
    path->cutSetting = owner.cutSetting;
    path->cutOrder = owner.cutOrder;
    path->powerScale = owner.powerScale;
    return path;
}

void addCorner(QVector<PathVertex> &verts, Point2 pos)
{
    verts.append(PathVertex(pos));
}

void finish(PathShape *path, bool cubicOdd, bool cubicEven)
{
    const int n = path->verts.size();
    QVector<PathPrim> &prims = path->prims.edit();
    prims.reserve(n);
    for (int i = 0; i < n; ++i) {
        const bool cubic = (i % 2) ? cubicOdd : cubicEven;
        prims.append(PathPrim{cubic ? PathPrim::Cubic : PathPrim::Line, i, (i + 1) % n});
    }
    // A rebuilt outline is a cache of its owner, whose own change already counted: the
    // bounds indexes of the documents need not rebuild for it.
    const quint64 revision = shapeGeometryRevision;
    path->invalidate();
    shapeGeometryRevision = revision;
}

void offerNearest(PathShape *outline, Shape *owner, const Transform2 &world, Point2 p,
                  float radius, bool segmentsOnly, QVector<SnapCandidate> *out)
{
    for (int i = 0; i < outline->prims.size(); ++i) {
        const PathPrim &prim = outline->prims.at(i);
        if (!outline->primIsValid(prim))
            continue;
        float t = 0.0f;
        float d = 0.0f;
        Point2 q;
        // With segmentsOnly a cubic is measured as the straight chord between its end vertices.
        if (prim.kind == PathPrim::Cubic && !segmentsOnly) {
            const CubicBezier c = outline->cubicOf(prim, world);
            d = p.distanceToBezier(c.p0, c.p1, c.p2, c.p3, t);
            q = CubicBezierPoint(c, t);
        } else {
            const Point2 a = world.map(outline->verts.at(prim.start).pos);
            const Point2 b = world.map(outline->verts.at(prim.end).pos);
            d = ProjectPointOnLine(p, a, b, t);
            q = a + (b - a) * t;
        }
        // The negated comparison also rejects a distance that is not a number.
        if (t < 0.0f || t > 1.0f || !(d < radius))
            continue;
        SnapCandidate c;
        c.x = q.x;
        c.y = q.y;
        c.kind = SnapCandidate::Nearest;
        c.index = i;
        c.shape = owner;
        out->append(c);
    }
}

} // namespace ShapeOutline

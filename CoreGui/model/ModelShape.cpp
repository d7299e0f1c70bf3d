/*
 * Projects a 3-D mesh onto the design plane and keeps the results in a chain of lazily refreshed
 * caches. The vertex box gives the centre, the centre gives the centring transform, and that
 * combined with the model transform gives the projected box and the outline. Each link has its own
 * stale flag, so a change of transform does not measure the raw vertices again. Code that edits
 * the vertices or faces directly has to call meshChanged afterwards.
 */
#include "ModelShape.h"

#include "DebugLog.h"
#include "PathShape.h"
#include "ShapeOutline.h"

#include <QHash>
#include <QSet>
#include <QtDebug>

namespace {

// Needs at least one point. The box is seeded with the first point rather than the origin, which
// would otherwise be included in the box of a mesh lying far from it.
Box3 boxOf(const QVector<Point3> &points, const Transform3 *t)
{
    Box3 box(t ? t->map(points.first()) : points.first());
    for (const Point3 &p : points)
        box.include(t ? t->map(p) : p);
    return box;
}

} // namespace

ModelShape::ModelShape() = default;

ModelShape::~ModelShape() = default;

void ModelShape::setTransform3d(const Transform3 &t)
{
    modelTransform3d = t;
    // Every cache of the first flag byte but the closed values.
    stateFlags |= 0xFA;
    combinedStale = true;
    projectedBoxStale = true;
    markChanged();
    childrenChanged();
    notifyOwnerArray();
}

void ModelShape::meshChanged()
{
    // The vertex box is marked here because notifyOwnerArray leaves it alone; without this the
    // centre would be worked out from the old vertices.
    vertexBoxStale = centreStale = combinedStale = projectedBoxStale = true;
    stateFlags |= closedStale | closedLoopStale | outlineStale | boundsStale | controlBoundsStale;
    notifyOwnerArray();
}

const Transform3 &ModelShape::modelTransform()
{
    if (!combinedStale)
        return combined;
    if (centreStale) {
        if (vertexBoxStale) {
            // A model without vertices has nothing to centre: its box is the origin.
            vertexBox = vertices.isEmpty() ? Box3() : boxOf(vertices, nullptr);
            vertexBoxStale = false;
        }
        // A box from x = 2 with width 4 has its centre at x = 4, so the centring moves the mesh by
        // -4 and the model transform then turns and scales it about its own middle.
        centre = Point3(vertexBox.x + vertexBox.width / 2, vertexBox.y + vertexBox.height / 2,
                        vertexBox.z + vertexBox.depth / 2);
        centring = Transform3::fromTranslation(Point3(-centre.x, -centre.y, -centre.z));
        centreStale = false;
    }
    combined = centring * modelTransform3d;
    combinedStale = false;
    return combined;
}

PathShape *ModelShape::toPath()
{
    return ShapeOutline::current(outline, stateFlags, outlineStale, [this] { rebuildOutline(); });
}

void ModelShape::rebuildOutline()
{
    PathShape *path = ShapeOutline::begin(outline, *this);
    QVector<PathVertex> &verts = path->verts.edit();
    QVector<PathPrim> &prims = path->prims.edit();
    if (wireframe) {
        const Transform3 &t = modelTransform();
        // Exact lookups: a vertex shared by faces projects to the same point every time.
        QHash<QPair<float, float>, int> vertexAt;
        QSet<QPair<int, int>> joined;
        // Vertices that differ only in height share one path vertex, since z is not part of the
        // key.
        auto vertexOf = [&](int index) {
            const Point3 p = t.map(vertices.at(index));
            const QPair<float, float> key(p.x, p.y);
            auto it = vertexAt.constFind(key);
            if (it != vertexAt.constEnd())
                return it.value();
            verts.append(PathVertex(Point2(p.x, p.y)));
            vertexAt.insert(key, verts.size() - 1);
            return verts.size() - 1;
        };
        QVector<QPair<int, int>> edges;
        for (const ModelFace &face : qAsConst(faces)) {
            // edges() appends to its argument, so the previous face's edges must go first.
            edges.clear();
            face.edges(edges);
            for (const auto &e : qAsConst(edges)) {
                if (e.first < 0 || e.second < 0 || e.first >= vertices.size() || e.second >= vertices.size())
                    continue;
                const int a = vertexOf(e.first);
                const int b = vertexOf(e.second);
                // Two faces usually walk their common edge in opposite directions, so both orders
                // are looked up and the edge is drawn once.
                if (joined.contains(qMakePair(a, b)) || joined.contains(qMakePair(b, a)))
                    continue;
                joined.insert(qMakePair(a, b));
                prims.append(PathPrim{PathPrim::Line, a, b});
            }
        }
        if (DebugLogging()) {
            qDebug() << "Vert count: " << verts.size();
            qDebug() << "Prim count: " << prims.size();
        }
    } else {
        // The rectangle uses the half sizes last stored by updateBounds and is centred on the
        // shape's own origin.
        const float hw = halfWidth, hh = halfHeight;
        verts << PathVertex(Point2(hw, -hh)) << PathVertex(Point2(-hw, -hh)) << PathVertex(Point2(-hw, hh))
              << PathVertex(Point2(hw, hh));
        prims << PathPrim{PathPrim::Line, 0, 1} << PathPrim{PathPrim::Line, 1, 2} << PathPrim{PathPrim::Line, 2, 3}
              << PathPrim{PathPrim::Line, 3, 0};
    }
    path->cutOrder = cutOrder;
    path->powerScale = powerScale;
    path->invalidate();
}

void ModelShape::updateBounds()
{
    const Transform2 world = worldTransform();
    if (vertices.isEmpty()) {
        // Without vertices the bounds shrink to the single point where the shape's origin lands;
        // boxOf must not be reached with an empty list.
        bounds = controlBounds = Rect2(world.map(Point2()));
        halfWidth = halfHeight = 0;
        return;
    }
    if (projectedBoxStale) {
        projectedBox = boxOf(vertices, &modelTransform());
        projectedBoxStale = false;
    }
    const Box3 &b = projectedBox;
    // All four corners are mapped because the world transform may rotate the box; two opposite
    // corners alone would give too small a rectangle. The result can be larger than the mesh
    // itself.
    Rect2 r(world.map(Point2(b.x, b.y)));
    r.include(world.map(Point2(b.x + b.width, b.y)));
    r.include(world.map(Point2(b.x, b.y + b.height)));
    r.include(world.map(Point2(b.x + b.width, b.y + b.height)));
    bounds = controlBounds = r;
    halfWidth = r.width / 2;
    halfHeight = r.height / 2;
}

void ModelShape::notifyOwnerArray()
{
    centreStale = combinedStale = projectedBoxStale = true;
    Shape::notifyOwnerArray();
}

Shape *ModelShape::clone() const
{
    // Copies the mesh and its settings but not the boxes, transforms and outline derived from
    // them; the copy's own stale flags start as true, so it works them out when first asked.
    auto *copy = new ModelShape;
    copy->copyBaseFrom(*this);
    copy->vertices = vertices;
    copy->faces = faces;
    copy->modelTransform3d = modelTransform3d;
    copy->wireframe = wireframe;
    copy->previewPpmm = previewPpmm;
    copy->tabs[0] = tabs[0];
    copy->setUser(manualTabs, testUser(manualTabs));
    return copy;
}

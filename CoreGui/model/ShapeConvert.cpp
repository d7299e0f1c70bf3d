// Conversion of any shape into plain polyline paths in world coordinates.
#include "Shape.h"

#include "ArrayShape.h"
#include "CubicBezier.h"
#include "GroupShape.h"
#include "PathShape.h"
#include "TabOutline.h"

#include <cmath>

namespace {

// The straight runs of a flattened path are merged within this distance.
constexpr float straightRunTolerance = 0.0025f;

// Vertices of a converted path carry the source's power scale in their control fields.
PathVertex powerVertex(Point2 pos, float power)
{
    return PathVertex(pos, Point2(power, 0.0f), Point2(power, 0.0f));
}

} // namespace

PathShape *Shape::makePath(float tolerance, const Transform2 &extra)
{
    PathShape *outline = toPath();
    if (!outline)
        return nullptr;
    auto *r = new PathShape;
    r->sourceGroup = parent;
    r->cutOrder = cutOrder;
    r->powerScale = 1.0f;
    r->direction = outline->direction;
    r->setUser(manualTabs, testUser(manualTabs));

    const Transform2 t = worldTransform() * extra;
    if (!tabs[0].isEmpty()) {
        QVector<Point2> mapped;
        mapped.reserve(tabs[0].size());
        for (Point2 p : tabs[0])
            mapped.append(t.map(p));
        r->tabs[0] = mapped;
    }

    const float power = powerScale;
    // A tolerance of none would subdivide every curve to the limit.
    if (!(tolerance > 0.0f))
        tolerance = PathShape::flatteningTolerance();
    QVector<PathVertex> verts;
    QVector<PathPrim> prims;
    QVector<int> copyOf(outline->verts.size(), -1);
    auto copyVertex = [&](int i) {
        if (copyOf[i] < 0) {
            copyOf[i] = verts.size();
            verts.append(powerVertex(t.map(outline->verts.at(i).pos), power));
            if (i == outline->startV)
                r->startV = copyOf[i];
        }
        return copyOf[i];
    };
    QVector<Point2> flat;
    for (const PathPrim &prim : outline->prims) {
        if (!outline->primIsValid(prim))
            continue;
        if (prim.kind == PathPrim::Line) {
            const int a = copyVertex(prim.start);
            const int b = copyVertex(prim.end);
            prims.append(PathPrim{PathPrim::Line, a, b});
        } else if (prim.kind == PathPrim::Cubic) {
            const CubicBezier c = outline->cubicOf(prim, t);
            flat.clear();
            FlattenCubicBezier(c.p0, c.p1, c.p2, c.p3, tolerance, flat);
            int previous = copyVertex(prim.start);
            for (int k = 1; k + 1 < flat.size(); ++k) {
                verts.append(powerVertex(flat.at(k), power));
                prims.append(PathPrim{PathPrim::Line, previous, verts.size() - 1});
                previous = verts.size() - 1;
            }
            const int end = copyVertex(prim.end);
            prims.append(PathPrim{PathPrim::Line, previous, end});
        }
    }
    r->verts = verts;
    r->prims = prims;
    r->invalidate();
    LineFit(r, straightRunTolerance);
    // Set last: making the copy is no change to the layer's shapes, so its tabs stay valid.
    r->cutSetting = cutSetting;
    return r;
}

Shape *Shape::convertToPath(float tolerance)
{
    return convertToPath(tolerance, Transform2());
}

Shape *Shape::convertToPath(float tolerance, const Transform2 &extra)
{
    if (type() != Kind_Group && type() != Kind_VirtualArray)
        return makePath(tolerance, extra);
    auto *g = new GroupShape;
    g->cutSetting = cutSetting;
    g->sourceGroup = parent;
    auto add = [&](Shape *member) {
        if (Shape *converted = member->convertToPath(tolerance, extra)) {
            g->addChild(converted, false);
            g->invalidate();
        }
    };
    if (type() == Kind_Group) {
        for (Shape *c = static_cast<GroupShape *>(this)->firstChild(); c; c = c->nextShape())
            add(c);
    } else {
        // The array's copies are made afresh for the conversion and belong to it.
        for (Shape *instance : static_cast<ArrayShape *>(this)->instances()) {
            add(instance);
            delete instance;
        }
    }
    return g;
}

void Shape::convertToPaths(QVector<Shape *> &out, float tolerance)
{
    convertToPaths(out, tolerance, Transform2());
}

void Shape::convertToPaths(QVector<Shape *> &out, float tolerance, const Transform2 &extra)
{
    if (type() == Kind_Group) {
        for (Shape *c = static_cast<GroupShape *>(this)->firstChild(); c; c = c->nextShape())
            c->convertToPaths(out, tolerance, extra);
        return;
    }
    if (type() == Kind_Bitmap || type() == Kind_VirtualArray)
        return;
    PathShape *p = makePath(tolerance, extra);
    if (!p)
        return;
    const int n = p->prims.size();
    for (int i = 0; i + 1 < n; ++i) {
        const PathPrim &a = p->prims.at(i);
        const PathPrim &b = p->prims.at(i + 1);
        if (a.end == b.start || p->verts.at(a.end) == p->verts.at(b.start))
            continue;
        QVector<Shape *> pieces;
        p->breakApart(pieces);
        out += pieces;
        delete p;
        return;
    }
    out.append(p);
}

QVector<Point2> &Shape::samplePoints(QVector<Point2> &out, Shape *shape, float spacing,
                                     float firstOffset, const Transform2 &t)
{
    PathShape *outline = shape ? shape->toPath() : nullptr;
    if (!outline)
        return out;
    // The shape's own placement (a cached outline may carry its world placement instead),
    // curves followed closely: distances are true lengths.
    const TabOutline walk(shape, shape->transform, 0.001f);
    const QVector<TabOutline::Chain> &chains = walk.chains();
    if (chains.isEmpty())
        return out;
    const double total = walk.length();
    // An advance that lands on the end within rounding still succeeds.
    const double slack = 1e-5 * std::max(1.0, total);
    auto pointAt = [&](double s) {
        for (int k = 0; k < chains.size(); ++k) {
            const double len = chains.at(k).length();
            if (s <= len || k + 1 == chains.size())
                return walk.pointAt(k, float(s));
            s -= len;
        }
        return Point2();
    };
    if (firstOffset == 0.0f)
        out.append(t.map(chains.first().points.first()));
    if (!(spacing > 0.0f) || !std::isfinite(spacing) || !std::isfinite(total))
        return out;
    // A bound on the points of one outline keeps a tiny spacing from filling memory.
    if (total / double(spacing) > 1e6)
        return out;
    double at = firstOffset > 0.0f ? double(firstOffset) : double(spacing);
    while (at <= total + slack) {
        out.append(t.map(pointAt(std::min(at, total))));
        at += double(spacing);
    }
    return out;
}

/*
 * Derives a polygon's corners from two radii and a side count, and works out bounds, output
 * extent, snap candidates and a cached outline from them. Bounds and extent call corner()
 * directly, while snapping reads the vertices of the outline that toPath() returns, with
 * rebuildOutline() as the step that refills it. Properties 3 to 5 belong to the polygon and lower
 * ones to the base class. Both setters store the value and then call contentChanged(), so later
 * reads don't rely on results from before the edit.
 */
#include "PolygonShape.h"

#include "PathShape.h"
#include "ShapeOutline.h"
#include "ShapePropertyInfo.h"

#include <QCoreApplication>

#include <cmath>
#include <limits>

PolygonShape::PolygonShape() = default;

PolygonShape::PolygonShape(float rx, float ry, int n) : radiusX(rx), radiusY(ry), sides(n) {}

PolygonShape::~PolygonShape() = default;

Point2 PolygonShape::corner(int i) const
{
    // The angle runs from the +y axis towards +x, since sine feeds x. With 6 sides corner 0 is at
    // 30 degrees, (0.5 * radiusX, 0.866 * radiusY), and corner 5 at 330 degrees mirrors it, so the
    // edge between them is level.
    const double theta = (i + 0.5) * 2.0 * M_PI / sides;
    return Point2(radiusX * float(std::sin(theta)), radiusY * float(std::cos(theta)));
}

PathShape *PolygonShape::toPath()
{
    return ShapeOutline::current(outline, stateFlags, outlineStale, [this] { rebuildOutline(); });
}

void PolygonShape::rebuildOutline()
{
    PathShape *path = ShapeOutline::begin(outline, *this);
    QVector<PathVertex> &v = path->verts.edit();
    for (int i = 0; i < sides; ++i)
        ShapeOutline::addCorner(v, corner(i));
    ShapeOutline::finish(path, false, false);
}

Shape *PolygonShape::clone() const
{
    auto *copy = new PolygonShape();
    copy->copyBaseFrom(*this);
    copy->radiusX = radiusX;
    copy->radiusY = radiusY;
    copy->sides = sides;
    // The outline has a single owner, so the copy needs a PathShape of its own; without one yet,
    // the copy starts with none too.
    if (outline)
        copy->outline.reset(static_cast<PathShape *>(outline->clone()));
    return copy;
}

void PolygonShape::updateBounds()
{
    const Transform2 world = worldTransform();
    // The centre gives the box a first point to grow from. It lies inside any polygon of three or
    // more sides, so it never enlarges the result.
    bounds = Rect2(world.map(Point2()));
    for (int i = 0; i < sides; ++i)
        bounds.include(world.map(corner(i)));
    controlBounds = bounds;
}

void PolygonShape::unionOutputExtent(const Transform2 &extra, Rect2 *inOut, bool *started,
                                     bool includeNonOutput, bool includeNonFrame)
{
    if (!outputExtentWanted(includeNonOutput, includeNonFrame))
        return;
    const Transform2 m = worldTransform() * extra;
    // Only this first point deals with the started flag; after it the box holds a point and the
    // corners can be included directly.
    addExtentPoint(inOut, started, m.map(Point2()));
    for (int i = 0; i < sides; ++i)
        inOut->include(m.map(corner(i)));
}

void PolygonShape::collectSnapPoints(Point2 p, float radius, QVector<SnapCandidate> *out,
                                     int mask)
{
    if (!snapWanted(p, radius, mask))
        return;
    const Transform2 world = worldTransform();
    if (!(mask & SnapCandidate::NoCentre))
        offerSnap(out, p, radius, world.map(Point2()), SnapCandidate::Centre, -1, nullptr);
    PathShape *path = toPath();
    if (!path)
        return;
    const int n = path->verts.size();
    // Counts vertex and midpoint hits only. A hit on the centre alone still lets the nearest
    // outline point be offered below.
    bool taken = false;
    for (int i = 0; i < n; ++i) {
        const Point2 a = path->verts.at(i).pos;
        if (!(mask & SnapCandidate::NoVertices))
            taken |= offerSnap(out, p, radius, world.map(a), SnapCandidate::Vertex, -1, nullptr);
        if (!(mask & SnapCandidate::NoMidpoints)) {
            // The remainder closes the ring: with 6 vertices, i = 5 pairs vertex 5 with vertex 0.
            const Point2 mid = (a + path->verts.at((i + 1) % n).pos) * 0.5f;
            taken |= offerSnap(out, p, radius, world.map(mid), SnapCandidate::KeyPoint, -1,
                               nullptr);
        }
    }
    if (taken || (mask & SnapCandidate::NoNearest))
        return;
    ShapeOutline::offerNearest(path, this, world, p, radius, true, out);
}

void PolygonShape::notifyOwnerArray()
{
    // The outline keeps its own copy of the transform, so it must follow a move even when its
    // vertices stay as they are.
    if (outline)
        outline->transform = transform;
    Shape::notifyOwnerArray();
}

bool PolygonShape::propertyInfo(int index, ShapePropertyInfo *out) const
{
    if (index < 3)
        return Shape::propertyInfo(index, out);
    if (index > 5 || !out)
        return false;
    out->index = index;
    out->description.clear();
    if (index == 5) {
        out->name = QCoreApplication::translate("PolygonShape", "Sides", "Number of sides");
        out->kind = ShapePropertyInfo::Kind_Int;
        out->setIntRange(3, 40, 1);
        return true;
    }
    out->name = index == 3 ? QCoreApplication::translate("PolygonShape", "Width")
                           : QCoreApplication::translate("PolygonShape", "Height");
    out->kind = ShapePropertyInfo::Kind_Length;
    out->setFloatRange(0.0f, std::numeric_limits<float>::max(), 1.0f);
    return true;
}

bool PolygonShape::getFloatProperty(int index, float *out) const
{
    if (index < 3)
        return Shape::getFloatProperty(index, out);
    if (index > 4)
        return false;
    // Callers see full width and height while the fields hold radii: radiusX 5 reads as 10, and
    // the setter halves 10 back to 5.
    if (out)
        *out = (index == 3 ? radiusX : radiusY) * 2.0f;
    return true;
}

bool PolygonShape::getIntProperty(int index, int *out) const
{
    if (index < 3)
        return Shape::getIntProperty(index, out);
    if (index != 5)
        return false;
    // With a null out the call still answers whether the property exists.
    if (out)
        *out = sides;
    return true;
}

bool PolygonShape::setFloatProperty(int index, float value)
{
    if (index < 3)
        return Shape::setFloatProperty(index, value);
    if (index > 4)
        return false;
    (index == 3 ? radiusX : radiusY) = value * 0.5f;
    contentChanged();
    return true;
}

bool PolygonShape::setIntProperty(int index, int value)
{
    if (index < 3)
        return Shape::setIntProperty(index, value);
    if (index != 5)
        return false;
    sides = value;
    contentChanged();
    return true;
}

void PolygonShape::contentChanged()
{
    notifyOwnerArray();
    markContentChanged();
}

/*
 * Models an ellipse as two radii around a local origin and derives everything else from them. A
 * cached four-vertex Bezier outline is rebuilt on demand through toPath, and serves the control
 * box and nearest-point snapping. The tight box and the output extent instead walk points computed
 * directly from the radii, mapped through the world transform. Property edits change a radius,
 * then notify the owner and mark the content changed.
 */
#include "EllipseShape.h"

#include "PathShape.h"
#include "ShapeOutline.h"
#include "ShapePropertyInfo.h"

#include <QCoreApplication>

#include <cmath>
#include <limits>

EllipseShape::EllipseShape() = default;

EllipseShape::EllipseShape(float rx, float ry) : radiusX(rx), radiusY(ry) {}

EllipseShape::~EllipseShape() = default;

PathShape *EllipseShape::toPath()
{
    return ShapeOutline::current(outline, stateFlags, outlineStale, [this] { rebuildOutline(); });
}

// Builds a circle of radius base and squashes it by s, so one set of control point formulas serves
// both axes. With radii 4 and 2, base is 4 and s is (1, 0.5), which takes (0, -4) to (0, -2).
void EllipseShape::rebuildOutline()
{
    PathShape *path = ShapeOutline::begin(outline, *this);
    float base = 0.0f;
    Point2 s(0.0f, 0.0f);
    if (radiusX != 0.0f) {
        base = radiusX;
        s = Point2(1.0f, radiusY / radiusX);
    } else if (radiusY != 0.0f) {
        // Reached only when radiusX is zero, so s.x is 0 and the outline collapses to a vertical
        // line. With both radii zero, base stays 0 and the four vertices coincide at the origin.
        base = radiusY;
        s = Point2(radiusX / radiusY, 1.0f);
    }
    const float k = ShapeOutline::circleConstant();
    const Point2 quarter[4] = {{base, 0}, {0, -base}, {-base, 0}, {0, base}};
    QVector<PathVertex> &v = path->verts.edit();
    for (Point2 q : quarter) {
        const float x = q.x;
        const float y = q.y;
        // The handles are perpendicular to the spoke: from (base, 0), the first leans towards the
        // next vertex (0, -base) and the second back towards (0, base).
        v.append(PathVertex(Point2(s.x * x, s.y * y),
                            Point2(s.x * (x + y * k), s.y * (y - x * k)),
                            Point2(s.x * (x - y * k), s.y * (y + x * k)), 1));
    }
    ShapeOutline::finish(path, true, true);
}

Shape *EllipseShape::clone() const
{
    auto *copy = new EllipseShape();
    copy->copyBaseFrom(*this);
    copy->radiusX = radiusX;
    copy->radiusY = radiusY;
    if (outline)
        copy->outline.reset(static_cast<PathShape *>(outline->clone()));
    return copy;
}

// Covers a quarter turn in 129 steps and mirrors each point into the other quadrants. Points on
// the axes come up twice, so fn must tolerate duplicates.
template<typename Fn>
void EllipseShape::forEachSample(Fn fn) const
{
    const double step = M_PI / 256.0;
    for (int j = 0; j <= 128; ++j) {
        const float t = float(j * step);
        const float sx = radiusX * std::sin(t);
        const float cy = radiusY * std::cos(t);
        fn(Point2(sx, cy));
        fn(Point2(-sx, cy));
        fn(Point2(sx, -cy));
        fn(Point2(-sx, -cy));
    }
}

void EllipseShape::updateBounds()
{
    // Both boxes are rebuilt together: a size change marks only the tight box stale, and a
    // control box kept from the old size would be wrong.
    const Transform2 world = worldTransform();
    bounds = Rect2(world.map(Point2()));
    forEachSample([&](Point2 q) { bounds.include(world.map(q)); });
    controlBounds = Rect2(world.map(Point2()));
    // Handles can lie outside the curve, so this box may be larger than the tight one.
    for (const PathVertex &v : toPath()->verts) {
        controlBounds.include(world.map(v.pos));
        controlBounds.include(world.map(v.cp1));
        controlBounds.include(world.map(v.cp2));
    }
}

void EllipseShape::unionOutputExtent(const Transform2 &extra, Rect2 *inOut, bool *started,
                                     bool includeNonOutput, bool includeNonFrame)
{
    if (!outputExtentWanted(includeNonOutput, includeNonFrame))
        return;
    const Transform2 m = worldTransform() * extra;
    // The centre goes through the call that takes started; the samples then widen inOut without
    // consulting that flag.
    addExtentPoint(inOut, started, m.map(Point2()));
    forEachSample([&](Point2 q) { inOut->include(m.map(q)); });
}

void EllipseShape::collectSnapPoints(Point2 p, float radius, QVector<SnapCandidate> *out,
                                     int mask)
{
    if (!snapWanted(p, radius, mask))
        return;
    const Transform2 world = worldTransform();
    if (!(mask & SnapCandidate::NoCentre))
        offerSnap(out, p, radius, world.map(Point2()), SnapCandidate::Centre, -1, nullptr);
    const float rx = radiusX;
    const float ry = radiusY;
    // A centre hit is not recorded here, so it does not suppress the nearest-point search below.
    bool taken = false;
    if (!(mask & SnapCandidate::NoVertices)) {
        for (Point2 q : {Point2(0, -ry), Point2(0, ry), Point2(-rx, 0), Point2(rx, 0)})
            taken |= offerSnap(out, p, radius, world.map(q), SnapCandidate::Vertex, -1, nullptr);
    }
    if (!(mask & SnapCandidate::NoMidpoints)) {
        // About 0.707, giving the curve points halfway between the axis ends; radii 4 and 2 give
        // (2.83, 1.41).
        const float c = float(std::cos(M_PI / 4.0));
        for (Point2 q : {Point2(-rx * c, -ry * c), Point2(-rx * c, ry * c), Point2(rx * c, ry * c),
                         Point2(rx * c, -ry * c)})
            taken |= offerSnap(out, p, radius, world.map(q), SnapCandidate::KeyPoint, -1,
                               nullptr);
    }
    if (taken || (mask & SnapCandidate::NoNearest))
        return;
    if (PathShape *path = toPath())
        ShapeOutline::offerNearest(path, this, world, p, radius, false, out);
}

void EllipseShape::notifyOwnerArray()
{
    // The outline carries its own transform, which has to follow the shape's.
    if (outline)
        outline->transform = transform;
    Shape::notifyOwnerArray();
}

bool EllipseShape::propertyInfo(int index, ShapePropertyInfo *out) const
{
    if (index < 3)
        return Shape::propertyInfo(index, out);
    if (index > 4 || !out)
        return false;
    out->index = index;
    out->name = index == 3 ? QCoreApplication::translate("EllipseShape", "Width")
                           : QCoreApplication::translate("EllipseShape", "Height");
    out->description.clear();
    out->kind = ShapePropertyInfo::Kind_Length;
    out->setFloatRange(0.0f, std::numeric_limits<float>::max(), 1.0f);
    return true;
}

bool EllipseShape::getFloatProperty(int index, float *out) const
{
    if (index < 3)
        return Shape::getFloatProperty(index, out);
    if (index > 4)
        return false;
    // Properties expose full sizes while the fields hold halves: a radius of 4 reads as 8. A null
    // out still reports whether the index is valid.
    if (out)
        *out = (index == 3 ? radiusX : radiusY) * 2.0f;
    return true;
}

bool EllipseShape::setFloatProperty(int index, float value)
{
    if (index < 3)
        return Shape::setFloatProperty(index, value);
    if (index > 4)
        return false;
    (index == 3 ? radiusX : radiusY) = value * 0.5f;
    notifyOwnerArray();
    markContentChanged();
    return true;
}

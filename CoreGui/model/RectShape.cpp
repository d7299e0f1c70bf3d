/*
 * Models a box by two half sizes and a signed corner radius around a local origin. Property edits
 * store new parameters and then mark the outline stale through markContentChanged, so the path is
 * built again by rebuildOutline when toPath is next asked for it. Hit tests and the nearest-point
 * snap work on that path, while bounds, output extents and the other snap points come straight
 * from the half sizes. The radius is limited against the half sizes, so these have to be set
 * first.
 */
#include "RectShape.h"

#include "PathShape.h"
#include "ShapeOutline.h"
#include "ShapePropertyInfo.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>
#include <limits>

RectShape::RectShape() = default;

RectShape::RectShape(float width, float height, float radius)
    : halfWidth(width * 0.5f), halfHeight(height * 0.5f)
{
    // Runs after the initialisers because it reads both half sizes; on a still empty box any
    // radius would be cut to 0.
    setCornerRadius(radius);
}

RectShape::~RectShape() = default;

PathShape *RectShape::toPath()
{
    return ShapeOutline::current(outline, stateFlags, outlineStale, [this] { rebuildOutline(); });
}

void RectShape::rebuildOutline()
{
    PathShape *path = ShapeOutline::begin(outline, *this);
    QVector<PathVertex> &v = path->verts.edit();
    const float hw = halfWidth;
    const float hh = halfHeight;
    const float r = cornerRadius;
    if (r == 0.0f) {
        ShapeOutline::addCorner(v, Point2(hw, -hh));
        ShapeOutline::addCorner(v, Point2(-hw, -hh));
        ShapeOutline::addCorner(v, Point2(-hw, hh));
        ShapeOutline::addCorner(v, Point2(hw, hh));
        ShapeOutline::finish(path, false, false);
        return;
    }

    // Width and height edits leave cornerRadius as it is, so it can exceed a half side here.
    // Limiting a local copy keeps the stored radius, which shows in full again once the box grows.
    const float m = std::min({std::fabs(r), hw, hh});
    // Two points per corner, each m away from it along one side. With half sizes 50 and 30 and m =
    // 10 the list starts (40,-30), (-40,-30), (-50,-20), (-50,20).
    const Point2 p[8] = {{hw - m, -hh}, {m - hw, -hh}, {-hw, m - hh}, {-hw, hh - m},
                         {m - hw, hh},  {hw - m, hh},  {hw, hh - m},  {hw, m - hh}};
    const Point2 corner[4] = {{hw, -hh}, {-hw, -hh}, {-hw, hh}, {hw, hh}};
    const float k = ShapeOutline::circleConstant();
    for (int i = 0; i < 8; ++i) {
        // The index gives the corner next to point i: 0 for i = 0, 1 for i = 1 and 2, and 0 again
        // for i = 7. The arcs therefore run from each odd point to the following even one, the
        // last from 7 back to 0.
        const Point2 d = (corner[((i + 1) / 2) % 4] - p[i]) * k;
        const bool odd = i % 2;
        if (r > 0.0f) {
            v.append(PathVertex(p[i], odd ? p[i] + d : p[i] - d, p[i] + d, 1));
        } else {
            // Handles turned by a right angle so that the arcs bulge into the rectangle.
            const Point2 h = odd ? Point2(p[i].x + d.y, p[i].y - d.x)
                                 : Point2(p[i].x - d.y, p[i].y + d.x);
            v.append(PathVertex(p[i], h, h, 0));
        }
    }
    ShapeOutline::finish(path, true, false);
}

Shape *RectShape::clone() const
{
    auto *copy = new RectShape();
    copy->copyBaseFrom(*this);
    copy->halfWidth = halfWidth;
    copy->halfHeight = halfHeight;
    // Copied directly, not through setCornerRadius, so that a radius larger than the current half
    // sizes survives cloning.
    copy->cornerRadius = cornerRadius;
    if (outline)
        copy->outline.reset(static_cast<PathShape *>(outline->clone()));
    return copy;
}

void RectShape::updateBounds()
{
    updateBoxBounds(halfWidth, halfHeight);
}

void RectShape::unionOutputExtent(const Transform2 &extra, Rect2 *inOut, bool *started,
                                  bool includeNonOutput, bool includeNonFrame)
{
    unionBoxOutputExtent(halfWidth, halfHeight, extra, inOut, started, includeNonOutput,
                         includeNonFrame);
}

void RectShape::collectSnapPoints(Point2 p, float radius, QVector<SnapCandidate> *out, int mask)
{
    if (!snapWanted(p, radius, mask))
        return;
    const Transform2 world = worldTransform();
    // The centre does not count as taken, so a hit on it alone still lets the nearest outline
    // point be offered below.
    if (!(mask & SnapCandidate::NoCentre))
        offerSnap(out, p, radius, world.map(Point2()), SnapCandidate::Centre, -1, nullptr);
    const float hw = halfWidth;
    const float hh = halfHeight;
    const Point2 midpoints[4] = {{0, -hh}, {0, hh}, {-hw, 0}, {hw, 0}};
    bool taken = false;
    for (int i = 0; i < 4; ++i) {
        if (!(mask & SnapCandidate::NoVertices)) {
            // Bit 0 of i picks the side in x and bit 1 the side in y, which visits all four
            // corners.
            const Point2 corner(i % 2 ? hw : -hw, i >= 2 ? hh : -hh);
            taken |= offerSnap(out, p, radius, world.map(corner), SnapCandidate::Vertex, -1,
                               nullptr);
        }
        if (!(mask & SnapCandidate::NoMidpoints))
            taken |= offerSnap(out, p, radius, world.map(midpoints[i]), SnapCandidate::KeyPoint,
                               -1, nullptr);
    }
    if (taken || (mask & SnapCandidate::NoNearest))
        return;
    // Reached only when no corner or midpoint was close enough, so toPath is not called for the
    // common exact hits.
    if (PathShape *path = toPath())
        ShapeOutline::offerNearest(path, this, world, p, radius, false, out);
}

void RectShape::notifyOwnerArray()
{
    // A plain assignment leaves shapeGeometryRevision alone. The outline gets only the own
    // transform here; placedOutline writes the world one when a hit test needs it.
    if (outline)
        outline->transform = transform;
    Shape::notifyOwnerArray();
}

bool RectShape::propertyInfo(int index, ShapePropertyInfo *out) const
{
    if (index < 3)
        return Shape::propertyInfo(index, out);
    if (index > 5 || !out)
        return false;
    const float largest = std::numeric_limits<float>::max();
    out->index = index;
    out->kind = ShapePropertyInfo::Kind_Length;
    // The caller may reuse the record, so an old description must not remain for width and height.
    out->description.clear();
    if (index == 3) {
        out->name = QCoreApplication::translate("RectangleShape", "Width");
        out->setFloatRange(0.0f, largest, 1.0f);
    } else if (index == 4) {
        out->name = QCoreApplication::translate("RectangleShape", "Height");
        out->setFloatRange(0.0f, largest, 1.0f);
    } else {
        out->name = QCoreApplication::translate("RectangleShape", "Corner Radius");
        out->description = QCoreApplication::translate(
                "RectangleShape", "Sets the radius for curved corners on a rectangle");
        // The range is open on both sides because setCornerRadius limits the value when it is
        // stored.
        out->setFloatRange(-largest, largest, 1.0f);
    }
    return true;
}

bool RectShape::getFloatProperty(int index, float *out) const
{
    if (index < 3)
        return Shape::getFloatProperty(index, out);
    if (index > 5)
        return false;
    if (out)
        *out = index == 3 ? halfWidth * 2.0f : index == 4 ? halfHeight * 2.0f : cornerRadius;
    return true;
}

bool RectShape::setFloatProperty(int index, float value)
{
    if (index < 3)
        return Shape::setFloatProperty(index, value);
    if (index > 5)
        return false;
    if (index == 3)
        halfWidth = value * 0.5f;
    else if (index == 4)
        halfHeight = value * 0.5f;
    else
        setCornerRadius(value);
    notifyOwnerArray();
    markContentChanged();
    return true;
}

void RectShape::setCornerRadius(float value)
{
    // Half sizes read from a file may be negative (a mirrored rectangle): their magnitudes
    // bound the radius, so that clamping twice gives what clamping once gave.
    const float hw = std::fabs(halfWidth);
    const float hh = std::fabs(halfHeight);
    // For half sizes 50 and 30, a radius of 40 becomes 30 and -40 becomes -30; 0 passes both
    // branches unchanged.
    cornerRadius = value;
    if (cornerRadius > 0.0f) {
        cornerRadius = std::min({cornerRadius, hw, hh});
    } else if (cornerRadius < 0.0f) {
        if (-cornerRadius > hw)
            cornerRadius = -hw;
        if (-cornerRadius > hh)
            cornerRadius = -hh;
    }
}

/*
 * Finds the vertex, handle or segment of the selected shapes that lies closest to a world point.
 * Both Find functions turn a pixel radius into a world distance and pass it by reference from
 * shape to shape, so each hit shortens the reach left for the next shape and the last result
 * written is the nearest. The per-shape functions map local geometry to world before measuring,
 * while node results keep their saved positions in local coordinates. Collecting by rectangle and
 * constraining a delta stand apart from that search.
 */
#include "NodePickers.h"

#include "CanvasViewState.h"
#include "CubicBezier.h"
#include "GroupShape.h"
#include "LineHelpers.h"
#include "PathShape.h"
#include "Rect2.h"
#include "Shape.h"
#include "ShapeList.h"

#include <cmath>

namespace {

float pickRadiusMm(const CanvasViewState &view, float radiusPx)
{
    return (radiusPx > 0.0f ? radiusPx : view.nodePickRadius) * view.viewMmPerPixel;
}

} // namespace

bool IsNodeEditable(Shape *shape, bool includeRectsAndPolygons)
{
    if (!shape || shape->isHidden() || shape->testUser(Shape::locked))
        return false;
    const int type = shape->type();
    return type == Shape::Kind_Path
            || (includeRectsAndPolygons
                && (type == Shape::Kind_Rect || type == Shape::Kind_Polygon));
}

bool NearestNodeOfShape(Point2 world, Shape *shape, NodeRef &out, float &bestSquared)
{
    PathShape *path = shape ? shape->toPath() : nullptr;
    if (!path)
        return false;
    // The margin is the best distance so far, so a shape whose control points all lie farther off
    // is dropped before any vertex is mapped.
    if (!shape->controlPointBounds().contains(world, std::sqrt(bestSquared)))
        return false;
    const Transform2 m = shape->worldTransform();
    bool found = false;
    auto offer = [&](Point2 q, int vertex, int part) {
        const float d2 = (q - world).lengthSquared();
        // Written as a negation so that a NaN distance is refused too. An equal distance also
        // loses, so a handle lying exactly on its vertex yields to the vertex, which was offered
        // earlier.
        if (!(d2 < bestSquared))
            return;
        bestSquared = d2;
        const PathVertex &v = path->verts.at(vertex);
        out.vertexIndex = vertex;
        out.partMask = part;
        out.shape = shape;
        out.savedPos = v.pos;
        out.savedCp1 = v.cp1;
        out.savedCp2 = v.cp2;
        found = true;
    };
    for (int i = 0; i < path->verts.size(); ++i)
        offer(m.map(path->verts.at(i).pos), i, NodeRef::Part_Node);
    for (int i = 0; i < path->prims.size(); ++i) {
        const PathPrim &p = path->prims.at(i);
        // Only cubics offer handles; cp1 and cp2 next to a straight segment are ignored.
        if (p.kind != PathPrim::Cubic || !path->primIsValid(p))
            continue;
        offer(m.map(path->verts.at(p.start).cp1), p.start, NodeRef::Part_FirstHandle);
        offer(m.map(path->verts.at(p.end).cp2), p.end, NodeRef::Part_SecondHandle);
    }
    return found;
}

float FindNodeNear(const CanvasViewState &view, Point2 world, NodeRef &out, float radiusPx,
                   bool includeRectsAndPolygons)
{
    const float r = pickRadiusMm(view, radiusPx);
    // Distances are compared squared: 8 px at 0.5 mm per pixel give 4 mm, so best starts at 16 and
    // a node exactly 4 mm away is not found.
    float best = r * r;
    bool found = false;
    for (Shape *s : CurrentSelectionShapes()) {
        if (IsNodeEditable(s, includeRectsAndPolygons))
            found |= NearestNodeOfShape(world, s, out, best);
    }
    return found ? std::sqrt(best) : NoDistance;
}

bool NearestSegmentOfShape(Point2 world, Shape *shape, SegmentHit &out, float &distance)
{
    if (!shape || !shape->controlPointBounds().contains(world, distance * 1.25f))
        return false;
    PathShape *path = shape->toPath();
    if (!path)
        return false;
    const Transform2 m = shape->worldTransform();
    bool found = false;
    for (int i = 0; i < path->prims.size(); ++i) {
        const PathPrim &p = path->prims.at(i);
        if (!path->primIsValid(p))
            continue;
        float d = 0.0f;
        float t = 0.0f;
        if (p.kind == PathPrim::Cubic) {
            const CubicBezier c = path->cubicOf(p, m);
            Rect2 box(c.p0, c.p3);
            box.include(c.p1);
            box.include(c.p2);
            // A Bezier curve stays within the hull of its four control points, so a box beyond the
            // current distance rules it out without the costlier curve search.
            if (!box.contains(world, distance))
                continue;
            t = -1.0f;
            d = world.distanceToBezier(c.p0, c.p1, c.p2, c.p3, t);
        } else {
            d = ProjectPointOnLine(world, m.map(path->verts.at(p.start).pos),
                                   m.map(path->verts.at(p.end).pos), t);
            // A point past either end is not measured to that end: for a line from x 0 to 10, a
            // pointer at x 11 gives t 1.1 and is skipped.
            if (!(t >= 0.0f && t <= 1.0f))
                continue;
        }
        if (d < distance) {
            distance = d;
            out.primitive = i;
            out.t = t;
            out.shape = shape;
            found = true;
        }
    }
    return found;
}

float FindSegmentNear(const CanvasViewState &view, Point2 world, SegmentHit &out, float radiusPx,
                      bool pathsOnly, bool groupMembers)
{
    float distance = pickRadiusMm(view, radiusPx);
    bool found = false;
    auto test = [&](Shape *s) {
        if (HasSegments(s))
            found |= NearestSegmentOfShape(world, s, out, distance);
    };
    for (Shape *s : CurrentSelectionShapes()) {
        if (!s || s->type() == Shape::Kind_Bitmap)
            continue;
        // Members are tested one by one in place of their group, so the hit names the member and
        // not the selected group.
        if (groupMembers && s->type() == Shape::Kind_Group) {
            for (Shape *m : static_cast<GroupShape *>(s)->leafShapes()) {
                if (m->isVector() && (!pathsOnly || m->type() == Shape::Kind_Path))
                    test(m);
            }
            continue;
        }
        if (pathsOnly && s->type() != Shape::Kind_Path)
            continue;
        if (s->isHidden() || s->testUser(Shape::locked))
            continue;
        test(s);
    }
    return found ? distance : NoDistance;
}

void CollectNodesInRect(const Rect2 &rect, QVector<NodeRef> &out)
{
    for (Shape *s : CurrentSelectionShapes()) {
        if (!IsNodeEditable(s, false))
            continue;
        // Only Kind_Path passes the test above with the option off, which is why path is used
        // without a null check.
        PathShape *path = s->toPath();
        const Transform2 m = s->worldTransform();
        for (int i = 0; i < path->verts.size(); ++i) {
            const PathVertex &v = path->verts.at(i);
            if (!rect.contains(m.map(v.pos)))
                continue;
            NodeRef ref;
            ref.vertexIndex = i;
            ref.partMask = NodeRef::Part_Node;
            ref.shape = s;
            ref.savedPos = v.pos;
            ref.savedCp1 = v.cp1;
            ref.savedCp2 = v.cp2;
            out.append(ref);
        }
    }
}

// An axis wins within about 24 degrees of it, otherwise the diagonal does. (10, 1) has b = -9 and
// d2 = 1.05, less than 9, and becomes (10, 0); (10, 8) has b = -2 and d2 = 10.8, and becomes about
// (9.06, 9.06), which keeps the length.
Point2 ConstrainDelta(Point2 delta)
{
    const float dx = delta.x, dy = delta.y;
    const float len = std::sqrt(dx * dx + dy * dy);
    const float b = std::abs(dy) - std::abs(dx);
    const float d1 = std::abs(b - len);
    const float d2 = std::abs(-b - len);
    const float ab = std::abs(b);
    if (d1 > d2 && d2 < ab)
        return {dx, 0.0f};
    if (d1 < d2 && d1 < ab)
        return {0.0f, dy};
    if (d2 > ab && d1 > ab) {
        const float s = 0.707107f * len;
        return {std::copysign(s, dx), std::copysign(s, dy)};
    }
    // Reached when no comparison decides, as with a zero delta, where all the terms are 0.
    return delta;
}

// The shape must not be null, as it is dereferenced at once.
bool HasSegments(Shape *shape)
{
    PathShape *path = shape->toPath();
    return path && path->prims.size() > 0;
}

/*
 * Pulls a position onto the grid, shape points or segment crossings, and finds alignments with the
 * bounds of other shapes. The public snapping and guide functions forward to snapToScene and
 * findGuide, differing in whether shapes come from the bounds index or a walk of the document. A
 * snap tries the grid first, then shape candidates that compete with it by penalised distance,
 * then crossings of the segments those candidates gathered, which replace the earlier winner.
 * Distances are in world units. When nothing is found the result is left untouched, so a caller
 * that tests it must pass in a reset one.
 */
#include "Snapping.h"

#include "CanvasViewState.h"
#include "CubicBezier.h"
#include "KeyboardModifiers.h"
#include "LineHelpers.h"
#include "NodePickers.h"
#include "PathShape.h"
#include "Prefs.h"
#include "ProgramPointers.h"
#include "ProjectDocument.h"
#include "ShapeBoundsIndex.h"
#include "SnapResult.h"

#include <QVarLengthArray>

#include <cmath>

namespace {

// These lengths are screen pixels and are multiplied by viewMmPerPixel before use, so snapping
// feels the same at every zoom. A reach decides whether something counts at all; a penalty only
// worsens its score against rivals.
constexpr float GridReachPx = 12.0f;
// A grid point 3 px away scores 3 + 4 = 7, so a vertex in reach at 6 px beats it and one at 8 px
// does not. With Alt the grid scores 19 and the vertex at 8 px wins too.
constexpr float GridPenaltyPx = 4.0f;
constexpr float GridPenaltyAltPx = 16.0f;
// Keeps outlines from hiding the points on them: an outline 4 px away scores 6 and loses to a
// vertex 5 px away.
constexpr float NearestPenaltyPx = 2.0f;
constexpr float CrossingReachPx = 8.0f;
// Crossings are tested pair by pair, so 29 entries already mean up to 29 * 28 / 2 = 406 tests.
constexpr int MaxCrossingEntries = 29;

// Visits the top-level shapes that may matter, in document order.
template<typename Visit>
void visitShapes(ProjectDocument *doc, bool useIndex, const Rect2 &near, Visit visit)
{
    if (!useIndex) {
        for (Shape *s = doc->firstShape(); s; s = s->nextShape())
            visit(s);
        return;
    }
    const ShapeBoundsIndex &index = doc->boundsIndex();
    QVector<int> positions;
    index.query(near, positions);
    // The searches keep the first of two equal distances, so this agrees with the walk above only
    // while the positions come in document order.
    for (int position : positions)
        visit(index.shapeAt(position));
}

// A candidate kept for the crossing step. index is a vertex number when kind is SnapKind_Vertex
// and a primitive number otherwise; a negative index means the segment must still be searched for.
struct SegmentEntry
{
    Shape *shape;
    int kind;
    int index;
};

// One primitive of a shape's outline in world coordinates.
struct WorldPrimitive
{
    bool cubic;
    CubicBezier curve;   // p0 and p3 are the ends of a line
};

// Fetches a primitive through the shape's path form and world transform, so that primitives of
// different shapes can be intersected directly. It returns false for a shape without a path form,
// an index out of range or an invalid primitive, and callers then skip the entry.
bool worldPrimitive(Shape *shape, int primitive, WorldPrimitive &out)
{
    PathShape *path = shape->toPath();
    if (!path || primitive < 0 || primitive >= path->prims.size())
        return false;
    const PathPrim &p = path->prims.at(primitive);
    if (!path->primIsValid(p))
        return false;
    const Transform2 m = shape->worldTransform();
    out.cubic = p.kind == PathPrim::Cubic;
    out.curve = path->cubicOf(p, m);
    return true;
}

// Appends to points without clearing them, so the caller empties the list between pairs. A line
// meets a curve through the same helper whichever comes first, because the arguments are swapped
// to put the line in front; the curve parameters are discarded.
bool crossingsOf(const WorldPrimitive &a, const WorldPrimitive &b, QVector<Point2> &points)
{
    QVector<float> params;
    if (!a.cubic && !b.cubic) {
        Point2 c;
        if (SegmentIntersection(a.curve.p0, a.curve.p3, b.curve.p0, b.curve.p3, c)) {
            points.append(c);
            return true;
        }
        return false;
    }
    if (!a.cubic)
        return SegmentCrossesBezier(a.curve.p0, a.curve.p3, b.curve, points, params);
    if (!b.cubic)
        return SegmentCrossesBezier(b.curve.p0, b.curve.p3, a.curve, points, params);
    return IntersectBeziers(a.curve, b.curve, 0.0001f, points, params);
}

// Turns the entries into primitives, then intersects them pairwise and keeps the crossing nearest
// to input. best and result change only when a crossing lies closer than reach, so an earlier snap
// survives otherwise.
void snapToCrossings(Point2 input, QVector<SegmentEntry> &entries, float reach, Point2 &best,
                     SnapResult *result)
{
    struct Resolved
    {
        Shape *shape;
        int primitive;
    };
    QVarLengthArray<Resolved, 32> list;
    for (const SegmentEntry &e : entries) {
        int primitive = -1;
        // A vertex belongs to several segments, so the one passing nearest the input stands for
        // it.
        if (e.kind == SnapKind_Vertex && e.index >= 0) {
            if (!NearestSegmentAtVertex(e.shape, e.index, input, reach, primitive))
                continue;
        } else if (e.index < 0) {
            SegmentHit hit;
            float d = reach;
            if (!NearestSegmentOfShape(input, e.shape, hit, d))
                continue;
            primitive = hit.primitive;
        } else {
            primitive = e.index;
        }
        list.append({e.shape, primitive});
    }
    // The limit shrinks to the best distance so far, so a later pair must be strictly closer to
    // replace it.
    float m = reach;
    QVector<Point2> points;
    for (int i = 0; i < list.size(); ++i) {
        WorldPrimitive a;
        if (!worldPrimitive(list[i].shape, list[i].primitive, a))
            continue;
        for (int j = i + 1; j < list.size(); ++j) {
            // A segment against itself overlaps everywhere: no crossing.
            if (list[j].shape == list[i].shape && list[j].primitive == list[i].primitive)
                continue;
            WorldPrimitive b;
            if (!worldPrimitive(list[j].shape, list[j].primitive, b))
                continue;
            points.clear();
            if (!crossingsOf(a, b, points))
                continue;
            int nearest = -1;
            float nearestDistance = 0.0f;
            // Curves can meet several times; the crossing nearest the input represents the pair.
            for (int k = 0; k < points.size(); ++k) {
                const float d = (points.at(k) - input).length();
                if (nearest < 0 || d < nearestDistance) {
                    nearest = k;
                    nearestDistance = d;
                }
            }
            if (nearest < 0 || !(nearestDistance < m))
                continue;
            m = nearestDistance;
            best = points.at(nearest);
            if (result) {
                result->shape = list[i].shape;
                // This is the position in the resolved list, not a primitive number.
                result->index = i;
                result->point = best;
                result->kind = SnapKind_Intersection;
                result->secondIndex = i;
                result->distance = nearestDistance;
            }
        }
    }
}

// Decides whether a candidate belongs to the part being edited, which would otherwise snap to
// itself. The excluded shape may be the visited one or the one named by the candidate, so both are
// compared.
bool isExcludedCandidate(const SnapCandidate &c, Shape *shape, Shape *excluded,
                         int excludedVertex, int excludedSegment, int flags)
{
    if (!excluded)
        return false;
    // With no vertex or segment named, the whole shape is left out.
    if (shape == excluded && excludedVertex == -1 && excludedSegment == -1)
        return true;
    if (c.shape != excluded && shape != excluded)
        return false;
    // From here just the named vertex or segment is dropped, and its control points when the
    // matching flag asks for it. Centres and midpoints stay available.
    switch (c.kind) {
    case SnapKind_Vertex:
        return excludedVertex >= 0 && c.index == excludedVertex;
    case SnapKind_Nearest:
        return excludedSegment >= 0 && c.index == excludedSegment;
    case SnapKind_FirstControl:
        return (flags & SnapFlag_SkipExcludedFirstControl) && c.index == excludedVertex;
    case SnapKind_SecondControl:
        return (flags & SnapFlag_SkipExcludedSecondControl) && c.index == excludedVertex;
    default:
        return false;
    }
}

// Searches from the original point throughout and writes the winner back at the end, so distances
// are not measured from a half-finished snap.
void snapToScene(const CanvasViewState &view, Point2 &point, bool objectSnap, bool gridSnap,
                 Shape *excluded, int excludedVertex, int excludedSegment, SnapResult *result,
                 int flags, bool skipSelected, bool useIndex, Prefs &prefs)
{
    ProjectDocument *doc = CurrentDocument;
    if (!doc || (!objectSnap && !gridSnap))
        return;
    const float px = view.viewMmPerPixel;
    const bool alt = (KeyboardModifiers::current() & Qt::AltModifier)
            && !(flags & SnapFlag_NoAltWiden);
    Point2 best = point;
    float bestDistance = 1e30f;

    const float g = prefs.gridSnap();
    // A spacing of zero means no grid, and testing it here also keeps the rounding below from
    // dividing by zero. With g = 5, x = 12 gives round(2.4) * 5 = 10.
    if (!(flags & SnapFlag_NoGrid) && g != 0.0f && gridSnap) {
        const Point2 grid(std::round(point.x / g) * g, std::round(point.y / g) * g);
        const float d = (grid - point).length();
        if (d < GridReachPx * px) {
            best = grid;
            // The reach was tested on the plain distance; the penalty counts only against the
            // shape candidates that follow.
            bestDistance = d + (alt ? GridPenaltyAltPx : GridPenaltyPx) * px;
            if (result) {
                result->reset();
                result->point = grid;
                result->kind = SnapKind_Grid;
                result->distance = bestDistance;
            }
        }
    }

    const float r = prefs.objectSnap();
    QVector<SegmentEntry> segments;
    if (r != 0.0f && objectSnap) {
        // Alt triples the reach for shapes while the grid's stays at 12 px, which together with
        // the larger grid penalty favours shapes.
        const float reach = r * px * (alt ? 3.0f : 1.0f);
        Shape *excludedArray = excluded ? excluded->ownerArray : nullptr;
        QVector<SnapCandidate> list;
        // A square around the point that encloses the circle of radius reach; the index is asked
        // for shapes near it.
        const Rect2 near(point.x - reach, point.y - reach, 2 * reach, 2 * reach);
        visitShapes(doc, useIndex, near, [&](Shape *s) {
            if ((excludedArray && s == excludedArray) || s->isHidden()
                || (skipSelected && s->testUser(Shape::selected))
                || ((flags & SnapFlag_SkipLocked) && s->testUser(Shape::locked)))
                return;
            // The list is shared by the visited shapes, so leftovers would be credited to the
            // wrong one.
            list.clear();
            s->collectSnapPoints(point, reach, &list, flags);
            for (const SnapCandidate &c : list) {
                if (isExcludedCandidate(c, s, excluded, excludedVertex, excludedSegment, flags))
                    continue;
                const Point2 q(c.x, c.y);
                float d = (q - point).length();
                if (c.kind == SnapKind_Nearest)
                    d += NearestPenaltyPx * px;
                // Segments are gathered before the distance test, because a candidate that loses
                // may still lie on one of two crossing segments.
                if (c.shape && (c.kind == SnapKind_Vertex || c.kind == SnapKind_Nearest
                                || c.kind == SnapKind_Midpoint))
                    segments.append({c.shape, c.kind, c.index});
                if (d < bestDistance) {
                    best = q;
                    bestDistance = d;
                    if (result) {
                        result->shape = s;
                        result->index = c.index;
                        result->point = q;
                        result->kind = c.kind;
                        result->secondIndex = c.index;
                        result->candidateShape = c.shape;
                        result->distance = d;
                    }
                }
            }
        });
    }

    // A crossing needs two segments, and a crowded neighbourhood skips the step. A crossing within
    // its own reach wins even over a closer candidate.
    if (segments.size() >= 2 && segments.size() <= MaxCrossingEntries)
        snapToCrossings(point, segments, CrossingReachPx * px * (alt ? 3.0f : 1.0f), best, result);
    // Without a snap, best still holds the input and the point stays as it was.
    point = best;
}

// The alignment tests of one shape, in their order; true when either axis improved.
struct GuideSearch
{
    Point2 point;
    float reach;
    // Larger than any usable distance, so the first key within reach is accepted and an axis
    // without a match loses the final std::min.
    float bx = 1e26f;
    float by = 1e26f;
    float gx = 0.0f;
    float gy = 0.0f;
    // Zero means no match on the axis. x uses 1 to 3 and y uses 4, 8 or 12, so their sum keeps
    // both readable.
    int ax = 0;
    int ay = 0;
    Shape *matched = nullptr;

    // Compares both centre lines and the four edges with the point, treating x and y separately.
    // The two axes may therefore be matched by different shapes, and matched then names the one
    // that improved an axis last.
    void test(Shape *s)
    {
        const Rect2 b = s->boundingBox();
        bool improved = false;
        auto onX = [&](float key, int bits) {
            const float d = std::abs(key - point.x);
            if (d < reach && d < bx) {
                bx = d;
                gx = key;
                ax = bits;
                improved = true;
            }
        };
        auto onY = [&](float key, int bits) {
            const float d = std::abs(key - point.y);
            if (d < reach && d < by) {
                by = d;
                gy = key;
                ay = bits;
                improved = true;
            }
        };
        // Centres go first and the comparisons are strict, so a centre wins over an edge at the
        // same distance.
        onX(b.x + b.width / 2, 2);
        onY(b.y + b.height / 2, 8);
        onX(b.x, 1);
        onX(b.x + b.width, 3);
        onY(b.y, 4);
        onY(b.y + b.height, 12);
        if (improved)
            matched = s;
    }
};

// Takes its switch and radius from the preferences and leaves result alone when no axis matches.
// It reports the guide but does not move the point.
void findGuide(const CanvasViewState &view, bool skipSelected, Point2 point, SnapResult *result,
               bool useIndex, Prefs &prefs)
{
    ProjectDocument *doc = CurrentDocument;
    const float r = prefs.objectSnap();
    if (!doc || r == 0.0f || !prefs.objectSnapEnabled())
        return;
    GuideSearch search;
    search.point = point;
    search.reach = r * view.viewMmPerPixel * 1.5f;
    auto visit = [&](Shape *s) {
        if (s->isHidden() || (skipSelected && s->testUser(Shape::selected)))
            return;
        search.test(s);
    };
    if (useIndex) {
        const ShapeBoundsIndex &index = doc->boundsIndex();
        QVector<int> positions;
        // An aligned shape can be far away along the other axis, so a query by neighbourhood would
        // miss it.
        index.queryAlignment(point.x, point.y, search.reach, positions);
        for (int position : positions)
            visit(index.shapeAt(position));
    } else {
        for (Shape *s = doc->firstShape(); s; s = s->nextShape())
            visit(s);
    }
    if (search.ax == 0 && search.ay == 0)
        return;
    if (!result)
        return;
    result->shape = search.matched;
    result->candidateShape = search.matched;
    // An axis without a match keeps the point's own coordinate.
    result->point = Point2(search.ax ? search.gx : point.x, search.ay ? search.gy : point.y);
    result->kind = (search.ax && search.ay) ? SnapKind_BothGuides
            : search.ay ? SnapKind_HorizontalGuide : SnapKind_VerticalGuide;
    result->index = -1;
    // A centre match in x and a far-edge match in y give 2 + 12 + 0xa0 = 0xae.
    result->secondIndex = search.ax + search.ay + 0xa0;
    result->distance = std::min(search.bx, search.by);
}

} // namespace

void SnapPointToScene(const CanvasViewState &view, Point2 &point, bool objectSnap, bool gridSnap,
                      Shape *excluded, int excludedVertex, int excludedSegment, SnapResult *result,
                      int flags, bool skipSelected, Prefs &prefs)
{
    snapToScene(view, point, objectSnap, gridSnap, excluded, excludedVertex, excludedSegment,
                result, flags, skipSelected, true, prefs);
}

void SnapPointToSceneByWalk(const CanvasViewState &view, Point2 &point, bool objectSnap,
                            bool gridSnap, Shape *excluded, int excludedVertex, int excludedSegment,
                            SnapResult *result, int flags, bool skipSelected, Prefs &prefs)
{
    snapToScene(view, point, objectSnap, gridSnap, excluded, excludedVertex, excludedSegment,
                result, flags, skipSelected, false, prefs);
}

void SnapPointWithPrefs(const CanvasViewState &view, Point2 &point, Shape *excluded,
                        int excludedVertex, int excludedSegment, SnapResult *result, int flags,
                        bool skipSelected, Prefs &prefs)
{
    SnapPointToScene(view, point, prefs.objectSnapEnabled(), prefs.gridSnapEnabled(), excluded,
                     excludedVertex, excludedSegment, result, flags, skipSelected, prefs);
}

void FindAlignmentGuide(const CanvasViewState &view, bool skipSelected, Point2 point,
                        SnapResult *result, Prefs &prefs)
{
    findGuide(view, skipSelected, point, result, true, prefs);
}

void FindAlignmentGuideByWalk(const CanvasViewState &view, bool skipSelected, Point2 point,
                              SnapResult *result, Prefs &prefs)
{
    findGuide(view, skipSelected, point, result, false, prefs);
}

// Measures in world coordinates, so radius must be in world units as well. primitive is written
// only on success, and of equally near segments the first is kept.
bool NearestSegmentAtVertex(Shape *shape, int vertex, Point2 point, float radius, int &primitive)
{
    PathShape *path = shape ? shape->toPath() : nullptr;
    if (!path || path->prims.size() == 0)
        return false;
    const Transform2 m = shape->worldTransform();
    float best = radius;
    bool found = false;
    for (int i = 0; i < path->prims.size(); ++i) {
        const PathPrim &p = path->prims.at(i);
        if ((p.start != vertex && p.end != vertex) || !path->primIsValid(p))
            continue;
        float d = 0.0f;
        if (p.kind == PathPrim::Cubic) {
            const CubicBezier c = path->cubicOf(p, m);
            float t = -1.0f;
            d = point.distanceToBezier(c.p0, c.p1, c.p2, c.p3, t);
        } else {
            float t = 0.0f;
            d = ProjectPointOnLine(point, m.map(path->verts.at(p.start).pos),
                                   m.map(path->verts.at(p.end).pos), t);
            // A foot outside 0 to 1 lies on the line's extension, where the distance says nothing
            // about the segment itself. The negated form also rejects NaN.
            if (!(t >= 0.0f && t <= 1.0f))
                continue;
        }
        if (d < best) {
            best = d;
            primitive = i;
            found = true;
        }
    }
    return found;
}

/*
 * Finds the stretch of an outline between the two cuts that enclose a pointed position and
 * replaces the shape by what remains without it. The search walks the connected run of primitives
 * around the pointed one, collects crossings and near-miss free ends, and sorts them by one number
 * per cut, primitive index plus parameter. Its answer stays in the member fields as places within
 * the run, world points and parameters, so trimSelection does nothing until a search has
 * succeeded. The trim edits a clone and touches the document only through undo steps in a single
 * group.
 */
#include "NodeEditor.h"

#include "DebugLog.h"
#include "CubicBezier.h"
#include "GroupShape.h"
#include "LineHelpers.h"
#include "PathShape.h"
#include "Prefs.h"
#include "ProgramPointers.h"
#include "ProjectDocument.h"
#include "ShapeJoiner.h"
#include "UndoAddNewShapes.h"
#include "UndoChangeSelection.h"
#include "UndoDeleteShapes.h"
#include "UndoManager.h"

#include <QDebug>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

Rect2 grown(const Rect2 &r, float by)
{
    return Rect2(r.x - by, r.y - by, r.width + 2 * by, r.height + 2 * by);
}

// A cut exactly at a primitive's end stays on that primitive.
double positionOf(int prim, double t)
{
    // cutPathAt takes the primitive back out with floor: 3 with t 1.0 gives 3.999999, which still
    // names primitive 3, while a plain sum of 4.0 would name the next one.
    return double(prim) + (t >= 1.0 ? 0.999999 : t);
}

} // namespace

void collectGroupLeaves(GroupShape *group, QVector<Shape *> *out)
{
    if (!group || !out)
        return;
    for (Shape *c = group->firstChild(); c; c = c->nextShape()) {
        if (c->type() == Shape::Kind_Group)
            collectGroupLeaves(static_cast<GroupShape *>(c), out);
        else
            out->append(c);
    }
}

void NodeEditor::clear()
{
    shape = nullptr;
    path = nullptr;
    run.clear();
    crossingShapes.clear();
    hitIndex = startIndex = endIndex = -1;
}

bool NodeEditor::primWorldBounds(PathShape *p, int i, Rect2 *out)
{
    if (!p || i < 0 || i >= p->prims.size() || !p->primIsValid(p->prims.at(i)))
        return false;
    const PathPrim &q = p->prims.at(i);
    const Transform2 m = p->worldTransform();
    if (q.kind == PathPrim::Line) {
        *out = Rect2(m.map(p->verts.at(q.start).pos));
        out->include(m.map(p->verts.at(q.end).pos));
        return true;
    }
    if (q.kind == PathPrim::Cubic) {
        const CubicBezier c = p->cubicOf(q, m);
        *out = Rect2(c.p0);
        out->include(c.p1);
        out->include(c.p2);
        out->include(c.p3);
        return true;
    }
    return false;
}

bool NodeEditor::isDegeneratePrim(PathShape *p, int i)
{
    const PathPrim &q = p->prims.at(i);
    if (!p->primIsValid(q))
        return true;
    return FuzzyEqual(p->verts.at(q.start).pos, p->verts.at(q.end).pos);
}

// Tells a mere corner of the trimmed path from a real crossing. Neighbouring primitives share a
// vertex index, and an intersection within 4e-4 of that vertex on both axes is just where they
// join. Neighbours that meet again farther along do cut each other, and touches with other paths
// are not filtered here.
bool NodeEditor::isSharedEndpoint(PathShape *other, const PathPrim &ours, Point2 ourStart,
                                  Point2 ourEnd, const PathPrim &theirs, Point2 p) const
{
    if (other != path)
        return false;
    auto near = [p](Point2 q) {
        return std::fabs(p.x - q.x) <= 4e-4f && std::fabs(p.y - q.y) <= 4e-4f;
    };
    if (ours.end == theirs.start)
        return near(ourEnd);
    if (ours.start == theirs.end || ours.start == theirs.start)
        return near(ourStart);
    if (ours.end == theirs.end)
        return near(ourEnd);
    return false;
}

int NodeEditor::findCutsInPrim(Shape *other, Shape *reportAs, PathShape *p, int primIndex,
                               CutMap *cuts)
{
    Rect2 bounds;
    if (!primWorldBounds(p, primIndex, &bounds))
        return 0;
    return findCuts(other, reportAs, p, primIndex, bounds, cuts);
}

// Appends the cuts that other makes in one primitive of p to that primitive's list and returns how
// many were added. Points are in world coordinates, t runs along our primitive, and reportAs is
// the shape the cut is booked under.
int NodeEditor::findCuts(Shape *other, Shape *reportAs, PathShape *p, int primIndex,
                         const Rect2 &primBounds, CutMap *cuts)
{
    if (!other || !p || !cuts)
        return 0;
    // The margins add up, so boxes less than 0.1 apart pass. A free end that stops short of our
    // primitive needs this, since its box need not touch ours.
    if (!grown(primBounds, 0.05f).intersects(grown(other->boundingBox(), 0.05f)))
        return 0;
    PathShape *theirPath = nullptr;
    switch (other->type()) {
    case Shape::Kind_Group: {
        QVector<Shape *> leaves;
        collectGroupLeaves(static_cast<GroupShape *>(other), &leaves);
        int found = 0;
        // Leaves are tested one by one but booked under the group, so crossingShapes later holds
        // the group, and the join step, which takes paths only, passes it by.
        for (Shape *leaf : qAsConst(leaves))
            found += findCutsInPrim(leaf, other, p, primIndex, cuts);
        return found;
    }
    case Shape::Kind_Bitmap:
    case Shape::Kind_BarCode:
    case Shape::Kind_Model:
    case Shape::Kind_VirtualArray:
        return 0;
    default:
        theirPath = other->toPath();
        break;
    }
    if (!theirPath || theirPath->prims.isEmpty())
        return 0;
    const PathPrim ours = p->prims.at(primIndex);
    const Transform2 mo = p->worldTransform();
    const bool ourCubic = ours.kind == PathPrim::Cubic;
    const Point2 a = mo.map(p->verts.at(ours.start).pos);
    const Point2 b = mo.map(p->verts.at(ours.end).pos);
    const CubicBezier ourCurve = ourCubic ? p->cubicOf(ours, mo) : CubicBezier(a, a, b, b);
    const Transform2 mt = theirPath->worldTransform();
    const bool open = !theirPath->isClosed();
    const int n = theirPath->prims.size();
    int found = 0;
    auto record = [&](double t, Point2 point) {
        (*cuts)[primIndex].append({primIndex, t, point, reportAs});
        ++found;
    };
    // An end of an open path that stops within tolerance of our primitive counts as a cut. The
    // recorded point is that free end itself, while t belongs to its foot on our primitive.
    auto freeEnd = [&](Point2 q) {
        float t = 0.0f, d;
        if (ourCubic)
            d = q.distanceToBezier(ourCurve.p0, ourCurve.p1, ourCurve.p2, ourCurve.p3, t);
        else
            d = ProjectPointOnLine(q, a, b, t);
        if (d < tolerance && t >= 0.0f && t <= 1.0f)
            record(t, q);
    };
    const float curveTolerance = PathShape::flatteningTolerance() * 0.25f;
    QVector<Point2> points;
    QVector<float> params;
    for (int j = 0; j < n; ++j) {
        const PathPrim &theirs = theirPath->prims.at(j);
        if (theirPath == p && j == primIndex)
            continue;
        if (!theirPath->primIsValid(theirs) || isDegeneratePrim(theirPath, j))
            continue;
        Rect2 theirBounds;
        if (!primWorldBounds(theirPath, j, &theirBounds)
            || !grown(theirBounds, 0.05f).intersects(grown(primBounds, 0.05f)))
            continue;
        const Point2 c = mt.map(theirPath->verts.at(theirs.start).pos);
        const Point2 d = mt.map(theirPath->verts.at(theirs.end).pos);
        // Ends are matched by vertex index with the list neighbours, modulo n. With primitives 0
        // to 2, the end of 2 is compared with the start of 0; in an open chain they differ, so
        // both ends are free.
        if (open) {
            if (theirs.end != theirPath->prims.at((j + 1) % n).start)
                freeEnd(d);
            if (theirs.start != theirPath->prims.at((j - 1 + n) % n).end)
                freeEnd(c);
        }
        points.clear();
        params.clear();
        const bool theirCubic = theirs.kind == PathPrim::Cubic;
        auto keep = [&](double t, Point2 x) {
            if (!isSharedEndpoint(theirPath, ours, a, b, theirs, x))
                record(t, x);
        };
        if (ourCubic && theirCubic) {
            IntersectBeziers(ourCurve, theirPath->cubicOf(theirs, mt), curveTolerance, points,
                             params);
            for (int k = 0; k < points.size() && k < params.size(); ++k)
                keep(params.at(k), points.at(k));
        } else if (!ourCubic && theirCubic) {
            // The returned parameters run along the cubic, which here is the other shape's, so our
            // t comes from projecting each point on our line. In the next branch the cubic is ours
            // and they are used directly.
            IntersectLineBezier(a, b, theirPath->cubicOf(theirs, mt), points, params);
            for (Point2 x : qAsConst(points)) {
                float t;
                ProjectPointOnLine(x, a, b, t);
                if (t >= 0.0f && t <= 1.0f)
                    keep(t, x);
            }
        } else if (ourCubic) {
            IntersectLineBezier(c, d, ourCurve, points, params);
            for (int k = 0; k < points.size() && k < params.size(); ++k) {
                float u;
                ProjectPointOnLine(points.at(k), c, d, u);
                if (u >= -1e-6f && u <= 1.0f + 1e-6f)
                    keep(params.at(k), points.at(k));
            }
        } else {
            if (a == c || a == d || b == c || b == d)
                continue;
            Point2 x;
            if (!LineIntersection(a, b, c, d, x))
                continue;
            float t, u;
            ProjectPointOnLine(x, a, b, t);
            ProjectPointOnLine(x, c, d, u);
            float lo = 0.0f, hi = 1.0f;
            if (open) {
                // An open path that stops just short reaches on by the tolerance.
                const float length = (d - c).length();
                const float e = length > 0.0f ? tolerance / length : 0.0f;
                if (j == 0)
                    lo = -e;
                if (j == n - 1)
                    hi = 1.0f + e;
            }
            if (u >= lo && u <= hi && t >= 0.0f && t <= 1.0f)
                record(t, x);
        }
    }
    return found;
}

// Collects the cuts of the whole run, then takes the nearest one on each side of the pointed
// position. When it returns false, startIndex and endIndex are -1, so a following trimSelection
// has no effect even though shape and path may already be set.
bool NodeEditor::cutPathAt(Shape *target, int primIndex, float t)
{
    clear();
    if (!target)
        return false;
    switch (target->type()) {
    case Shape::Kind_Path:
    case Shape::Kind_Ellipse:
    case Shape::Kind_Rect:
    case Shape::Kind_Polygon:
        break;
    default:
        return false;
    }
    PathShape *p = target->toPath();
    if (!p || primIndex < 0 || primIndex >= p->prims.size()
        || !p->primIsValid(p->prims.at(primIndex)))
        return false;
    shape = target;
    path = p;
    for (const PathPrim &q : p->prims)
        if (!p->primIsValid(q))
            return false;

    Rect2 box = target->boundingBox();
    if (box.width > 0.0f || box.height > 0.0f)
        box = grown(box, tolerance);
    QVector<Shape *> candidates;
    if (CurrentDocument)
        CurrentDocument->shapesTouchingRect(box, candidates, false);
    if (!candidates.contains(target))
        candidates.append(target);

    // The connected run around the pointed primitive, by exact positions.
    const int n = p->prims.size();
    auto startOf = [p](int i) { return p->verts.at(p->prims.at(i).start).pos; };
    auto endOf = [p](int i) { return p->verts.at(p->prims.at(i).end).pos; };
    run.append(primIndex);
    // Degenerate primitives are walked over without being added, so the chain goes on past them.
    // With five primitives, 2 degenerate and 3 pointed at, run becomes 3, 4, 1, 0 and is sorted to
    // 0, 1, 3, 4; later indices count places in this list, not primitives.
    for (int i = primIndex + 1; i < n && startOf(i) == endOf(i - 1); ++i)
        if (!isDegeneratePrim(p, i))
            run.append(i);
    for (int i = primIndex - 1; i >= 0 && endOf(i) == startOf(i + 1); --i)
        if (!isDegeneratePrim(p, i))
            run.append(i);
    std::sort(run.begin(), run.end());
    closedRun = endOf(run.last()) == startOf(run.first());

    const Transform2 world = p->worldTransform();
    CutMap cuts;
    for (int i : qAsConst(run))
        cuts[i];
    QVector<Point2> points;
    QVector<float> params;
    for (int i : qAsConst(run)) {
        if (p->prims.at(i).kind != PathPrim::Cubic)
            continue;
        points.clear();
        params.clear();
        // findCuts skips a primitive against itself, so a cubic that loops over itself is searched
        // here and booked under the target.
        SelfIntersectBezier(p->cubicOf(p->prims.at(i), world), PathShape::flatteningTolerance() * 0.25f, points,
                            params);
        for (int k = 0; k < points.size() && k < params.size(); ++k)
            cuts[i].append({i, params.at(k), points.at(k), target});
    }
    for (int i : qAsConst(run)) {
        Rect2 bounds;
        if (!primWorldBounds(p, i, &bounds))
            continue;
        for (Shape *c : qAsConst(candidates))
            findCuts(c, c, p, i, bounds, &cuts);
    }

    std::map<double, Point2> pointAt;
    QVector<double> positions;
    for (int i : qAsConst(run)) {
        for (const CutPoint &c : cuts[i]) {
            const double at = positionOf(i, c.t);
            pointAt[at] = c.point;
            positions.append(at);
            crossingShapes.insert(c.shape);
        }
    }
    if (positions.isEmpty())
        return false;
    std::sort(positions.begin(), positions.end());

    const double g = double(primIndex) + double(t);
    auto runIndexOf = [this](double position) { return run.indexOf(int(std::floor(position))); };
    hitIndex = runIndexOf(g);
    double a = -1.0, b = -1.0;
    bool hasA = false, hasB = false;
    // Positions are sorted, so the last one below g and the first one above it win; one equal to g
    // is neither. Cuts at 0.5, 2.25 and 4.1 with g 3.0 give a 2.25 and b 4.1.
    for (double pos : qAsConst(positions)) {
        if (pos < g) {
            a = pos;
            hasA = true;
        } else if (pos > g && !hasB) {
            b = pos;
            hasB = true;
        }
    }
    // On a ring the piece may run through the list's start. With cuts at 1.5 and 3.2 and g 0.4, no
    // cut lies below, so a becomes 3.2 and the piece goes from there past the end to 1.5.
    if (!hasA && closedRun) {
        a = positions.last();
        hasA = true;
    }
    if (!hasB && closedRun) {
        b = positions.first();
        hasB = true;
    }
    // A ring with a single cut yields the same position on both sides, which bounds no piece; an
    // open run fails only when neither side has a cut.
    if ((!hasA && !hasB) || (hasA && hasB && a == b)) {
        if (DebugLogging())
            qDebug() << "Two identical offsets invalid";
        return false;
    }
    if (hasA) {
        startPoint = pointAt[a];
        startIndex = runIndexOf(a);
        startParam = float(a - std::floor(a));
    } else {
        startPoint = world.map(startOf(run.first()));
        startIndex = 0;
        startParam = 0.0f;
    }
    if (hasB) {
        endPoint = pointAt[b];
        endIndex = runIndexOf(b);
        endParam = float(b - std::floor(b));
    } else {
        endPoint = world.map(endOf(run.last()));
        endIndex = run.size() - 1;
        endParam = 1.0f;
    }
    return true;
}

void NodeEditor::trimSelection(bool join)
{
    if (shape && path)
        trimPath(path, startParam, startPoint, startIndex, endParam, endPoint, endIndex, &run,
                 closedRun, join);
}

// Cuts the piece from A to B out of a clone of source and swaps the result in for the member
// shape, so source has to be the outline of that shape when one is set. startPos and endPos count
// places in runList; the points are in world coordinates.
void NodeEditor::trimPath(PathShape *source, float ta, Point2 startAt, int startPos, float tb,
                          Point2 endAt, int endPos, const QVector<int> *runList, bool closed,
                          bool join)
{
    if (startPos == -1 || endPos == -1 || !source || !runList || runList->isEmpty()) {
        if (DebugLogging())
            qDebug().noquote() << "Invalid prim index: " << startPos << " | " << endPos;
        return;
    }
    const QVector<int> &r = *runList;
    const int size = r.size();
    if (startPos < 0 || startPos >= size || endPos < 0 || endPos >= size)
        return;
    std::unique_ptr<PathShape> copy(static_cast<PathShape *>(source->clone()));
    const Transform2 inverse = copy->inverseTransform();
    const Point2 pa = inverse.map(startAt), pb = inverse.map(endAt);
    // An end before the start means the piece wraps. In a run of 4 with start 3 and end 1, endPos
    // becomes 5, the loop below visits k = 4, and 4 % 4 removes place 0 between them.
    if (closed && endPos < startPos)
        endPos += size;
    const int l = r.at(startPos % size), m = r.at(endPos % size);
    QVector<PathVertex> v = copy->verts.items();
    QVector<PathPrim> prims = copy->prims.items();
    for (const PathPrim &q : qAsConst(prims))
        if (q.start < 0 || q.start >= v.size() || q.end < 0 || q.end >= v.size())
            return;
    const bool atStartA = FuzzyEqual(pa, v.at(prims.at(l).start).pos);
    const bool atEndB = FuzzyEqual(pb, v.at(prims.at(m).end).pos);
    QSet<int> remove;
    // Both cuts lie on one primitive with B before A, so the piece leaves through its end, goes
    // round the ring and comes back. With tb 0.3 and ta 0.8 only the part from 0.3 to 0.8
    // survives.
    const bool wrapInOne = l == m && tb < ta;
    if (wrapInOne) {
        for (int i : r)
            if (i != l)
                remove.insert(i);
    } else {
        // The primitives holding the cuts stay unless the cut sits on their outer end. Places 1
        // and 3 remove just 2; with A at the start of 1 and B at the end of 3 all three go.
        for (int k = startPos + (atStartA ? 0 : 1); k < endPos + (atEndB ? 1 : 0); ++k)
            remove.insert(r.at(k % size));
    }
    for (int i = 0; i < prims.size(); ++i)
        if (i != l && i != m && FuzzyEqual(v.at(prims.at(i).start).pos, v.at(prims.at(i).end).pos))
            remove.insert(i);

    // A vertex with a single use can be overwritten; with more uses a new one is appended, or the
    // neighbour sharing it would move as well.
    auto uses = [&prims](int vertex) {
        int count = 0;
        for (const PathPrim &q : qAsConst(prims))
            count += (q.start == vertex) + (q.end == vertex);
        return count;
    };
    auto lineVertex = [](Point2 at) { return PathVertex(at); };
    auto curveOf = [&v](const PathPrim &q) {
        return CubicBezier(v.at(q.start).pos, v.at(q.start).cp1, v.at(q.end).cp2, v.at(q.end).pos);
    };
    auto append = [&v](const PathVertex &x) {
        v.append(x);
        return v.size() - 1;
    };
    if (!(atStartA && atEndB) || l != m) {
        PathPrim &pl = prims[l];
        const bool cubicL = pl.kind == PathPrim::Cubic;
        if (l == m) {
            if (wrapInOne) {
                if (cubicL) {
                    const auto h = SplitCubicBezier(curveOf(pl), ta);
                    const CubicBezier firstHalf(h[0], h[1], h[2], h[3]);
                    // The second split works on the part up to ta, so tb has to be rescaled: 0.2
                    // within 0.8 is 0.25.
                    const auto g = SplitCubicBezier(firstHalf, tb / ta);
                    v[pl.start].pos = g[3];
                    v[pl.start].cp1 = g[4];
                    v[pl.start].smooth = 0;
                    v[pl.end].pos = g[6];
                    v[pl.end].cp2 = g[5];
                    v[pl.end].smooth = 0;
                } else {
                    v[pl.start].pos = pb;
                    v[pl.end].pos = pa;
                }
            } else if (atStartA) {
                if (cubicL) {
                    const auto h = SplitCubicBezier(curveOf(pl), tb);
                    PathVertex start(h[3], h[4], v.at(pl.start).cp2);
                    if (uses(pl.start) == 1)
                        v[pl.start] = start;
                    else
                        pl.start = append(start);
                    v[pl.end].cp2 = h[5];
                } else if (uses(pl.start) == 1) {
                    v[pl.start] = lineVertex(pb);
                } else {
                    pl.start = append(lineVertex(pb));
                }
            } else if (atEndB) {
                if (cubicL) {
                    const auto h = SplitCubicBezier(curveOf(pl), ta);
                    v[pl.start].cp1 = h[1];
                    PathVertex end(h[3], v.at(pl.end).cp1, h[2]);
                    if (uses(pl.end) == 1)
                        v[pl.end] = end;
                    else
                        pl.end = append(end);
                } else if (uses(pl.end) == 1) {
                    v[pl.end] = lineVertex(pa);
                } else {
                    pl.end = append(lineVertex(pa));
                }
            } else {
                // Keep start..A and B..end.
                const int oldEnd = pl.end;
                if (cubicL) {
                    const CubicBezier whole = curveOf(pl);
                    // Both splits come from the untouched curve, since its handles are rewritten
                    // right after. h[0] to h[3] covers start to A, and k[3] to k[6] covers B to
                    // end.
                    const auto h = SplitCubicBezier(whole, ta);
                    const auto k = SplitCubicBezier(whole, tb);
                    v[pl.start].cp1 = h[1];
                    const bool same = FuzzyEqual(pa, pb);
                    const int cutA = append(PathVertex(h[3], same ? k[4] : Point2(1, 0), h[2]));
                    pl.end = cutA;
                    const int cutB = same ? cutA : append(PathVertex(k[3], k[4], Point2(1, 0)));
                    v[oldEnd].cp2 = k[5];
                    // Appending may move the array pl refers to, so pl must not be used after this
                    // line.
                    prims.append({PathPrim::Cubic, cutB, oldEnd});
                } else {
                    pl.end = append(lineVertex(pa));
                    prims.append({PathPrim::Line, append(lineVertex(pb)), oldEnd});
                }
            }
        } else {
            if (!atStartA) {
                if (cubicL) {
                    const auto h = SplitCubicBezier(curveOf(pl), ta);
                    v[pl.start].cp1 = h[1];
                    v[pl.end].pos = pa;
                    v[pl.end].cp2 = h[2];
                    v[pl.end].smooth = 0;
                } else {
                    v[pl.end].pos = pa;
                }
            }
            if (!atEndB) {
                PathPrim &pm = prims[m];
                if (pm.kind == PathPrim::Cubic) {
                    const auto h = SplitCubicBezier(curveOf(pm), tb);
                    if (pm.start == prims.at(l).end) {
                        pm.start = append(PathVertex(pb, h[4], Point2(1, 0)));
                    } else {
                        v[pm.start].pos = h[3];
                        v[pm.start].cp1 = h[4];
                        v[pm.start].smooth = 0;
                    }
                    v[pm.end].cp2 = h[5];
                } else if (pm.start == prims.at(l).end) {
                    // m follows l directly and they share a vertex, which stays with l. m needs
                    // its own start at B, or the two cuts would pull at the same point.
                    pm.start = append(lineVertex(pb));
                } else {
                    v[pm.start].pos = pb;
                }
            }
        }
    }
    QVector<PathPrim> kept;
    for (int i = 0; i < prims.size(); ++i)
        if (!remove.contains(i))
            kept.append(prims.at(i));
    copy->verts.edit() = v;
    copy->prims.edit() = kept;
    copy->mergeDuplicateVertices();
    copy->invalidate();
    copy->markChanged();

    QVector<Shape *> pieces;
    if (!copy->prims.isEmpty()) {
        bool broken = false;
        // What is left of a ring can start in mid-list: dropping 1 of 0 to 3 leaves 0, 2, 3, which
        // breaks between 0 and 2 although 2, 3, 0 is one chain. Reordering is tried first, and the
        // path is split into several shapes only when that fails.
        if (copy->hasSeparateSubpaths()) {
            if (copy->orderPrimitives()) {
                copy->mergeDuplicateVertices();
            } else {
                copy->breakApart(pieces);
                broken = true;
            }
        }
        if (!broken) {
            copy->closeGaps(5e-4f, true);
            pieces.append(copy.release());
        }
    }
    for (int i = pieces.size() - 1; i >= 0; --i) {
        PathShape *p = pieces.at(i)->toPath();
        if (!p || p->prims.isEmpty()) {
            delete pieces.at(i);
            pieces.remove(i);
        }
    }

    QVector<Shape *> selection;
    const bool wasSelected = shape && shape->testUser(Shape::selected);
    if (CurrentDocument)
        for (Shape *s = CurrentDocument->firstShape(); s; s = s->nextShape())
            if (s != shape && s->testUser(Shape::selected))
                selection.append(s);
    if (wasSelected)
        selection += pieces;

    UndoManager &undo = GlobalUndoManager;
    undo.beginGroup();
    undo.setGroupName(QStringLiteral("Trim Path"));
    if (!pieces.isEmpty())
        undo.addUndo(new UndoAddNewShapes(pieces));
    if (shape)
        undo.addUndo(new UndoDeleteShapes(shape));
    undo.addUndo(new UndoChangeSelection(selection));
    if (join) {
        QVector<Shape *> toJoin;
        // Only crossing shapes of the path kind are joined; a rectangle or group that made the cut
        // stays as it is. A single candidate has nothing to join to.
        for (Shape *s : qAsConst(crossingShapes))
            if (s != shape && s->type() == Shape::Kind_Path)
                toJoin.append(s);
        toJoin += pieces;
        if (toJoin.size() > 1) {
            ShapeJoiner joiner;
            joiner.tolerance = 0.02f;
            joiner.setShapes(toJoin);
            joiner.join();
            // The joiner's own steps sit inside this group, whose name it has taken over.
            undo.setGroupName(QStringLiteral("Trim Path"));
        }
    }
    undo.endGroup();
}

/*
 * Finds shapes that coincide and path pieces that lie on top of each other, and can remove the
 * latter. For duplicates, bounding boxes are sorted so that a shape is compared with close
 * neighbours only. For overlaps, a grid supplies the neighbours of each shape, and the primitives
 * are then compared pair by pair, either to list them or to delete and trim them in place. When
 * two pieces match fully, list order decides: listing marks the piece of the earlier shape, while
 * removal deletes that of the later one.
 */
#include "DuplicateFinder.h"

#include "LineHelpers.h"
#include "PathShape.h"
#include "ProgressReporter.h"
#include "Rect2.h"
#include "ShapeGrid.h"

#include <QCoreApplication>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// Sorts by x, then y, width and height, largest first. The early exit in compareShapes depends on
// x being ordered.
int compareRecords(const void *a, const void *b)
{
    const auto *p = static_cast<const DuplicateFinder::BoxRecord *>(a);
    const auto *q = static_cast<const DuplicateFinder::BoxRecord *>(b);
    const float pv[4] = {p->x, p->y, p->width, p->height};
    const float qv[4] = {q->x, q->y, q->width, q->height};
    for (int i = 0; i < 4; ++i) {
        if (pv[i] < qv[i])
            return 1;
        if (pv[i] > qv[i])
            return -1;
    }
    return 0;
}

// A shape listed twice keeps its last index, because insert replaces the value.
QHash<Shape *, int> positionsOf(const QVector<Shape *> &shapes)
{
    QHash<Shape *, int> pos;
    for (int i = 0; i < shapes.size(); ++i)
        pos.insert(shapes.at(i), i);
    return pos;
}

bool inUnit(float t)
{
    return t >= 0.0f && t <= 1.0f;
}

} // namespace

// Keeps the first record of each set of matches and reports the others, with the kept partner
// going to sources. That list is appended to but not cleared, so it has to arrive empty for its
// indices to line up with duplicates.
void DuplicateFinder::compareShapes(float t, QVector<Shape *> *sources)
{
    duplicates.clear();
    QVector<BoxRecord> records;
    for (Shape *s : qAsConst(shapes)) {
        if (!s)
            continue;
        const Rect2 b = s->boundingBox();
        records.append({b.x, b.y, b.width, b.height, s});
    }
    // qsort promises no order for equal records, so which of several identical boxes comes first,
    // and is kept, is not fixed.
    if (!records.isEmpty())
        std::qsort(records.data(), size_t(records.size()), sizeof(BoxRecord), compareRecords);

    ProgressReporter::Options o;
    o.label = QCoreApplication::translate("DuplicateFinder", "Comparing shapes...");
    o.maximum = records.size() / 8;
    o.minimumDurationMs = 200;
    o.cancellable = false;
    std::unique_ptr<ProgressReporter> dialog = ProgressReporter::create(o);
    if (dialog)
        dialog->setValue(0);

    const float twoT = 2.0f * t;
    for (int j = 0; j < records.size() - 1; ++j) {
        for (int i = j + 1; i < records.size();) {
            const BoxRecord &a = records.at(j);
            const BoxRecord &b = records.at(i);
            // With x sorted, no later record can be closer, so the scan ends here. For t = 0.025
            // the limit is 0.05: starting from x 10, a box at 9.97 is examined and one at 9.94
            // ends the scan.
            if (!(std::fabs(a.x - b.x) < twoT))
                break;
            PathShape *pa = nullptr;
            PathShape *pb = nullptr;
            // The two size differences count together as one length: 0.04 in width and 0.04 in
            // height give about 0.057, which exceeds a limit of 0.05.
            const bool near = std::fabs(a.y - b.y) < twoT
                    && Point2(a.width - b.width, a.height - b.height).length() < twoT;
            if (near) {
                pa = a.shape->toPath();
                pb = b.shape->toPath();
            }
            // Paths are fetched only when the boxes agree; a shape without a path is not reported
            // as a duplicate.
            if (!pa || !pb || !pa->matchesPath(pb, t)) {
                ++i;
                continue;
            }
            duplicates.append(b.shape);
            if (sources)
                sources->append(a.shape);
            // b refers into records, so its shape is stored before the removal. The index stays,
            // as the next record slides into place, and the removed one can be neither reported
            // twice nor used as a base later.
            records.remove(i);
            if (dialog)
                dialog->setMaximum(records.size() / 8);
        }
        if (dialog && (j + 1) % 16 == 0)
            dialog->setValue((j + 1) / 8);
    }
    if (dialog)
        dialog->setValue(records.size() / 8);
}

void DuplicateFinder::findDuplicates(QVector<Shape *> &out, QVector<Shape *> *sources)
{
    compareShapes(0.025f, sources);
    out = duplicates;
}

// Lists, for each shape, the primitives that coincide with or lie within a primitive of another
// shape, without changing any path. Points are mapped to world coordinates first, because two
// paths may have different transforms.
void DuplicateFinder::markOverlaps(float t, ProgressReporter *progress, int from, int to)
{
    overlaps.clear();
    const QHash<Shape *, int> position = positionsOf(shapes);
    ShapeGrid grid;
    grid.buildReporting(shapes, ShapeGrid::BoundingBoxes);
    const float t2 = t * t;
    auto close = [t2](Point2 a, Point2 b) { return (a - b).lengthSquared() < t2; };
    QSet<Shape *> candidates;
    for (int j = 0; j < shapes.size(); ++j) {
        Shape *s = shapes.at(j);
        PathShape *sp = s ? s->toPath() : nullptr;
        if (sp) {
            Rect2 box = sp->boundingBox();
            // Growing the box by the tolerance brings in neighbours that lie just outside it but
            // still close enough to match.
            box.grow(t);
            grid.queryOverlapping(box, candidates);
            const Transform2 ms = sp->worldTransform();
            const int sj = position.value(s, j);
            OverlapEntry entry{s, {}};
            for (int k = 0; k < sp->prims.size(); ++k) {
                const PathPrim &p = sp->prims.at(k);
                if (!sp->primIsValid(p))
                    continue;
                const PathVertex &ps = sp->verts.at(p.start), &pe = sp->verts.at(p.end);
                const Point2 a = ms.map(ps.pos), b = ms.map(pe.pos);
                bool overlapping = false;
                for (Shape *c : qAsConst(candidates)) {
                    // The grid may return the shape itself, and overlaps within one shape are not
                    // looked for. One hit is enough, so further candidates are passed over.
                    if (c == s || overlapping)
                        continue;
                    PathShape *cp = c->toPath();
                    if (!cp)
                        continue;
                    // A candidate that is not in the list gets -1 and so cannot satisfy sj < cj.
                    const int cj = position.value(c, -1);
                    const Transform2 mc = cp->worldTransform();
                    for (const PathPrim &q : cp->prims) {
                        if (!cp->primIsValid(q))
                            continue;
                        const PathVertex &qs = cp->verts.at(q.start), &qe = cp->verts.at(q.end);
                        const Point2 n = mc.map(qs.pos), l = mc.map(qe.pos);
                        const bool bothCubic = p.kind == PathPrim::Cubic && q.kind == PathPrim::Cubic;
                        if (close(a, n) && close(b, l)) {
                            if (p.kind != q.kind)
                                continue;
                            // Curves with the same ends may bulge differently, so the control
                            // points have to agree as well.
                            if (bothCubic && !(close(ms.map(ps.cp1), mc.map(qs.cp1))
                                               && close(ms.map(pe.cp2), mc.map(qe.cp2))))
                                continue;
                            // A full match turns up from both shapes. Marking it only for the one
                            // that comes first in the list leaves the other copy unmarked: with
                            // positions 0 and 3, the piece of shape 0 is listed.
                            overlapping = sj < cj;
                        } else if (close(a, l) && close(b, n)) {
                            if (p.kind != q.kind)
                                continue;
                            // The pieces run in opposite directions, so the cp1 of one is compared
                            // with the cp2 of the other.
                            if (bothCubic && !(close(ms.map(ps.cp1), mc.map(qe.cp2))
                                               && close(ms.map(pe.cp2), mc.map(qs.cp1))))
                                continue;
                            overlapping = sj < cj;
                        } else if (p.kind == PathPrim::Line) {
                            float ta, tb;
                            const float da = ProjectPointOnLine(a, n, l, ta);
                            const float db = ProjectPointOnLine(b, n, l, tb);
                            // List order does not matter when p lies within q. With q from 0 to 10
                            // and p from 2 to 6, ta is 0.2 and tb is 0.6, so p is marked.
                            overlapping = da < t && db < t && inUnit(ta) && inUnit(tb);
                        }
                        if (overlapping)
                            break;
                    }
                }
                if (overlapping)
                    entry.primIndices.append(k);
            }
            if (!entry.primIndices.isEmpty())
                overlaps.append(entry);
        }
        // Scales to the caller's share of the bar: from 50 to 100 with 4 shapes, j = 2 gives 75.
        if (progress)
            progress->setValue(from + j * (to - from) / shapes.size());
    }
}

void DuplicateFinder::findOverlappingLines(QVector<OverlapEntry> &out, float t,
                                           ProgressReporter *progress, int from, int to)
{
    markOverlaps(t, progress, from, to);
    out = overlaps;
}

// Deletes the listed primitives from a path and leaves other kinds of shape alone. Primitive
// indices held by a caller are out of date afterwards, as the list closes up and may get a new
// start.
void DuplicateFinder::removePrims(const OverlapEntry &entry)
{
    if (!entry.shape || entry.shape->type() != Shape::Kind_Path || entry.primIndices.isEmpty())
        return;
    auto *path = static_cast<PathShape *>(entry.shape);
    QVector<int> indices = entry.primIndices;
    // Deletion runs from the highest index down so that the lower ones stay valid. Repeated
    // indices have to go first, or the second deletion would hit a neighbour.
    std::sort(indices.begin(), indices.end());
    indices.erase(std::unique(indices.begin(), indices.end()), indices.end());
    QVector<PathPrim> prims = path->prims.items();
    int b = -1;
    for (int i = indices.size() - 1; i >= 0; --i) {
        const int index = indices.at(i);
        if (index < 0 || index >= prims.size())
            continue;
        prims.remove(index);
        // b follows the primitive after the highest deleted one. With 6 primitives and indices 1
        // and 4, removing 4 sets b to 4 and removing 1 lowers it to 3, where the old primitive 5
        // now sits.
        b = b < 0 ? index : b - 1;
    }
    // No index was in range, so the path stays untouched.
    if (b < 0)
        return;
    path->prims.edit() = prims;
    // The piece after the last deleted primitive comes first, so an opened loop starts after
    // its gap.
    if (b != prims.size())
        path->setStartPrimitive(b);
    path->mergeDuplicateVertices();
    // Losing a primitive can open a path, so its stored closed state no longer holds.
    path->stateFlags |= Shape::closedStale | Shape::closedLoopStale;
    path->markChanged();
    path->notifyOwnerArray();
}

// Compares each primitive p of a shape with each q of the shapes later in the list. A q that p
// matches or covers is deleted, a p that lies within q is deleted instead, and a partial overlap
// shortens q.
void DuplicateFinder::removeOverlaps(float t, ProgressReporter *progress, int from, int to)
{
    const QHash<Shape *, int> position = positionsOf(shapes);
    ShapeGrid grid;
    grid.buildReporting(shapes, ShapeGrid::BoundingBoxes);
    const float t2 = t * t;
    QSet<Shape *> found;
    for (int j = 0; j < shapes.size(); ++j) {
        Shape *s = shapes.at(j);
        PathShape *sp = s ? s->toPath() : nullptr;
        if (sp) {
            Rect2 box = sp->boundingBox();
            box.grow(t);
            grid.queryOverlapping(box, found);
            const QVector<Shape *> candidates(found.begin(), found.end());
            const int sj = position.value(s, j);
            int k = 0;
            while (k < sp->prims.size()) {
                // Held by value, because the list it comes from may be edited further down.
                const PathPrim p = sp->prims.at(k);
                if (!sp->primIsValid(p)) {
                    ++k;
                    continue;
                }
                const Point2 a = sp->verts.at(p.start).pos, b = sp->verts.at(p.end).pos;
                bool restart = false;
                for (Shape *c : candidates) {
                    PathShape *qp = c ? c->toPath() : nullptr;
                    // Taking only later shapes means that a pair is worked once, from the earlier
                    // side.
                    if (c == s || !qp || position.value(c, -1) <= sj)
                        continue;
                    OverlapEntry pending{qp, {}};
                    bool nextCandidate = false;
                    for (int l = 0; l < qp->prims.size(); ++l) {
                        PathPrim q = qp->prims.at(l);
                        if (!qp->primIsValid(q))
                            continue;
                        const Point2 n = qp->verts.at(q.start).pos, e = qp->verts.at(q.end).pos;
                        if (((a - n).lengthSquared() < t2 && (b - e).lengthSquared() < t2)
                            || ((a - e).lengthSquared() < t2 && (b - n).lengthSquared() < t2)) {
                            pending.primIndices.append(l);
                            break;
                        }
                        float ta, tb;
                        const float da = ProjectPointOnLine(a, n, e, ta);
                        const float db = ProjectPointOnLine(b, n, e, tb);
                        // Both ends of p have to lie close to the line through q; otherwise the
                        // two cross or run apart.
                        if (!(da < t && db < t))
                            continue;
                        // p covers q in either direction: with q from 0 to 10 and p from -2 to 12,
                        // ta is -0.2 and tb is 1.2. q is only noted here, since deleting it now
                        // would shift the indices this loop is using.
                        if ((ta <= 0 && tb >= 1) || (ta >= 1 && tb <= 0)) {
                            pending.primIndices.append(l);
                            continue;
                        }
                        if (inUnit(ta) && inUnit(tb)) {
                            // The scan of this candidate ends here, so its noted deletions are
                            // applied first. Removing p renumbers the primitives of sp, so its
                            // scan starts again from 0.
                            removePrims(pending);
                            pending.primIndices.clear();
                            removePrims(OverlapEntry{sp, {k}});
                            restart = true;
                            break;
                        }
                        // Applying the noted deletions renumbers the candidate's primitives, and l
                        // would no longer name q, so the scan goes on with the next candidate.
                        if (!pending.primIndices.isEmpty()) {
                            removePrims(pending);
                            pending.primIndices.clear();
                            nextCandidate = true;
                            break;
                        }
                        bool moveStart;
                        float u;
                        // The four cases pick the end of q that p covers and the point to pull it
                        // back to. With q from 0 to 10 and p from -3 to 4, ta is -0.3 and tb is
                        // 0.4, so the start of q moves to 4. With p from 6 to 13, the end moves to
                        // 6.
                        if (ta < 0 && inUnit(tb)) {
                            moveStart = true;
                            u = tb;
                        } else if (inUnit(ta) && tb > 1) {
                            moveStart = false;
                            u = ta;
                        } else if (tb < 0 && inUnit(ta)) {
                            moveStart = true;
                            u = ta;
                        } else if (inUnit(tb) && ta > 1) {
                            moveStart = false;
                            u = tb;
                        } else {
                            // Both ends of p lie beyond the same end of q, so the pieces are in
                            // line but apart.
                            continue;
                        }
                        QVector<PathVertex> &verts = qp->verts.edit();
                        // The moved end gets a vertex of its own, so that a neighbouring primitive
                        // sharing the old one keeps its place.
                        PathVertex moved = verts.at(moveStart ? q.start : q.end);
                        moved.pos = Lerp(n, e, u);
                        verts.append(moved);
                        (moveStart ? q.start : q.end) = verts.size() - 1;
                        qp->prims.edit()[l] = q;
                        qp->invalidate();
                        qp->markChanged();
                    }
                    if (restart)
                        break;
                    if (!nextCandidate && !pending.primIndices.isEmpty())
                        removePrims(pending);
                }
                k = restart ? 0 : k + 1;
            }
        }
        if (progress)
            progress->setValue(j * (to - from) / shapes.size() + from);
    }
}

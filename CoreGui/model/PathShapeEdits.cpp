// Path edits that build on whole paths: appending, dashing, breaking apart, closing gaps,
// splitting long segments and leads.
#include "PathShape.h"

#include "CubicBezier.h"
#include "CubicBezierLength.h"
#include "DebugLog.h"
#include "LineHelpers.h"

#include <QDebug>

#include <cmath>
#include <limits>

namespace {

// Lines don't use their handles, so the handle slots carry the line's power instead. dash and
// subdivideLongSegments read it back from cp1.x of the start vertex, so a vertex made here can
// start further lines of the same power.
PathVertex lineVertex(Point2 pos, float power)
{
    return PathVertex(pos, Point2(power, 0.0f), Point2(power, 0.0f));
}

} // namespace

// Works on copies of both lists and assigns them at the end, so the other path stays unchanged.
// Equal vertices of the two paths are not shared here, and the other path's transform is not
// applied.
void PathShape::appendPath(const PathShape &other)
{
    QVector<PathVertex> v = verts.items();
    QVector<PathPrim> p = prims.items();
    // Must be read before the other vertices are added. With 4 vertices here, a primitive 0 to 1
    // of the other path becomes 4 to 5.
    const int shift = v.size();
    v += other.verts.items();
    for (PathPrim prim : other.prims) {
        prim.start += shift;
        prim.end += shift;
        p.append(prim);
    }
    verts = v;
    prims = p;
    invalidate();
}

// Walks the chords with two running values: whether the pattern is in a dash (lit) and how much of
// that dash or gap remains (left). Both carry over from one primitive to the next, so the pattern
// runs on round corners. With on 3, off 2 and a line of length 10, the dashes are 0 to 3 and 5 to
// 8.
PathShape *PathShape::dash(float on, float off, float start) const
{
    auto *out = new PathShape;
    out->copyBaseFrom(*this);
    // The vertices written below are already mapped to world coordinates; keeping the source
    // transform would place them twice.
    out->transform = Transform2();
    out->planFlags = planFlags & PathShape::carriedPlanFlags;
    out->planValue = planValue;
    out->planIndex = planIndex;
    out->invalidate();
    // Written as a negated comparison so that NaN is rejected along with zero and negative values.
    // The caller still gets a path, an empty one with the base state, and owns it like any other.
    if (!(on > 0.0f) || !std::isfinite(on) || !std::isfinite(off) || !std::isfinite(start))
        return out;
    if (!(off > 0.0f))
        off = 0.0f;
    const Transform2 world = worldTransform();
    double total = 0.0;
    for (const PathPrim &prim : prims) {
        if (primIsValid(prim))
            total += (world.map(verts.at(prim.end).pos) - world.map(verts.at(prim.start).pos))
                             .length();
    }
    // A bound on the pieces of one path: rather than fill memory with the dashes of a tiny
    // pattern along huge lines, the lines are cut whole.
    if (!std::isfinite(total) || total / double(std::min(on, off > 0.0f ? off : on)) > 2e6) {
        // With the largest float as dash length and no gap, left never runs out, so each chord
        // comes out as one line.
        on = std::numeric_limits<float>::max();
        off = 0.0f;
        start = 0.0f;
    }

    bool lit = true;
    float left = start > 0.0f ? start : on;
    // A path shorter than one period but at least two gaps long begins with the gap, which
    // overrides start. With on 10, off 2 and a total of 11, the gap covers 0 to 2 and the dash 2
    // to 11; otherwise the first dash would take 10 and leave only 1 of the gap.
    if (total < double(on + off) && total >= double(2.0f * off) && off > 0.0f) {
        lit = false;
        left = off;
    }
    QVector<PathVertex> v;
    QVector<PathPrim> p;
    for (const PathPrim &prim : prims) {
        if (!primIsValid(prim))
            continue;
        Point2 a = world.map(verts.at(prim.start).pos);
        const Point2 b = world.map(verts.at(prim.end).pos);
        // A line's power lives in its start vertex.
        const float power = verts.at(prim.start).cp1.x;
        float rest = (b - a).length();
        // Subtracting steps from an infinite length never brings it down, so the loop below would
        // not end.
        if (!std::isfinite(rest))
            continue;
        while (rest > 1e-6f) {
            const float step = std::min(left, rest);
            // Because a moves forward with each step, the fraction is taken of what is left, not
            // of the whole chord. From 0 to 10 with a step of 3 it is 1 - 7/10 = 0.3; the next
            // step of 2 starts at 3 and uses 1 - 5/7, which lands on 5.
            const Point2 c = Lerp(a, b, 1.0f - (rest - step) / (b - a).length());
            if (lit) {
                // A dash that bends round a corner, or follows the previous one without a gap,
                // reuses the last vertex. Either way the start is then the last vertex of the
                // list, which the indices size - 2 and size - 1 below rely on.
                if (v.isEmpty() || v.last().pos != a)
                    v.append(lineVertex(a, power));
                v.append(lineVertex(c, power));
                p.append(PathPrim{PathPrim::Line, v.size() - 2, v.size() - 1});
            }
            rest -= step;
            left -= step;
            a = c;
            // A remainder this small is rounding; treating it as used up avoids a sliver of a dash
            // or gap.
            if (left <= 1e-7f) {
                // Without a gap the pattern stays lit and only the length restarts, so the outline
                // is cut into abutting lines of length on.
                lit = !lit || !(off > 0.0f);
                left = lit ? on : off;
            }
        }
    }
    out->verts = v;
    out->prims = p;
    out->invalidate();
    return out;
}

namespace {

// Whether prim continues where before ends: by index, or at the same position.
bool continues(const PathShape &path, const PathPrim &before, const PathPrim &prim)
{
    // An invalid primitive counts as a break on both of its sides. The check has to come first, as
    // the position test reads both vertices.
    if (!path.primIsValid(before) || !path.primIsValid(prim))
        return false;
    return before.end == prim.start
        || path.verts.at(before.end).pos == path.verts.at(prim.start).pos;
}

} // namespace

// Follows the primitives in stored order and copies each run into fresh vertex and primitive
// lists, which flush hands to the piece. The setting and the tabs are put back only in the last
// loop, once all pieces are complete.
void PathShape::breakApart(QVector<Shape *> &out)
{
    const int n = prims.size();
    if (n == 0)
        return;
    // The walk starts after a break, so that a chain stored across the end of the list stays
    // one piece.
    int first = 0;
    // For the primitives 0 to 1, 1 to 2, 3 to 4, 4 to 0, the first break is at index 2, so the
    // walk goes 2, 3, 0, 1 and yields one piece. A closed loop has no break and starts at index 0.
    for (int i = 0; i < n; ++i) {
        if (!continues(*this, prims.at((i + n - 1) % n), prims.at(i))) {
            first = i;
            break;
        }
    }
    QVector<PathShape *> pieces;
    QVector<PathVertex> v;
    QVector<PathPrim> p;
    PathShape *piece = nullptr;
    int last = -1;          // the source vertex the current piece ends at
    // The same point as last, but as an index into v, the vertex list of the piece being built.
    // The two numberings differ, so both are tracked.
    int lastInPiece = -1;
    auto flush = [&]() {
        if (!piece)
            return;
        piece->verts = v;
        piece->prims = p;
        // A chain that passes a vertex twice shares it again; no cut setting yet, so this
        // is no change to the layer.
        piece->mergeDuplicateVertices();
        pieces.append(piece);
        piece = nullptr;
        v.clear();
        p.clear();
    };
    auto startPiece = [&]() {
        piece = new PathShape;
        piece->copyBaseFrom(*this);
        // The setting stays null while the piece is built and returns in the last loop. The tabs
        // start empty so that only those lying on this piece come back.
        piece->cutSetting = nullptr;
        piece->tabs[0].clear();
        piece->tabs[1].clear();
        piece->direction = direction;
        piece->planFlags = planFlags & PathShape::carriedPlanFlags;
        piece->planValue = planValue;
        piece->planIndex = planIndex;
        piece->scanAngle = scanAngle;
    };
    for (int k = 0; k < n; ++k) {
        const PathPrim &prim = prims.at((first + k) % n);
        // An invalid primitive ends the current piece and is dropped. Since flush leaves piece
        // null, the next valid primitive begins a new one.
        if (!primIsValid(prim)) {
            flush();
            last = -1;
            continue;
        }
        const PathVertex &a = verts.at(prim.start);
        // The null test must stay first: without a piece v is empty and lastInPiece names nothing.
        // The position comparison is exact, as in continues.
        if (!piece || (prim.start != last && a.pos != v.at(lastInPiece).pos)) {
            flush();
            startPiece();
            v.append(a);
            lastInPiece = 0;
            if (prim.start == startV)
                piece->startV = 0;
        } else if (prim.start != last) {
            // Met at the same position: the joint keeps its incoming handle and takes the
            // outgoing one, which on a line is the power of the line that starts there.
            v[lastInPiece].cp1 = a.cp1;
        }
        const PathVertex &b = verts.at(prim.end);
        int end;
        // Returning to the first point closes the piece by index instead of adding a second vertex
        // there. Vertex 0 takes only the incoming handle from b; its outgoing handle belongs to
        // the primitive that started the piece.
        if (b.pos == v.first().pos) {
            end = 0;
            v[0].cp2 = b.cp2;
        } else {
            v.append(b);
            end = v.size() - 1;
        }
        // A start vertex already found in this piece is kept; otherwise the marked source vertex
        // is translated to its index in the piece.
        if (prim.end == startV && piece->startV < 0)
            piece->startV = end;
        p.append(PathPrim{prim.kind, lastInPiece, end});
        lastInPiece = end;
        last = prim.end;
    }
    flush();
    const bool manual = (userFlags & tabEditMode) ? testUser(manualTabsEdit) : testUser(manualTabs);
    for (PathShape *s : qAsConst(pieces)) {
        // The pieces are new: their own tabs are stale, the layer's are not.
        s->setUser(changed, true);
        s->cutSetting = cutSetting;
        if (manual) {
            // The tight snap keeps the tabs that lie on this piece.
            QVector<Point2> kept;
            for (Point2 p : tabs[0]) {
                if (s->snapPointToOutline(p, 0.001f))
                    kept.append(p);
            }
            s->setTabs(kept, true);
        }
        out.append(s);
    }
}

// Edits copies of the lists and writes them back only when a gap was closed, so a false result
// leaves the path untouched. Gaps are measured in world coordinates, while the vertices are
// changed as stored.
bool PathShape::closeGaps(float maxGap, bool merge)
{
    if (prims.size() < 2)
        return false;
    // Below this a gap is rounding, closed by moving even when not merging.
    constexpr float tinyGap = 0.00025f;
    const Transform2 world = worldTransform();
    QVector<PathPrim> p = prims.items();
    QVector<PathVertex> v = verts.items();
    auto valid = [&](int i) { return i >= 0 && i < v.size(); };
    int chainStart = 0;
    bool closed = false;
    // The list grows by the bridges inserted on the way.
    for (int j = 0; j < p.size(); ++j) {
        // The first primitive is compared with the last one, so the gap that would close the whole
        // outline is looked at before the others.
        const int before = j == 0 ? p.size() - 1 : j - 1;
        const int end = p.at(before).end;
        const int start = p.at(j).start;
        if (end == start)
            continue;
        // Keeps separate loops from being linked. After 0 to 1, 1 to 2, 2 to 0, the next primitive
        // 3 to 4 sees end 0, which is the chain's start, so no bridge is drawn from 0 to 3.
        if (end == p.at(chainStart).start) {
            // The chain closed on its own start by index; the next one begins here.
            chainStart = j;
            continue;
        }
        if (!valid(end) || !valid(start))
            continue;
        const float gap = (world.map(v.at(end).pos) - world.map(v.at(start).pos)).length();
        // The negated form also skips a gap that is NaN.
        if (!(gap <= maxGap))
            continue;
        if (gap < tinyGap || merge) {
            // When merging, both sides meet halfway; otherwise the start vertex stays put and only
            // the end of the previous primitive moves to it.
            if (merge)
                v[start].pos = (v.at(start).pos + v.at(end).pos) * 0.5f;
            // The previous primitive now ends at this vertex, so its incoming handle has to come
            // along, or a cubic would bend towards the wrong handle.
            v[start].cp2 = v.at(end).cp2;
            p[before].end = start;
        } else {
            // For j = 0 the bridge from the last end to the first start goes to the front of the
            // list, and chainStart moves from 0 to 1 with the primitive it names.
            p.insert(j, PathPrim{PathPrim::Line, end, start});
            // The chain start names a primitive, which has moved up by one.
            if (chainStart >= j)
                ++chainStart;
            ++j; // past the bridge, which ends where the primitive after it starts
        }
        closed = true;
    }
    if (!closed)
        return false;
    prims = p;
    verts = v;
    // Needs both lists in place. It also clears out end vertices that no primitive uses after the
    // moves above.
    mergeDuplicateVertices();
    return true;
}

// The order of the three stages matters: removing short primitives first, then sharing equal
// vertices, then merging lines. The last stage recognises neighbours by a common vertex index,
// which the second stage provides. Lengths are compared in stored coordinates, without the
// transform.
bool PathShape::simplifyLines(float length)
{
    bool changed = false;
    // The vertex list is replaced on the way: sizes are read afresh.
    auto valid = [this](const PathPrim &p) {
        const int n = verts.size();
        return p.start >= 0 && p.start < n && p.end >= 0 && p.end < n;
    };
    // Short primitives; the first one stays, whatever its length.
    if (prims.size() >= 2) {
        const QVector<PathVertex> v = verts.items();
        QVector<PathPrim> p = prims.items();
        bool removed = false;
        // A curve is short only when its handles are near too: a loop has no chord at all.
        auto isShort = [&](const PathPrim &q) {
            const Point2 a = v.at(q.start).pos;
            if ((v.at(q.end).pos - a).length() > length)
                return false;
            return q.kind != PathPrim::Cubic
                   || ((v.at(q.start).cp1 - a).length() <= length && (v.at(q.end).cp2 - a).length() <= length);
        };
        // Runs backwards so that removing an entry does not shift the ones still to be visited.
        for (int i = p.size() - 1; i >= 1; --i) {
            const PathPrim shortOne = p.at(i);
            if (!valid(shortOne) || !isShort(shortOne))
                continue;
            // Bridges the hole by moving a neighbour's index. With 0 to 1, a short 1 to 2 and 2 to
            // 3, the first becomes 0 to 2 and the chain stays connected. When the previous
            // primitive isn't joined here, the next one is pulled back to the removed start
            // instead.
            if (p.at(i - 1).end == shortOne.start)
                p[i - 1].end = shortOne.end;
            else if (i + 1 < p.size() && p.at(i + 1).start == shortOne.end)
                p[i + 1].start = shortOne.start;
            p.remove(i);
            removed = true;
        }
        if (removed) {
            prims = p;
            changed = true;
        }
    }
    const int vertexCount = verts.size();
    mergeDuplicateVertices();
    if (verts.size() < vertexCount)
        changed = true;

    // Collinear neighbours joined at a shared vertex merge; the start vertex stays.
    constexpr float collinear = 0.001f;
    int merges = 0;
    // Repeats until a pass merges nothing, because a merged line may now be collinear with a
    // neighbour that this pass has already stepped over.
    for (bool merged = true; merged;) {
        merged = false;
        QVector<PathPrim> p = prims.items();
        const QVector<PathVertex> w = verts.items();
        for (int j = p.size() - 2; j >= 0;) {
            const PathPrim a = p.at(j);
            const PathPrim b = p.at(j + 1);
            // Lines only: a curve joined to a line would take the line's end as its handle.
            if (a.kind == PathPrim::Line && b.kind == PathPrim::Line && a.end == b.start && a.end != startV
                && valid(a) && valid(b)) {
                float t = 0.0f;
                const float d = ProjectPointOnLine(w.at(a.end).pos, w.at(a.start).pos, w.at(b.end).pos, t);
                // The range test on t keeps lines that double back. For points at 0, 10 and 5 on
                // one axis, the middle one projects to t = 2, beyond the end, and merging would
                // lose the stretch from 5 to 10.
                if (d < collinear && t >= 0.0f && t <= 1.0f) {
                    p[j].end = b.end;
                    p.remove(j + 1);
                    ++merges;
                    merged = true;
                    // Steps over the pair that includes the line just lengthened and leaves it to
                    // the next pass. Four collinear lines become two in the first pass and one in
                    // the second.
                    j -= 2;
                    continue;
                }
            }
            --j;
        }
        if (merged)
            prims = p;
    }
    if (merges > 0 && DebugLogging())
        qDebug() << "removed" << merges << "linear segs";
    return changed || merges > 0;
}

// Of several equally near starts the first wins, as the comparison is strict. An empty path also
// gives 0, so the result is an index only when there are primitives.
int PathShape::nearestStartPrimitive(Point2 p) const
{
    const Transform2 world = worldTransform();
    int best = 0;
    float bestDistance = 1e26f;
    for (int i = 0; i < prims.size(); ++i) {
        const PathPrim &prim = prims.at(i);
        if (!primIsValid(prim))
            continue;
        const float d = (world.map(verts.at(prim.start).pos) - p).length();
        if (d < bestDistance) {
            best = i;
            bestDistance = d;
        }
    }
    return best;
}

void PathShape::subdivideLongSegments(float maxLength)
{
    if (!(maxLength > 0.0f) || !std::isfinite(maxLength))
        return;
    QVector<PathVertex> v = verts.items();
    QVector<PathPrim> p;
    p.reserve(prims.size());
    bool changed = false;
    // A bound for the whole path keeps a tiny length from making millions of pieces out of
    // long lines; past it, primitives stay whole.
    float budget = 1e6f;
    for (const PathPrim &prim : prims) {
        if (!primIsValid(prim)) {
            p.append(prim);
            continue;
        }
        const PathVertex a = verts.at(prim.start);
        const Point2 to = verts.at(prim.end).pos;
        // Measured on the stored positions, so maxLength is in the path's own coordinates, not in
        // world ones.
        const float length = (to - a.pos).length();
        if (!std::isfinite(length) || length <= maxLength) {
            p.append(prim);
            continue;
        }
        const float wanted = std::ceil(length / maxLength);
        // Compared while still a float, so a huge quotient never reaches the conversion to int. A
        // length of 25 with a maximum of 10 wants 3 pieces, each about 8.33 long.
        if (wanted > budget) {
            p.append(prim);
            continue;
        }
        // The budget is shared by the whole path, but a primitive too costly for it does not stop
        // later, cheaper ones from being split.
        budget -= wanted;
        const int pieces = int(wanted);
        int from = prim.start;
        for (int k = 1; k < pieces; ++k) {
            v.append(lineVertex(Lerp(a.pos, to, float(k) / float(pieces)), a.cp1.x));
            p.append(PathPrim{PathPrim::Line, from, v.size() - 1});
            from = v.size() - 1;
        }
        // The last piece ends at the original vertex, so the next primitive stays joined by index.
        p.append(PathPrim{PathPrim::Line, from, prim.end});
        changed = true;
    }
    if (!changed)
        return;
    verts = v;
    prims = p;
    mergeDuplicateVertices();
}

namespace {

bool finitePoint(Point2 p)
{
    return std::isfinite(p.x) && std::isfinite(p.y);
}

// The arc's cubic segments flattened into one polyline, first point to last.
QVector<Point2> flatArc(const QVector<Point2> &segments, Point2 shift, float tolerance)
{
    QVector<Point2> points;
    QVector<Point2> flat;
    for (int k = 0; k + 3 < segments.size(); k += 4) {
        flat.clear();
        FlattenCubicBezier(segments.at(k) + shift, segments.at(k + 1) + shift,
                           segments.at(k + 2) + shift, segments.at(k + 3) + shift, tolerance,
                           flat);
        // Each segment after the first begins where the previous one ended, so its first point is
        // left out to avoid a line of no length.
        for (int i = points.isEmpty() ? 0 : 1; i < flat.size(); ++i)
            points.append(flat.at(i));
    }
    return points;
}

// An empty list counts as not finite. That is how addLeadInOut drops a lead whose arc produced no
// points.
bool allFinite(const QVector<Point2> &points)
{
    for (Point2 p : points)
        if (!finitePoint(p))
            return false;
    return !points.isEmpty();
}

} // namespace

// Each lead is worked out in world coordinates from the chord of the first or last primitive, then
// stored as plain lines: the lead-in before the existing primitives, the lead-out after them. New
// vertices go to the end of the list, so existing indices stay valid.
void PathShape::addLeadInOut(bool leadIn, bool leadOut, float length, float angleDegrees,
                             int type)
{
    if (!leadIn && !leadOut)
        return;
    const int n = prims.size();
    if (n == 0 || !std::isfinite(length) || !std::isfinite(angleDegrees) || (type != 0 && type != 1)) {
        invalidate();
        return;
    }
    // The turn goes to the outside of the outline whichever way it winds.
    const float degrees = signedArea() >= 0.0f ? -angleDegrees : angleDegrees;
    const float a = degrees * 0.017453292f;
    // A very small angle would make the arc radius, length / a, enormous, so such an arc is drawn
    // as a straight line.
    const bool straight = type == 0 || std::fabs(angleDegrees) < 0.1f;
    const float tolerance = flatteningTolerance();
    const Transform2 world = worldTransform();
    const Transform2 toLocal = world.inverted();
    constexpr float halfPi = 1.5707964f;
    const PathVertex filler;
    auto localVertex = [&](Point2 worldPos) {
        PathVertex v = filler;
        v.pos = world.isIdentity() ? worldPos : toLocal.map(worldPos);
        return v;
    };

    QVector<PathVertex> v = verts.items();
    QVector<PathPrim> p = prims.items();
    // Both are copied before the lead-in is put in front, so the lead-out attaches to the
    // outline's own last primitive.
    const PathPrim first = p.first();
    const PathPrim last = p.last();

    if (leadIn && primIsValid(first)) {
        const Point2 p0 = world.map(v.at(first.start).pos);
        const Point2 p1 = world.map(v.at(first.end).pos);
        const Point2 d = (p1 - p0).normalized();
        // The signs make (cos(base), -sin(base)) the direction opposite to d. For a first chord
        // along (1, 0), an angle of 0 and a length of 5, the lead starts 5 to the left of the
        // path's start and runs straight into it.
        const float base = std::atan2(d.y, -d.x);
        QVector<Point2> lead;
        if (straight) {
            lead.append(p0 + Point2(std::cos(base + a), -std::sin(base + a)) * length);
        } else {
            // Radius length / a: the arc is as long as the lead.
            QVector<Point2> arc;
            // The swept angle is a, and radius times angle gives the length back: for a length of
            // 10 and 90 degrees the radius is about 6.37 in size, and a quarter turn of it
            // measures 10.
            if (AppendArcBeziers(Point2(), length / a, halfPi - base - a, halfPi - base, arc) > 0) {
                // The arc is built around the origin and shifted so that its last point falls on
                // the path's start. That point is then removed, because the vertex first.start
                // already stands there.
                lead = flatArc(arc, p0 - arc.last(), tolerance);
                lead.removeLast();
            }
        }
        if (allFinite(lead)) {
            QVector<PathPrim> front;
            for (int i = 0; i < lead.size(); ++i) {
                v.append(localVertex(lead.at(i)));
                // After the append, v.size() is the index the next lead vertex will get. With 10
                // vertices and two lead points the lines are 10 to 11 and 11 to first.start.
                const int to = i + 1 < lead.size() ? v.size() : first.start;
                front.append(PathPrim{PathPrim::Line, v.size() - 1, to});
            }
            p = front + p;
        }
    }
    if (leadOut && primIsValid(last)) {
        const Point2 pe = world.map(v.at(last.end).pos);
        const Point2 ps = world.map(v.at(last.start).pos);
        // Points backwards along the last chord, so the opposite direction built from base
        // continues the travel past the end. The turn enters with the other sign than in the
        // lead-in.
        const Point2 d = (ps - pe).normalized();
        const float base = std::atan2(d.y, -d.x);
        QVector<Point2> lead;
        if (straight) {
            lead.append(pe + Point2(std::cos(base - a), -std::sin(base - a)) * length);
        } else {
            QVector<Point2> arc;
            const float from = -base - halfPi;
            if (AppendArcBeziers(Point2(), length / a, from, from + a, arc) > 0) {
                // Here the arc's first point is the one that meets the path, so it is shifted onto
                // the end and then dropped in favour of the vertex last.end.
                lead = flatArc(arc, pe - arc.first(), tolerance);
                lead.removeFirst();
            }
        }
        if (allFinite(lead)) {
            int previous = last.end;
            for (Point2 q : qAsConst(lead)) {
                v.append(localVertex(q));
                p.append(PathPrim{PathPrim::Line, previous, v.size() - 1});
                previous = v.size() - 1;
            }
        }
    }
    verts = v;
    prims = p;
    invalidate();
}

// A cubic takes its outgoing handle from the start vertex (cp1) and its incoming one from the end
// vertex (cp2). On false, out is left unwritten.
bool PathShape::bezierAt(int prim, Point2 out[4]) const
{
    if (prim < 0 || prim >= prims.size())
        return false;
    const PathPrim &p = prims.at(prim);
    if (p.kind != PathPrim::Cubic || !primIsValid(p))
        return false;
    out[0] = verts.at(p.start).pos;
    out[1] = verts.at(p.start).cp1;
    out[2] = verts.at(p.end).cp2;
    out[3] = verts.at(p.end).pos;
    return true;
}

// Splits the list into chains at each index break and compares the vertex with both ends of every
// open one. For 0 to 1, 1 to 2, 5 to 6, vertex 2 gives primitive 1 and vertex 5 gives primitive 2.
// On false, prim is left as it was.
bool PathShape::endPrimitiveAt(int vertex, int &prim) const
{
    const int n = prims.size();
    if (n < 2) {
        prim = 0;
        return true;
    }
    // Chains by index: a chain breaks where an end and the next start differ.
    int first = 0;
    for (int i = 0; i < n; ++i) {
        const bool last = i == n - 1 || prims.at(i).end != prims.at(i + 1).start;
        if (!last)
            continue;
        const bool closes = prims.at(i).end == prims.at(first).start;
        if (!closes) {
            if (prims.at(first).start == vertex) {
                prim = first;
                return true;
            }
            if (prims.at(i).end == vertex) {
                prim = i;
                return true;
            }
        }
        first = i + 1;
    }
    return false;
}

bool PathShape::allCornersAtMostRight() const
{
    const int n = prims.size();
    for (int i = 0; i < n; ++i) {
        const PathPrim &a = prims.at(i);
        const PathPrim &b = prims.at((i + 1) % n);
        if (a.kind != PathPrim::Line || b.kind != PathPrim::Line || !primIsValid(a)
            || !primIsValid(b))
            return false;
        const Point2 in = verts.at(a.end).pos - verts.at(a.start).pos;
        const Point2 out = verts.at(b.end).pos - verts.at(a.end).pos;
        // A positive dot product means a turn of less than 90 degrees: (1, 0) followed by (0, 1)
        // gives 0 and passes, followed by (1, 1) it gives 1 and fails. The second edge is measured
        // from a.end, so the primitives are taken as joined in list order.
        if (in.dot(out) > 0.0f)
            return false;
    }
    return true;
}

// Stops as soon as the sum reaches the length, which saves mapping the rest of a long path. The
// test sits inside the loop, so a path without valid primitives gives false even for a length of
// 0.
bool PathShape::chordLengthAtLeast(float length) const
{
    const Transform2 world = worldTransform();
    double sum = 0.0;
    for (const PathPrim &p : prims) {
        if (!primIsValid(p))
            continue;
        sum += double((world.map(verts.at(p.end).pos) - world.map(verts.at(p.start).pos)).length());
        if (sum >= double(length))
            return true;
    }
    return false;
}

// Probes a point just beside the middle of the chord. For an edge from (0, 0) to (0, 10) and a
// step along +X that is (0.001, 5). An edge parallel to the step is refused, since the probe would
// only slide along it.
bool PathShape::insideOn(int prim, Point2 step)
{
    if (!isClosed())
        return true;
    if (prim < 0 || prim >= prims.size() || !primIsValid(prims.at(prim)))
        return false;
    const Point2 a = verts.at(prims.at(prim).start).pos;
    const Point2 b = verts.at(prims.at(prim).end).pos;
    if (step.x != 0.0f && a.y == b.y)
        return false;
    if (step.y != 0.0f && a.x == b.x)
        return false;
    return containsPoint((a + b) * 0.5f + step);
}

bool PathShape::insideOnPlusX(int prim) { return insideOn(prim, Point2(0.001f, 0.0f)); }
bool PathShape::insideOnMinusX(int prim) { return insideOn(prim, Point2(-0.001f, 0.0f)); }
bool PathShape::insideOnPlusY(int prim) { return insideOn(prim, Point2(0.0f, 0.001f)); }
bool PathShape::insideOnMinusY(int prim) { return insideOn(prim, Point2(0.0f, -0.001f)); }

// The index is clamped, so one past the end appends. Inserting at 2 turns a primitive 1 to 2 into
// 1 to 3; no primitive uses the new vertex until the caller connects it.
void PathShape::insertVertex(const PathVertex &v, int index)
{
    index = qBound(0, index, verts.size());
    verts.edit().insert(index, v);
    for (PathPrim &p : prims.edit()) {
        if (p.start >= index)
            ++p.start;
        if (p.end >= index)
            ++p.end;
    }
}

bool PathShape::deleteVertex(int vertex, int &endingPrim, int &startingPrim, PathVertex &removed,
                             QVector<PathPrim> &removedPrims)
{
    endingPrim = -1;
    startingPrim = -1;
    removedPrims.clear();
    removed = PathVertex();
    // Nothing to delete still returns true, with both indices at -1 and no removed primitives.
    if (vertex < 0 || vertex >= verts.size())
        return true;
    for (int i = 0; i < prims.size() && (endingPrim < 0 || startingPrim < 0); ++i) {
        if (endingPrim < 0 && prims.at(i).end == vertex)
            endingPrim = i;
        if (startingPrim < 0 && prims.at(i).start == vertex)
            startingPrim = i;
    }
    // A primitive that both starts and ends at the vertex is counted once, as the ending one, so
    // it is removed rather than joined to itself.
    if (endingPrim == startingPrim)
        startingPrim = -1;
    removed = verts.at(vertex);
    QVector<PathPrim> &list = prims.edit();
    if (endingPrim >= 0 && startingPrim >= 0) {
        // Saved before the join and with the old vertex numbers, which is what restoreVertex needs
        // to put them back.
        removedPrims.append(list.at(endingPrim));
        removedPrims.append(list.at(startingPrim));
        PathPrim &joined = list[endingPrim];
        const PathPrim &next = list.at(startingPrim);
        // Two cubics keep the first one's outgoing and the second one's incoming handle, both
        // stored on the vertices that stay.
        joined.kind = joined.kind == next.kind ? joined.kind : PathPrim::Line;
        joined.end = next.end;
        list.remove(startingPrim);
    } else if (endingPrim >= 0 || startingPrim >= 0) {
        const int only = endingPrim >= 0 ? endingPrim : startingPrim;
        removedPrims.append(list.at(only));
        list.remove(only);
    }
    verts.edit().remove(vertex);
    // The mark is lost when its own vertex goes, which is why restoreVertex takes the old value as
    // an argument.
    if (startV == vertex)
        startV = -1;
    else if (startV > vertex)
        --startV;
    for (PathPrim &p : list) {
        if (p.start >= vertex)
            --p.start;
        if (p.end >= vertex)
            --p.end;
    }
    invalidate();
    markContentChanged();
    return true;
}

// Undoes deleteVertex in reverse: the surviving primitives are renumbered first, and only then do
// the saved ones, which still carry the old numbers, go back in.
void PathShape::restoreVertex(int vertex, int endingPrim, int startingPrim, const PathVertex &v,
                              const QVector<PathPrim> &removedPrims, int oldStartV)
{
    QVector<PathPrim> &list = prims.edit();
    for (PathPrim &p : list) {
        if (p.start >= vertex)
            ++p.start;
        if (p.end >= vertex)
            ++p.end;
    }
    verts.edit().insert(qBound(0, vertex, verts.size()), v);
    auto insertAt = [&list](int index, const PathPrim &p) {
        list.insert(qBound(0, index, list.size()), p);
    };
    if (removedPrims.size() >= 2) {
        // The starting primitive must go in before the ending one is overwritten, because
        // endingPrim is an index from before the deletion. For a triangle that lost vertex 0,
        // endingPrim is 2 and startingPrim 0; the joined line sits at 1 and returns to 2 only
        // after the insert at 0.
        insertAt(startingPrim, removedPrims.at(1));
        if (endingPrim >= 0 && endingPrim < list.size())
            list[endingPrim] = removedPrims.at(0);
    } else if (removedPrims.size() == 1) {
        if (endingPrim >= 0)
            insertAt(endingPrim, removedPrims.at(0));
        else if (startingPrim >= 0)
            insertAt(startingPrim, removedPrims.at(0));
    }
    startV = oldStartV;
    invalidate();
    markContentChanged();
}

bool PathShape::orderPrimitives()
{
    const int n = prims.size();
    if (n < 2)
        return true;
    const int vn = verts.size();
    // For each vertex, the primitive that starts or ends there, or -1. For 2 to 3, 0 to 1, 1 to 2,
    // the walk back from primitive 0 goes to 2 and then 1, and the new order is 1, 2, 0.
    QVector<int> startsAt(vn, -1), endsAt(vn, -1);
    for (int i = 0; i < n; ++i) {
        const PathPrim &p = prims.at(i);
        if (!primIsValid(p))
            return false;
        if (startsAt.at(p.start) >= 0 || endsAt.at(p.end) >= 0)
            return false;
        startsAt[p.start] = i;
        endsAt[p.end] = i;
    }
    // Back to the chain's start; a closed chain comes round to primitive 0 again.
    int head = 0;
    for (int steps = 0; steps < n; ++steps) {
        const int before = endsAt.at(prims.at(head).start);
        if (before < 0)
            break;
        head = before;
    }
    QVector<PathPrim> chain;
    chain.reserve(n);
    for (int i = head; i >= 0 && chain.size() < n; i = startsAt.at(prims.at(i).end))
        chain.append(prims.at(i));
    if (chain.size() != n)
        return false;
    prims.edit() = chain;
    return true;
}

double PathShape::length(const Transform2 *m) const
{
    const Transform2 world = m ? *m : worldTransform();
    double sum = 0.0;
    for (const PathPrim &p : prims) {
        if (!primIsValid(p))
            continue;
        if (p.kind != PathPrim::Cubic) {
            sum += double((world.map(verts.at(p.end).pos) - world.map(verts.at(p.start).pos)).length());
            continue;
        }
        // The control points are mapped before measuring, because an uneven scale changes a
        // curve's length by no single factor.
        sum += CubicBezierLength(cubicOf(p, world));
    }
    return sum;
}

// With v = 3 and d = 1, index 4 becomes 5 and 3 stays; with inclusive set, 3 becomes 4. Only the
// primitives are renumbered, while verts and startV stay as they are.
void PathShape::renumberVertices(int v, int d, bool inclusive)
{
    QVector<PathPrim> &p = prims.edit();
    for (PathPrim &x : p) {
        if (x.start > v || (inclusive && x.start == v))
            x.start += d;
        if (x.end > v || (inclusive && x.end == v))
            x.end += d;
    }
}

void PathShape::notifyFullChange()
{
    // Raised before the notifications, so an owner that queries the path while being told already
    // finds these bits set.
    stateFlags |= 0xEA;
    markChanged();
    childrenChanged();
    notifyOwnerArray();
}

// Fitting of arcs and straight lines to runs of short lines.
#include "PathShape.h"

#include "CubicBezier.h"
#include "DebugLog.h"
#include "LineHelpers.h"

#include <QDebug>

#include <cmath>

namespace {

// The longest run of lines one fitted line replaces.
constexpr int MaxRunPoints = 512;

} // namespace

namespace {

constexpr float twoPi = 6.2831855f;
constexpr float pi = 3.1415927f;

// Both fits index the vertices and their own bookkeeping arrays straight from the primitives, so a
// path with an invalid primitive is refused before either begins.
bool allValid(const PathShape &path)
{
    for (const PathPrim &p : path.prims)
        if (!path.primIsValid(p))
            return false;
    return true;
}

// New arrays built from an old path: each old vertex is copied once, on first use.
struct Rebuild
{
    // An entry of -1 in copyOf marks an old vertex that has not been copied yet. The path is held
    // by reference, so it may be overwritten only when the rebuild is complete.
    explicit Rebuild(const PathShape &path) : old(path), copyOf(path.verts.size(), -1) {}

    // Asking twice for the same old vertex gives the same new index, which keeps neighbouring
    // primitives joined.
    int copy(int i)
    {
        if (copyOf[i] < 0) {
            copyOf[i] = verts.size();
            verts.append(old.verts.at(i));
        }
        return copyOf[i];
    }
    // Appends the primitive with mapped indices; true when a vertex was copied for the
    // first time.
    bool copyPrim(const PathPrim &p)
    {
        // Has to be read before copy() fills in the indices, or it would be false every time.
        const bool fresh = copyOf[p.start] < 0 || copyOf[p.end] < 0;
        const int a = copy(p.start);
        const int b = copy(p.end);
        prims.append(PathPrim{p.kind, a, b});
        return fresh;
    }

    const PathShape &old;
    QVector<int> copyOf;
    QVector<PathVertex> verts;
    QVector<PathPrim> prims;
};

// The new index of the chosen start vertex; -1 when it did not survive.
int chosenStart(const Rebuild &r, int startV)
{
    return startV >= 0 && startV < r.copyOf.size() ? r.copyOf.at(startV) : -1;
}

bool isLine(const PathPrim &p)
{
    return p.kind == PathPrim::Line;
}

float angleOf(Point2 p, Point2 centre)
{
    // atan2 gives -pi to pi; the shift and the remainder bring this to 0 to 2 pi, so -90 degrees
    // becomes 270.
    const float a = std::atan2(p.y - centre.y, p.x - centre.x);
    return std::fmod(a + twoPi, twoPi);
}

// A fit that a run may keep: close enough, not tiny, turning by at most a quarter.
bool acceptable(const QVector<Point2> &points, float tolerance, Point2 &centre, float &radius,
                float &error, float &dot)
{
    FitCircle(points, centre, radius, error);
    const Point2 u = (points.first() - centre).normalized();
    const Point2 w = (points.last() - centre).normalized();
    // The cosine of the angle between the radii to the first and last points: 60 degrees gives 0.5
    // and passes, 120 degrees gives -0.5 and fails.
    dot = u.dot(w);
    return error <= tolerance && radius > 0.1f && dot >= 0.0f;
}

} // namespace

// Walks the primitives once, grows each run of lines for as long as one circle fits its points,
// and replaces the run with cubics along that circle. Other primitives are copied as they are. The
// new arrays are built beside the old ones, so a return of false leaves the path unchanged.
bool PathShape::fitCurves(float tolerance)
{
    const int n = prims.size();
    // The negated comparison also refuses a tolerance that is not a number.
    if (n < 3 || !allValid(*this) || !(tolerance >= 0.0f))
        return false;
    const bool closed = isClosed();
    Rebuild r(*this);
    QVector<bool> done(n, false);
    QVector<Point2> pts;
    bool madeArc = false;
    bool firstRun = true;

    int o = 0;
    // The walk ends when it comes round to a primitive already dealt with; guard bounds it in
    // addition.
    for (int guard = 0; guard <= n && !done.at(o); ++guard) {
        const PathPrim &cur = prims.at(o);
        if (!isLine(cur)) {
            r.copyPrim(cur);
            done[o] = true;
            o = (o + 1) % n;
            continue;
        }
        pts = {verts.at(cur.start).pos, verts.at(cur.end).pos};
        Point2 centre;
        float radius = 0.0f;
        float error = FitCircleFailed;
        // If the loop below tries no fit at all, -1 keeps the backward walk from starting.
        float dot = -1.0f;
        int a = o;
        // Consecutive primitives are taken as connected.
        // The chosen start of cutting stays a vertex: no run passes through it.
        for (int i = (o + 1) % n;
             i != o && isLine(prims.at(i)) && prims.at(i).start != startV; i = (i + 1) % n) {
            pts.append(verts.at(prims.at(i).end).pos);
            // The fit is tried with the new point included; when it is refused the point is taken
            // off again, so pts keeps matching the primitives o to a. The test of done stops a run
            // that has wrapped round into finished primitives.
            if (!acceptable(pts, tolerance, centre, radius, error, dot) || done.at(i)) {
                pts.removeLast();
                break;
            }
            a = i;
        }
        int runStart = o;
        // Primitive 0 may lie in the middle of a curve on a closed path, so the first run may also
        // grow backwards across the seam.
        if (firstRun && closed && error <= tolerance && dot >= 0.0f) {
            for (int j = (o + n - 1) % n;
                 j != a && isLine(prims.at(j)) && prims.at(j).end != startV; j = (j + n - 1) % n) {
                // Prepended so that the points stay in path order, which the direction of the arc
                // depends on.
                pts.prepend(verts.at(prims.at(j).start).pos);
                Point2 c;
                float rr, e, d;
                if (!acceptable(pts, tolerance, c, rr, e, d)) {
                    pts.removeFirst();
                    break;
                }
                runStart = j;
            }
        }
        firstRun = false;
        // Counts round the end of the list: with n = 10, runStart = 8 and a = 2 it gives (2 - 8 +
        // 10) % 10 + 1 = 5, for primitives 8, 9, 0, 1 and 2.
        const int count = (a - runStart + n) % n + 1;
        auto copySingle = [&](int k) {
            r.copyPrim(prims.at(k));
            done[k] = true;
        };
        if (count == 1) {
            copySingle(o);
            o = (o + 1) % n;
            continue;
        }
        // Fitted again because centre and radius may still come from a refused point, and the
        // backward walk put its fits into its own variables.
        FitCircle(pts, centre, radius, error);
        if (!(radius > 0.1f && radius < 5000.0f)) {
            // Only line o is given up; the walk goes on with the next line, which may start a run
            // of its own.
            copySingle(o);
            o = (o + 1) % n;
            continue;
        }
        const int firstVertex = prims.at(runStart).start;
        const int lastVertex = prims.at(a).end;
        // A run that returns to its first vertex has no two distinct ends to put an arc between,
        // so its lines are kept.
        if (firstVertex == lastVertex) {
            for (int k = runStart, left = count; left > 0; k = (k + 1) % n, --left)
                copySingle(k);
            o = (a + 1) % n;
            continue;
        }
        float a0 = angleOf(pts.first(), centre);
        // The direction is read from the first point that lies apart from the start.
        int second = 1;
        float a1 = angleOf(pts.at(second), centre);
        while (std::fabs(a1 - a0) < 0.0001f && second + 2 < pts.size())
            a1 = angleOf(pts.at(++second), centre);
        float a2 = angleOf(pts.last(), centre);
        // Takes the short way across angle zero. From a0 = 350 to a1 = 10 degrees the difference
        // is -340, so a1 becomes 370 and the arc is seen to turn by +20.
        if (a1 - a0 > pi)
            a1 -= twoPi;
        else if (a1 - a0 < -pi)
            a1 += twoPi;
        if (a1 - a0 >= 0.0f) {
            // Makes the end angle lie beyond the start in the direction of travel: with a0 = 350
            // and a2 = 40 degrees, a2 becomes 400 and the sweep is 50.
            if (a0 > a2)
                a2 += twoPi;
        } else if (a0 < a2) {
            // The falling case: a0 = 10 and a2 = 320 degrees become 370 and 320, a sweep of -50.
            a0 += twoPi;
        }
        QVector<Point2> arc;
        if (AppendArcBeziers(centre, radius, a0, a2, arc) == 0) {
            // No arc to put in their place: the lines stay rather than leave a gap.
            if (DebugLogging())
                qDebug() << "oops";
            for (int k = runStart, left = count; left > 0; k = (k + 1) % n, --left)
                copySingle(k);
            o = (a + 1) % n;
            continue;
        }
        for (int k = runStart, left = count; left > 0; k = (k + 1) % n, --left)
            done[k] = true;
        // The computed ends may be off by rounding; the exact path points keep the arc joined to
        // its neighbours.
        arc.first() = pts.first();
        arc.last() = pts.last();
        madeArc = true;

        int at;
        // The vertex already exists when the preceding primitive was copied. A new one keeps the
        // old cp2, the handle on its incoming side, because a cubic copied later may still end
        // here.
        if (r.copyOf[firstVertex] < 0) {
            PathVertex v = PathVertex(pts.first());
            v.cp2 = verts.at(firstVertex).cp2;
            r.copyOf[firstVertex] = r.verts.size();
            r.verts.append(v);
        }
        at = r.copyOf[firstVertex];
        for (int k = 0; k + 3 < arc.size(); k += 4) {
            // The points come in fours, as start, two handles and end. A piece that starts where
            // the last one ended shares its vertex; otherwise a new vertex is added.
            if (r.verts.at(at).pos != arc.at(k)) {
                r.verts.append(PathVertex(arc.at(k)));
                at = r.verts.size() - 1;
            }
            r.verts[at].cp1 = arc.at(k + 1);
            PathVertex end(arc.at(k + 3));
            end.cp2 = arc.at(k + 2);
            r.verts.append(end);
            r.prims.append(PathPrim{PathPrim::Cubic, at, r.verts.size() - 1});
            at = r.verts.size() - 1;
        }
        // If the last vertex was copied earlier, as can happen where a closed path meets its
        // beginning, the arc ends in a second vertex at the same place, which the seam step after
        // the loop can join.
        if (r.copyOf[lastVertex] < 0 && r.verts.at(at).pos == pts.last())
            r.copyOf[lastVertex] = at;
        // cp1 is the handle on the outgoing side, needed when the next primitive is a cubic.
        r.verts[at].cp1 = verts.at(lastVertex).cp1;
        o = (a + 1) % n;
    }
    if (!madeArc)
        return false;

    QVector<PathVertex> &v = r.verts;
    QVector<PathPrim> &p = r.prims;
    const int lastIndex = v.size() - 1;
    // The walk can leave the closing point twice, as the first and as the last vertex. Both are
    // joined into vertex 0 so that the path closes by index.
    if (lastIndex > 0 && !p.isEmpty() && v.at(lastIndex).pos == v.first().pos) {
        if (p.last().end == lastIndex) {
            p.last().end = 0;
            // The closing primitive now ends at vertex 0, so its incoming handle has to move there
            // too.
            v.first().cp2 = v.at(lastIndex).cp2;
            v.removeLast();
        } else if (p.last().start == lastIndex && p.last().end == 0 && p.size() > 1) {
            // Here the last primitive only links the two copies of the point and has no length; it
            // is dropped and the one before it is led to vertex 0.
            v.first().cp2 = v.at(lastIndex).cp2;
            v.removeLast();
            p.removeLast();
            p.last().end = 0;
        }
    }
    // A primitive left pointing at the removed vertex would be out of range.
    for (const PathPrim &q : qAsConst(p))
        if (q.start >= v.size() || q.end >= v.size())
            return false;
    startV = chosenStart(r, startV);
    if (startV >= v.size())
        startV = 0;     // the removed closing copy of vertex 0
    // The path is first changed here, after every check that can still return false.
    verts = v;
    prims = p;
    invalidate();
    return true;
}

namespace {

// Cubics whose handles lie within tolerance of their chord become lines.
bool straightenFlatCubics(PathShape *path, float tolerance)
{
    const Transform2 &m = path->transform;
    // Works on a copy of the list, which is put back only if a primitive changed.
    QVector<PathPrim> list = path->prims.items();
    bool changed = false;
    for (PathPrim &p : list) {
        if (p.kind != PathPrim::Cubic)
            continue;
        const CubicBezier c = path->cubicOf(p, m);
        // A cubic stays within the hull of its four points, so flat handles mean a flat curve. On
        // a chord from (0, 0) to (10, 0) with tolerance 0.05, handles at (3, 0.04) and (7, 0.02)
        // make it a line.
        if (PointSegmentDistance(c.p1, c.p0, c.p3) <= tolerance
            && PointSegmentDistance(c.p2, c.p0, c.p3) <= tolerance) {
            p.kind = PathPrim::Line;
            changed = true;
        }
    }
    if (changed) {
        path->prims = list;
        path->invalidate();
    }
    return changed;
}

} // namespace

// Straightens flat cubics first, so that the new lines can take part in the runs, then replaces
// each run of nearly straight lines by one line between its ends. Returns true when either step
// changed the path.
bool LineFit(PathShape *path, float tolerance)
{
    if (!path || !allValid(*path) || !(tolerance >= 0.0f))
        return false;
    const bool straightened = straightenFlatCubics(path, tolerance);
    const int n = path->prims.size();
    if (n < 3)
        return straightened;
    const bool closed = path->isClosed();
    const int vertexCount = path->verts.size();
    Rebuild r(*path);
    QVector<bool> doneVertex(vertexCount, false);
    QVector<bool> donePrim(n, false);
    QVector<Point2> pts;
    bool merged = false;
    bool firstRun = true;
    const auto &prims = path->prims;
    const auto &verts = path->verts;
    auto copyUnchanged = [&](int k) {
        if (r.copyPrim(prims.at(k)))
            doneVertex[prims.at(k).start] = true;
        donePrim[k] = true;
    };

    int f = 0;
    for (int guard = 0; guard <= n; ++guard) {
        // A start vertex already used up by a merged run also ends the walk, not only a finished
        // primitive.
        if (donePrim.at(f) || doneVertex.at(prims.at(f).start))
            break;
        const PathPrim &cur = prims.at(f);
        if (!isLine(cur)) {
            copyUnchanged(f);
            f = (f + 1) % n;
            continue;
        }
        pts = {verts.at(cur.start).pos, verts.at(cur.end).pos};
        int c = f;
        int h = cur.end;
        for (int i = f + 1;; ++i) {
            // Only a closed path may carry a run on from its last primitive to its first.
            if (i >= n) {
                if (!closed)
                    break;
                i -= n;
            }
            if (i == f)
                break;
            const PathPrim &q = prims.at(i);
            // The chosen start of cutting stays a vertex: no run passes through it.
            if (!isLine(q) || q.start != h || donePrim.at(i) || h == path->startV)
                break;
            pts.append(verts.at(q.end).pos);
            // Each step measures the whole run: a run ends at MaxRunPoints, so that a path of very
            // many short lines costs linear time, not quadratic.
            if (doneVertex.at(q.end) || pts.size() > MaxRunPoints || MaxChordDeviation(pts) > tolerance) {
                // Leaves pts with just the points of the accepted primitives f to c.
                pts.removeLast();
                break;
            }
            c = i;
            // The next line must start at this very vertex index; lying at the same position is
            // not enough.
            h = q.end;
        }
        int runStart = f;
        if (firstRun && closed) {
            // Lets a closed path lose a needless vertex at its seam. With vertices (5, 0), (10,
            // 0), (10, 10), (0, 10) and (0, 0), the first run takes in primitive 4 and becomes one
            // line from (0, 0) to (10, 0).
            for (int j = (f + n - 1) % n; j != c; j = (j + n - 1) % n) {
                const PathPrim &q = prims.at(j);
                if (!isLine(q) || q.end != prims.at(runStart).start || donePrim.at(j)
                    || q.end == path->startV)
                    break;
                pts.prepend(verts.at(q.start).pos);
                if (pts.size() > MaxRunPoints || MaxChordDeviation(pts) > tolerance) {
                    pts.removeFirst();
                    break;
                }
                runStart = j;
            }
        }
        firstRun = false;
        const int count = (c - runStart + n) % n + 1;
        const int firstVertex = prims.at(runStart).start;
        const int lastVertex = prims.at(c).end;
        if (count == 1) {
            copyUnchanged(f);
        } else if (firstVertex == lastVertex) {
            if (DebugLogging())
                qDebug() << "LineFit: How did we get here?";
            copyUnchanged(f);
            // Only primitive f was copied, so the walk has to resume right after it rather than
            // after the whole run.
            c = f;
        } else {
            // Marks the vertices by number from the first up to, but not including, the last,
            // which the next run still starts from. The countdown ends the loop after one full
            // round.
            for (int k = firstVertex, left = vertexCount; k != lastVertex && left > 0;
                 k = (k + 1) % vertexCount, --left)
                doneVertex[k] = true;
            for (int k = runStart, left = count; left > 0; k = (k + 1) % n, --left)
                donePrim[k] = true;
            // Only the two ends are copied; the inner vertices are not referred to again by this
            // run and so drop out of the new arrays.
            const int a = r.copy(firstVertex);
            const int b = r.copy(lastVertex);
            r.prims.append(PathPrim{PathPrim::Line, a, b});
            merged = true;
        }
        f = (c + 1) % n;
    }
    // Without a merge the rebuilt arrays are discarded, and the path keeps whatever the
    // straightening made of it.
    if (merged) {
        // Primitives the walk never reached (vertex numbers out of order) are kept as they are.
        for (int k = 0; k < n; ++k)
            if (!donePrim.at(k))
                r.copyPrim(prims.at(k));
        path->startV = chosenStart(r, path->startV);
        path->verts = r.verts;
        path->prims = r.prims;
        path->invalidate();
    }
    return straightened || merged;
}

/*
 * Rounds the corners of selected paths, rectangles and polygons, and takes out roundings that lie
 * between two lines. Pointer moves run refresh(), which finds the nearest node or segment, tests
 * the corner as two straight lines, then as a general one, and stores the outcome in member
 * fields. mouseDown() records what was hit; mouseUp() and the F key commit through the undo
 * manager. The commit steps read the stored fields, so a hover pass over the same corner has to
 * come first. Geometry is worked out in world coordinates, so the radius ignores shape scaling.
 */
#include "FilletTool.h"

#include "CanvasViewState.h"
#include "CanvasHost.h"
#include "CubicBezier.h"
#include "DebugLog.h"
#include "EditWindow.h"
#include "LaserEvent.h"
#include "LineHelpers.h"
#include "NodePickers.h"
#include "PathShape.h"
#include "Prefs.h"
#include "ProgramPointers.h"
#include "ProjectDocument.h"
#include "SegmentHit.h"
#include "SelectionTool.h"
#include "ShapeList.h"
#include "UndoConvertToPath.h"
#include "UndoFilletCorner.h"
#include "UndoManager.h"
#include "UndoRemoveFillet.h"
#include "UndoReplaceShapes.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QPainter>

#include <cmath>

namespace {

constexpr float Pi = 3.14159265358979f;

// Converts the pick radius from screen pixels to world units, so the reach looks the same at any
// zoom.
float pickRadius(const CanvasViewState &view)
{
    return view.nodePickRadius * view.mmPerPixel();
}

float dot(Point2 p, Point2 q)
{
    return p.x * q.x + p.y * q.y;
}

// A zero-length vector comes back as (0, 0) instead of being divided by zero.
Point2 unit(Point2 v)
{
    const float len = std::sqrt(v.x * v.x + v.y * v.y);
    return len > 0.0f ? Point2(v.x / len, v.y / len) : Point2(0, 0);
}

float angleOf(Point2 p, Point2 centre)
{
    return std::atan2(p.y - centre.y, p.x - centre.x);
}

bool cornerKind(const Shape *s)
{
    const int k = s->type();
    return k == Shape::Kind_Path || k == Shape::Kind_Rect || k == Shape::Kind_Polygon;
}

// The corner of two lines: centre and tangent points; false when a tangent point falls off
// its side.
struct LineCorner
{
    // V is the corner, A and B the far ends of its sides. u1 and u2 point from V towards A and B,
    // and T1 and T2 belong to those same sides.
    Point2 A, V, B, u1, u2, C, T1, T2;
    float crossU = 0.0f;
};

// A positive radius puts the centre on the bisector. With V (0, 0), A (10, 0), B (0, 10) and r =
// 2, C is (2, 2), T1 (2, 0) and T2 (0, 2). Otherwise V itself is the centre and the tangent points
// sit |r| along each side, which scoops the corner out.
void tangentPoints(LineCorner &k, float r)
{
    k.u1 = unit(k.A - k.V);
    k.u2 = unit(k.B - k.V);
    k.crossU = k.u2.cross(k.u1);
    if (r > 0.0f) {
        // Rounding can push the dot product of two unit vectors slightly past 1, where acos
        // returns NaN, hence the clamp.
        const float theta = std::acos(std::max(-1.0f, std::min(1.0f, dot(k.u1, k.u2))));
        k.C = k.V + unit(k.u1 + k.u2) * (r / std::sin(theta / 2.0f));
        // The turn direction decides which perpendicular leads from the centre back to the side;
        // the other one would land on the far side of the circle.
        if (k.crossU < 0.0f) {
            k.T1 = k.C + Point2(k.u1.y, -k.u1.x) * r;
            k.T2 = k.C + Point2(-k.u2.y, k.u2.x) * r;
        } else {
            k.T1 = k.C + Point2(-k.u1.y, k.u1.x) * r;
            k.T2 = k.C + Point2(k.u2.y, -k.u2.x) * r;
        }
    } else {
        k.C = k.V;
        k.T1 = k.V + k.u1 * std::fabs(r);
        k.T2 = k.V + k.u2 * std::fabs(r);
    }
}

// Fails when the radius is too big for a side: at a right angle with sides of 10, r = 2 fits, but
// r = 12 puts the tangent points beyond the far ends.
bool tangentsOnSides(const LineCorner &k)
{
    float t1 = 0, t2 = 0;
    ProjectPointOnLine(k.T1, k.A, k.V, t1);
    ProjectPointOnLine(k.T2, k.B, k.V, t2);
    return t1 >= 0.0f && t1 <= 1.0f && t2 >= 0.0f && t2 <= 1.0f;
}

// Adds the interior points in order of parameter: left half, midpoint, right half. The end points
// are left to the caller, and points and params grow in step. Even a flat piece contributes its
// midpoint.
void flattenStep(const Point2 c[4], float t0, float t1, int depth, bool first,
                 QVector<Point2> &points, QVector<float> &params)
{
    constexpr float Tol = 0.02f;
    if (depth >= 10) {
        if (DebugLogging())
            qDebug("subDiv depth >= 10 - this is probably bad");
        return;
    }
    const auto halves = HalveCubicBezier(CubicBezier(c[0], c[1], c[2], c[3]));
    const Point2 m = halves.first.p3;
    const float tm = (t0 + t1) / 2.0f;
    const Point2 mid = (c[0] + c[3]) * 0.5f;
    const Point2 dev = m - mid;
    bool split = dev.x * dev.x + dev.y * dev.y > Tol * Tol;
    // An S-shaped curve can have its midpoint right on the chord and look flat, so the first level
    // also measures how far the handles stand off. The chord must have some length for that
    // distance to mean anything.
    if (!split && first) {
        const Point2 chord = c[3] - c[0];
        if (chord.x * chord.x + chord.y * chord.y > Tol * Tol
            && (PointLineDistance(c[1], c[0], c[3]) > Tol
                || PointLineDistance(c[2], c[0], c[3]) > Tol))
            split = true;
    }
    if (!split) {
        points.append(m);
        params.append(tm);
        return;
    }
    const Point2 a[4] = {halves.first.p0, halves.first.p1, halves.first.p2, halves.first.p3};
    const Point2 b[4] = {halves.second.p0, halves.second.p1, halves.second.p2, halves.second.p3};
    flattenStep(a, t0, tm, depth + 1, false, points, params);
    points.append(m);
    params.append(tm);
    flattenStep(b, tm, t1, depth + 1, false, points, params);
}

} // namespace

// The host's radius control is shown for as long as the tool lives; the destructor hides it again.
FilletTool::FilletTool(EditWindow *canvas) : UITool(canvas)
{
    if (canvas && canvas->host())
        canvas->host()->setFilletRadiusVisible(true);
}

FilletTool::~FilletTool()
{
    if (canvas && canvas->host())
        canvas->host()->setFilletRadiusVisible(false);
}

// Without a canvas or host the radius is 0, which the corner checks and the rounding methods treat
// as nothing to do.
float FilletTool::radius() const
{
    return canvas && canvas->host() ? canvas->host()->filletRadius() : 0.0f;
}

QVector<Shape *> FilletTool::eligible() const
{
    QVector<Shape *> out;
    for (Shape *s : CurrentSelectionShapes())
        if (s && !s->testUser(Shape::locked) && !s->isHidden() && cornerKind(s))
            out.append(s);
    return out;
}

// Nodes and segments are searched separately, and each limit is carried from shape to shape so
// that the closest hit wins. Rectangles and polygons offer nodes only; segments come from real
// paths.
FilletTool::Near FilletTool::findNear(Point2 p, bool nodes, bool paths) const
{
    Near n;
    const float reach = pickRadius(viewState());
    // The node search works with squared distances and the segment search with plain ones, which
    // is why only best needs a square root at the end.
    float best = reach * reach;
    float distance = reach;
    NodeRef node;
    SegmentHit hit;
    for (Shape *s : eligible()) {
        if (nodes && NearestNodeOfShape(p, s, node, best)) {
            n.nodeShape = s;
            n.vertex = node.vertexIndex;
        }
        if (paths && s->type() == Shape::Kind_Path && s->toPath()->prims.size() > 0
            && NearestSegmentOfShape(p, s, hit, distance)) {
            n.pathShape = s;
            n.primitive = hit.primitive;
        }
    }
    if (n.nodeShape)
        n.nodeDistance = std::sqrt(best);
    if (n.pathShape)
        n.pathDistance = distance;
    return n;
}

// A cubic takes its handles from cp1 of the start vertex and cp2 of the end vertex. For a line the
// handles repeat the end points, so out[0] and out[3] can be used for either kind.
void FilletTool::worldPrim(PathShape *path, int prim, Point2 out[4], bool &cubic) const
{
    const Transform2 w = path->worldTransform();
    const PathPrim &p = path->prims.at(prim);
    const PathVertex &a = path->verts.at(p.start);
    const PathVertex &b = path->verts.at(p.end);
    cubic = p.kind == PathPrim::Cubic;
    out[0] = w.map(a.pos);
    out[3] = w.map(b.pos);
    out[1] = cubic ? w.map(a.cp1) : out[0];
    out[2] = cubic ? w.map(b.cp2) : out[3];
}

// Judges the corner between two straight sides without changing anything. Any answer but
// Hover_CanRound makes refresh() go on to generalCorner().
int FilletTool::checkLineCorner(Shape *shape, int vertex, float r)
{
    if (!shape || !cornerKind(shape) || r == 0.0f)
        return Hover_Nothing;
    PathShape *path = shape->toPath();
    if (!path)
        return Hover_Nothing;
    const int n = path->prims.size();
    if (n < 2 || path->verts.size() < 3 || vertex < 0 || vertex >= path->verts.size())
        return Hover_Nothing;
    // The last primitive is the fallback. For the first vertex of an open path it does not join up
    // with primitive 0, so the start/end comparison below rejects the pair.
    int e = n - 1;
    for (int i = 0; i < n - 1; ++i)
        if (path->prims.at(i).end == vertex) {
            e = i;
            break;
        }
    const int f = (e + 1) % n;
    const PathPrim &pe = path->prims.at(e), &pf = path->prims.at(f);
    if (pf.start != pe.end || !path->primIsValid(pe) || !path->primIsValid(pf))
        return Hover_Nothing;
    if (pe.kind == PathPrim::Cubic || pf.kind == PathPrim::Cubic)
        return Hover_Curved;
    const Transform2 w = shape->worldTransform();
    LineCorner k;
    k.A = w.map(path->verts.at(pe.start).pos);
    k.V = w.map(path->verts.at(vertex).pos);
    k.B = w.map(path->verts.at(pf.end).pos);
    // Sides within about 0.8 degrees of straight or of folding back are refused: the bisector
    // vanishes in the first case, and the sine in tangentPoints() goes to zero in the second.
    if (std::fabs(dot(unit(k.A - k.V), unit(k.B - k.V))) >= 0.9999f)
        return Hover_Nothing;
    tangentPoints(k, r);
    return tangentsOnSides(k) ? Hover_CanRound : Hover_NoRoom;
}

// Tells which side of the path the fillet centre lies on, where u leaves the corner and v arrives
// at it. Leaving towards (10, 0) and arriving from (0, 10) gives a cross product of 1, so false.
bool FilletTool::cornerSide(PathShape *path, int u, int v) const
{
    Point2 cu[4], cv[4];
    bool cubicU = false, cubicV = false;
    worldPrim(path, u, cu, cubicU);
    worldPrim(path, v, cv, cubicV);
    const Point2 corner = cu[0];
    // A curve is sampled 15% of its parameter range away from the corner, at 0.85 for v because v
    // ends there. This gives a usable direction even if a handle sits on the corner.
    const Point2 d1 = unit((cubicU ? CubicBezierPoint(cu[0], cu[1], cu[2], cu[3], 0.15f) : cu[3])
                           - corner);
    const Point2 d2 = unit((cubicV ? CubicBezierPoint(cv[0], cv[1], cv[2], cv[3], 0.85f) : cv[0])
                           - corner);
    return d1.cross(d2) < 0.0f;
}

void FilletTool::flattenCurve(const Point2 c[4], QVector<Point2> &points, QVector<float> &params)
{
    points.append(c[0]);
    params.append(0.0f);
    flattenStep(c, 0.0f, 1.0f, 0, true, points, params);
    points.append(c[3]);
    params.append(1.0f);
}

// Appends the primitive shifted sideways by r, as pieces that remember their parameter range. With
// forward false it is walked from end to start, so both sides of a corner run outwards from it and
// startT is greater than endT.
void FilletTool::offsetPrimitive(PathShape *path, int prim, bool forward, bool side, float r,
                                 QVector<FilletOffsetSegment> &out) const
{
    Point2 c[4];
    bool cubic = false;
    worldPrim(path, prim, c, cubic);
    QVector<Point2> pts;
    QVector<float> ts;
    if (!cubic) {
        pts = {c[0], c[3]};
        ts = {0.0f, 1.0f};
    } else {
        flattenCurve(c, pts, ts);
    }
    if (!forward) {
        std::reverse(pts.begin(), pts.end());
        std::reverse(ts.begin(), ts.end());
    }
    // Walking backwards flips the normal, so the sign flips too and both offsets land on the same
    // side of the path. For a corner at (0, 0) with sides to (10, 0) and (0, 10) and r = 2, they
    // cross at (2, 2).
    const float distance = forward ? (side ? r : -r) : (side ? -r : r);
    auto normalAt = [&](float t, float other, Point2 segmentDir) {
        Point2 d = segmentDir;
        if (cubic) {
            d = CubicBezierTangent(c[0], c[1], c[2], c[3], t);
            // The tangent vanishes where a handle coincides with its node, so the direction is
            // taken a tenth of the way towards the other end of the piece.
            if (std::sqrt(d.x * d.x + d.y * d.y) < 1e-4f)
                d = CubicBezierTangent(c[0], c[1], c[2], c[3], t + (other - t) * 0.1f);
            d = unit(d);
            const Point2 nrm(d.y, -d.x);
            return forward ? nrm : Point2(-nrm.x, -nrm.y);
        }
        return Point2(d.y, -d.x);
    };
    for (int i = 0; i + 1 < pts.size(); ++i) {
        FilletOffsetSegment s;
        s.start = pts.at(i);
        s.end = pts.at(i + 1);
        s.startT = ts.at(i);
        s.endT = ts.at(i + 1);
        s.primitive = prim;
        const Point2 d = unit(s.end - s.start);
        s.offsetStart = s.start + normalAt(s.startT, s.endT, d) * distance;
        s.offsetEnd = s.end + normalAt(s.endT, s.startT, d) * distance;
        out.append(s);
    }
}

float FilletTool::primitiveParameterNear(PathShape *path, int prim, Point2 p) const
{
    Point2 c[4];
    bool cubic = false;
    worldPrim(path, prim, c, cubic);
    if (!cubic) {
        float t = 0;
        ProjectPointOnLine(p, c[0], c[3], t);
        return t;
    }
    return NearestBezierParameter(p, c[0], c[1], c[2], c[3]);
}

// Finds a circle of radius r that touches the path on both sides of the corner, curves included.
// The sides are offset by r, and the crossing of the offsets is the centre. Only positive radii
// are handled, so scooped corners need two straight sides.
int FilletTool::generalCorner(Shape *shape, int vertex, float r)
{
    if (!shape || !cornerKind(shape) || r <= 0.0f)
        return Hover_Nothing;
    PathShape *path = shape->toPath();
    if (!path)
        return Hover_Nothing;
    const int n = path->prims.size();
    if (n < 2 || path->verts.size() < 2)
        return Hover_Nothing;
    for (const PathPrim &p : path->prims)
        if (!path->primIsValid(p))
            return Hover_Nothing;
    const bool closed = shape->isClosed();
    int u = n - 1;
    for (int i = 0; i < n - 1; ++i)
        if (path->prims.at(i).start == vertex) {
            u = i;
            break;
        }
    int v = u - 1;
    // Primitive 0 has a predecessor only on a closed path, where the last primitive leads into it.
    if (v < 0) {
        if (!closed)
            return Hover_NoRoom;
        v = n - 1;
    }
    const bool side = cornerSide(path, u, v);
    QVector<FilletOffsetSegment> A, B;
    int cu = 0, cv = 0;
    bool more = true;
    auto segmentGap = [](const FilletOffsetSegment &a, const FilletOffsetSegment &b) {
        return std::min(std::min(PointSegmentDistance(a.offsetStart, b.offsetStart, b.offsetEnd),
                                 PointSegmentDistance(a.offsetEnd, b.offsetStart, b.offsetEnd)),
                        std::min(PointSegmentDistance(b.offsetStart, a.offsetStart, a.offsetEnd),
                                 PointSegmentDistance(b.offsetEnd, a.offsetStart, a.offsetEnd)));
    };
    // The search widens outwards from the corner, so a fillet may swallow short primitives next to
    // it. Each round adds one primitive ahead and, while any are left, at least one behind, then
    // tests the collected pieces against each other. cu and cv count the primitives used.
    for (;;) {
        offsetPrimitive(path, u, true, side, r, A);
        ++cu;
        int next = u + 1;
        if (next >= n) {
            if (closed)
                next = 0;
            else
                more = false;
        }
        if (v >= 0) {
            int k = cu + cv;
            for (;;) {
                offsetPrimitive(path, v, false, side, r, B);
                ++cv;
                ++k;
                --v;
                if (v < 0)
                    v = closed ? n - 1 : -1;
                if (k >= n || v < 0 || A.isEmpty() || B.isEmpty())
                    break;
                // Keeps going backwards while the newest pieces are closer than a fillet's
                // diameter, since a crossing may still be near. The negated test also stops on
                // NaN.
                if (!(segmentGap(A.last(), B.last()) < 2.0f * r))
                    break;
            }
        }
        for (const FilletOffsetSegment &a : qAsConst(A)) {
            for (const FilletOffsetSegment &b : qAsConst(B)) {
                // On a closed path the two walks can overlap and reach the same primitive, which
                // forms no corner with itself.
                if (a.primitive == b.primitive)
                    continue;
                const Rect2 ba(a.offsetStart, a.offsetEnd), bb(b.offsetStart, b.offsetEnd);
                if (!ba.intersects(bb))
                    continue;
                Point2 centre;
                if (!LineIntersection(a.offsetStart, a.offsetEnd, b.offsetStart, b.offsetEnd,
                                      centre))
                    continue;
                const Point2 da = a.offsetEnd - a.offsetStart, db = b.offsetEnd - b.offsetStart;
                const float den = da.cross(db);
                float ta = 0.0f, tb = 0.0f;
                if (den != 0.0f) {
                    ta = (b.offsetStart - a.offsetStart).cross(db) / den;
                    tb = (b.offsetStart - a.offsetStart).cross(da) / den;
                }
                // ta and tb are the positions of the crossing along the two pieces; outside 0 to 1
                // it lies on their extensions and is no real centre.
                if (ta < 0.0f || ta > 1.0f || tb < 0.0f || tb > 1.0f)
                    continue;
                // These fields are the input of roundGeneralCorner() and are written only on
                // success, so they count for this corner only after Hover_CanRound.
                m_centre = a.offsetStart + da * ta;
                m_afterPrim = a.primitive;
                m_beforePrim = b.primitive;
                m_side = side;
                Point2 ca[4], cb[4];
                bool cubicA = false, cubicB = false;
                worldPrim(path, a.primitive, ca, cubicA);
                worldPrim(path, b.primitive, cb, cubicB);
                // A line's offset is parallel to it, so the position carries over directly: ta =
                // 0.2 gives 0.2, while tb = 0.2 on a line walked backwards gives 0.8. A curve's
                // offset is only approximated by chords, so its nearest parameter is looked up
                // instead.
                m_afterT = cubicA ? primitiveParameterNear(path, a.primitive, m_centre)
                                  : a.startT + (a.endT - a.startT) * ta;
                m_beforeT = cubicB ? primitiveParameterNear(path, b.primitive, m_centre)
                                   : b.startT + (b.endT - b.startT) * tb;
                return Hover_CanRound;
            }
        }
        u = next;
        if (!(cu + cv < n && more))
            break;
    }
    return Hover_NoRoom;
}

// Rectangles and polygons are first turned into a path, in one undo group with the rounding so
// that a single undo reverts both. The vertex index was checked against toPath(), so the converted
// path must number its corners the same way.
bool FilletTool::roundCorner(Shape *shape, int vertex)
{
    if (!shape)
        return false;
    if (shape->type() == Shape::Kind_Path)
        return roundLineCorner(static_cast<PathShape *>(shape), vertex);
    if (shape->type() != Shape::Kind_Rect && shape->type() != Shape::Kind_Polygon)
        return false;
    GlobalUndoManager.beginGroup();
    GlobalUndoManager.setGroupName(QCoreApplication::translate("FilletTool", "Radius corner"));
    auto *convert = new UndoConvertToPath(shape);
    GlobalUndoManager.addUndo(convert);
    bool done = false;
    if (convert->pieces().size() == 1 && convert->pieces().first()->type() == Shape::Kind_Path)
        done = roundLineCorner(static_cast<PathShape *>(convert->pieces().first()), vertex);
    GlobalUndoManager.endGroup();
    // The conversion alone is no rounding.
    if (!done)
        GlobalUndoManager.undo();
    return done;
}

// m_twoLine, set by the last refresh(), selects the method. The two-line case recomputes the
// corner from the current radius, while the general case reuses the stored centre and parameters.
bool FilletTool::roundLineCorner(PathShape *path, int vertex)
{
    const float r = radius();
    if (r == 0.0f || !path)
        return false;
    if (!m_twoLine)
        return roundGeneralCorner(path);
    const int n = path->prims.size();
    int c = -1;
    for (int i = 0; i < n; ++i)
        if (path->prims.at(i).end == vertex) {
            c = i;
            break;
        }
    if (c < 0)
        return false;
    const int d = (c + 1) % n;
    const PathPrim &pc = path->prims.at(c), &pd = path->prims.at(d);
    if (pd.start != pc.end || pc.kind != PathPrim::Line || pd.kind != PathPrim::Line
        || !path->primIsValid(pc) || !path->primIsValid(pd))
        return false;
    const Transform2 w = path->worldTransform();
    LineCorner k;
    k.A = w.map(path->verts.at(pc.start).pos);
    k.V = w.map(path->verts.at(vertex).pos);
    k.B = w.map(path->verts.at(pd.end).pos);
    tangentPoints(k, r);
    if (!tangentsOnSides(k))
        return false;
    const bool negative = r < 0.0f;
    const Point2 centre = negative ? k.V : k.C;
    float a, b;
    bool aToB;
    // The four cases pick start and end so that the finished points run from T1 to T2, the
    // direction in which the path passes the corner.
    if (!negative) {
        if (k.crossU >= 0.0f) {
            a = angleOf(k.T2, centre);
            b = angleOf(k.T1, centre);
            aToB = false;
        } else {
            a = angleOf(k.T1, centre);
            b = angleOf(k.T2, centre);
            aToB = true;
        }
    } else if (k.crossU >= 0.0f) {
        a = angleOf(k.T1, centre);
        b = angleOf(k.T2, centre);
        aToB = false;
    } else {
        a = angleOf(k.T2, centre);
        b = angleOf(k.T1, centre);
        aToB = true;
    }
    if (a > Pi)
        a -= 2 * Pi;
    // Lowering b by a full turn keeps the sweep from b to a between 0 and 360 degrees. With centre
    // (2, 2), T1 at -90 and T2 at 180, b becomes -180 and the arc spans 90 degrees instead of 270.
    if (b > a)
        b -= 2 * Pi;
    QVector<Point2> points;
    if (aToB)
        AppendArcBeziers(centre, std::fabs(r), a, b, points);
    else
        AppendArcBeziers(centre, std::fabs(r), b, a, points);
    // For a scooped corner the arc was built from T2 to T1, so it is turned round here.
    if (negative)
        std::reverse(points.begin(), points.end());
    if (points.isEmpty())
        return false;
    // The arc was built in world coordinates, but the path stores its vertices in its own.
    const Transform2 back = w.inverted();
    for (Point2 &p : points)
        p = back.map(p);
    GlobalUndoManager.addUndo(new UndoFilletCorner(path, c, points));
    return true;
}

// Works on a clone: both primitives are cut at their tangent points, everything between them is
// dropped and the arc goes in its place. The source is left alone until the undo command swaps the
// shapes.
bool FilletTool::roundGeneralCorner(PathShape *source)
{
    const float r = radius();
    if (r <= 0.0f || !source)
        return false;
    const int n = source->prims.size();
    int I = m_afterPrim, J = m_beforePrim;
    if (I < 0 || J < 0 || I >= n || J >= n || I == J)
        return false;
    auto *clone = static_cast<PathShape *>(source->clone());
    const bool closed = source->isClosed();
    // Baking the world transform into the vertices puts them in the same coordinates as m_centre
    // and the radius.
    clone->setTransform(source->worldTransform());
    clone->bakeTransform();
    QVector<PathVertex> &v = clone->verts.edit();
    QVector<PathPrim> &p = clone->prims.edit();
    // Cuts a primitive at t and returns the index of the new vertex. keepEnd keeps the part after
    // the cut, as needed for the side leaving the corner; otherwise the part before it stays.
    auto split = [&](int prim, float t, bool keepEnd) {
        PathPrim &pr = p[prim];
        const int at = v.size();
        if (pr.kind != PathPrim::Cubic) {
            const Point2 q = v.at(pr.start).pos + (v.at(pr.end).pos - v.at(pr.start).pos) * t;
            v.append(PathVertex(q));
        } else {
            // The result holds seven points with the cut at s[3]. The handles next to it and the
            // one at the surviving end are replaced, so the remaining part keeps its shape.
            const auto s = SplitCubicBezier(
                    CubicBezier(v.at(pr.start).pos, v.at(pr.start).cp1, v.at(pr.end).cp2,
                                v.at(pr.end).pos),
                    t);
            v.append(PathVertex(s[3], s[4], s[2]));
            if (keepEnd)
                v[pr.end].cp2 = s[5];
            else
                v[pr.start].cp1 = s[1];
        }
        if (keepEnd)
            pr.start = at;
        else
            pr.end = at;
        return at;
    };
    const int tI = split(I, m_afterT, true);
    const int tJ = split(J, m_beforeT, false);
    const Point2 TI = v.at(tI).pos, TJ = v.at(tJ).pos;
    // Whichever way m_side turns the arc, it starts at TJ and ends at TI, matching the path's
    // direction.
    float a = m_side ? angleOf(TJ, m_centre) : angleOf(TI, m_centre);
    float b = m_side ? angleOf(TI, m_centre) : angleOf(TJ, m_centre);
    if (a > Pi)
        a -= 2 * Pi;
    if (a < b)
        b -= 2 * Pi;
    QVector<Point2> arc;
    if (m_side)
        AppendArcBeziers(m_centre, r, a, b, arc);
    else
        AppendArcBeziers(m_centre, r, b, a, arc);
    // When the corner spans the end of the list, the list is rotated until J comes first. With n =
    // 4, J = 3 and I = 0 the order becomes 3, 0, 1, 2, giving J = 0 and I = 1; the removal and
    // insertion below rely on that order.
    if (closed && I < J) {
        QVector<PathPrim> rotated;
        for (int k = 0; k < n; ++k)
            rotated.append(p.at((J + k) % n));
        p = rotated;
        I = (I - J + n) % n;
        J = 0;
    }
    // No undo command has taken the clone yet, so it has to be deleted here.
    if (J > I) {
        delete clone;
        return false;
    }
    // Drops the primitives swallowed by the fillet: J = 1 and I = 3 removes number 2, while
    // neighbours remove none.
    p.remove(J + 1, I - J - 1);
    const int segments = arc.size() / 4;
    int from = tJ;
    QVector<PathPrim> inserted;
    for (int s = 0; s < segments; ++s) {
        // Each arc segment has four points. The last one ends on the existing vertex tI instead of
        // a new one, which connects the arc to the rest of the path.
        const int to = s == segments - 1 ? tI : v.size();
        if (to != tI)
            v.append(PathVertex(arc.at(4 * s + 3)));
        v[from].cp1 = arc.at(4 * s + 1);
        v[to].cp2 = arc.at(4 * s + 2);
        inserted.append(PathPrim{PathPrim::Cubic, from, to});
        from = to;
    }
    for (int s = 0; s < inserted.size(); ++s)
        p.insert(J + 1 + s, inserted.at(s));
    clone->invalidate();
    clone->mergeDuplicateVertices();
    clone->invalidate();
    GlobalUndoManager.addUndo(new UndoReplaceShapes(
            {source}, {clone}, QCoreApplication::translate("FilletTool", "Round Corner")));
    return true;
}

// Fits a circle to the primitive in world coordinates. Lines and cubics that do not match an arc
// give false.
bool FilletTool::primitiveArc(PathShape *path, int prim, Point2 &centre, double &r) const
{
    if (prim < 0 || prim >= path->prims.size()
        || path->prims.at(prim).kind != PathPrim::Cubic || !path->primIsValid(path->prims.at(prim)))
        return false;
    Point2 c[4];
    bool cubic = false;
    worldPrim(path, prim, c, cubic);
    QPointF centreF;
    if (!FitArcToCubic(c[0].toQPointF(), c[1].toQPointF(), c[2].toQPointF(), c[3].toQPointF(),
                       centreF, r))
        return false;
    centre = Point2(centreF);
    return true;
}

// Decides whether primitive a belongs to a rounding between two lines, which may consist of
// several cubics. On success the run is kept for removeRounding().
bool FilletTool::findRounding(Shape *shape, int a)
{
    if (!shape || shape->type() != Shape::Kind_Path)
        return false;
    auto *path = static_cast<PathShape *>(shape);
    const int n = path->prims.size();
    Point2 ca;
    double ra = 0;
    if (n < 3 || !primitiveArc(path, a, ca, ra))
        return false;
    auto sameArc = [&](int k) {
        Point2 ck;
        double rk = 0;
        return primitiveArc(path, k, ck, rk) && std::fabs(rk - ra) < 0.001
               && (ck - ca).length() < 0.001f;
    };
    // The run grows forwards to o and then backwards to l, wrapping round the list; m and t are
    // the neighbours outside it. If cubics 2 and 3 form the arc and a is 3, then o = 3, l = 2, m =
    // 4 and t = 1.
    int o = a;
    int m = (o + 1) % n;
    while (m != a && sameArc(m)) {
        o = m;
        m = (o + 1) % n;
    }
    int l = a;
    int t = (l - 1 + n) % n;
    while (t != o && sameArc(t)) {
        l = t;
        t = (l - 1 + n) % n;
    }
    // A full circle is one run with no neighbours left, so there is no corner to restore.
    if (o == t || m == l)
        return false;
    const PathPrim &pt = path->prims.at(t), &pm = path->prims.at(m);
    if (pt.kind != PathPrim::Line || pm.kind != PathPrim::Line || !path->primIsValid(pt)
        || !path->primIsValid(pm))
        return false;
    const Transform2 w = path->worldTransform();
    const QPointF t0 = w.map(path->verts.at(pt.start).pos).toQPointF();
    const QPointF t1 = w.map(path->verts.at(pt.end).pos).toQPointF();
    const QPointF m0 = w.map(path->verts.at(pm.start).pos).toQPointF();
    const QPointF m1 = w.map(path->verts.at(pm.end).pos).toQPointF();
    QPointF x;
    if (!LineIntersectionF(t0, t1, m0, m1, x))
        return false;
    // The extended lines must meet past the end of the incoming line and before the start of the
    // outgoing one. Otherwise the arc does not stand in for a corner. Slack absorbs rounding
    // errors.
    double pT = 0, pM = 0;
    ProjectPointOnLineF(x, t0, t1, pT);
    ProjectPointOnLineF(x, m0, m1, pM);
    constexpr double Slack = 1e-6;
    if (pT < 1.0 - Slack || pM > Slack)
        return false;
    m_runFirst = l;
    m_runLast = o;
    return true;
}

// Needs a run stored by findRounding() for this same shape, as the indices are not tied to it
// otherwise.
bool FilletTool::removeRounding(Shape *shape)
{
    if (!shape || shape->type() != Shape::Kind_Path || m_runFirst < 0)
        return false;
    auto *path = static_cast<PathShape *>(shape);
    const int n = path->prims.size();
    const int g = (m_runFirst - 1 + n) % n, h = (m_runLast + 1) % n;
    const Transform2 w = path->worldTransform();
    auto end = [&](int prim, bool start) {
        const PathPrim &p = path->prims.at(prim);
        return w.map(path->verts.at(start ? p.start : p.end).pos).toQPointF();
    };
    // The point itself is not passed on; it only proves that the two lines still meet before the
    // command is created.
    QPointF x;
    if (!LineIntersectionF(end(g, true), end(g, false), end(h, true), end(h, false), x))
        return false;
    GlobalUndoManager.addUndo(new UndoRemoveFillet(path, g, h));
    return true;
}

// During a drag m_hover stays at the press point, because selectAt() uses it as the fixed corner
// of the band.
void FilletTool::mouseMove(Point2 p)
{
    if (m_dragging)
        m_current = p;
    else
        m_hover = p;
    refresh();
}

void FilletTool::refresh()
{
    const float r = radius();
    const Near n = findNear(m_hover, true, true);
    // A rounding is offered only when its segment is strictly closer than any node, so a tie goes
    // to the corner.
    if (n.nodeDistance > n.pathDistance && findRounding(n.pathShape, n.primitive)) {
        setCursorEntry(Cursor_PointCorner);
        return;
    }
    if (!(n.nodeDistance < pickRadius(viewState()))) {
        setArrowCursor();
        return;
    }
    // m_twoLine has to match the check that gave the verdict, since roundLineCorner() goes by it.
    // If a radius of 12 does not fit a side of 10, the general search may still find room further
    // along the path.
    m_twoLine = true;
    m_hoverResult = checkLineCorner(n.nodeShape, n.vertex, r);
    if (m_hoverResult != Hover_CanRound) {
        m_twoLine = false;
        m_hoverResult = generalCorner(n.nodeShape, n.vertex, r);
    }
    switch (m_hoverResult) {
    case Hover_CanRound:
        setCursorEntry(Cursor_FilletPoint);
        break;
    case Hover_NoRoom:
        setCursorEntry(Cursor_FilletNoSpace);
        break;
    default:
        setArrowCursor();
        break;
    }
}

void FilletTool::mouseDown(Point2 p)
{
    m_hover = m_current = p;
    m_picked = nullptr;
    m_pickedVertex = -1;
    m_pickedRounding = -1;
    // A press must land within 4 screen pixels, whatever reach the hover search uses.
    const float px4 = 4.0f * viewState().mmPerPixel();
    const Near n = findNear(p, true, true);
    if (n.nodeDistance > n.pathDistance && n.pathDistance < px4
        && findRounding(n.pathShape, n.primitive)) {
        m_picked = n.pathShape;
        m_pickedRounding = n.primitive;
        return;
    }
    if (n.nodeDistance <= px4) {
        m_picked = n.nodeShape;
        m_pickedVertex = n.vertex;
        return;
    }
    // Nothing under the pointer: the drag chooses shapes by a band.
    m_dragging = true;
}

// A press on a corner that cannot be rounded falls back to selecting, as does a press on empty
// canvas.
void FilletTool::mouseUp(Point2 p)
{
    m_current = p;
    m_dragging = false;
    if (!m_picked || m_hoverResult != Hover_CanRound)
        selectAt(p);
    else if (m_pickedVertex >= 0)
        roundCorner(m_picked, m_pickedVertex);
    else if (m_pickedRounding >= 0)
        removeRounding(m_picked);
    m_picked = nullptr;
    m_pickedVertex = -1;
    m_pickedRounding = -1;
}

void FilletTool::selectAt(Point2 release)
{
    ProjectDocument *doc = CurrentDocument;
    if (!doc)
        return;
    Prefs &prefs = canvasPrefs();
    QVector<Shape *> hits;
    // Movement under 2 pixels counts as a click and selects near the press point. At 0.1 mm per
    // pixel, 0.3 mm is 3 pixels and therefore a band.
    if ((release - m_hover).length() / viewState().mmPerPixel() < 2.0f)
        doc->shapesNear(m_hover, prefs.clickSelectTolerance() * viewState().mmPerPixel(), hits,
                        false, true);
    else
        doc->shapesInRect(Rect2(m_hover, release), hits, false);
    SelectionTool::SelectHitsByModifiers(hits, cornerKind);
}

bool FilletTool::keyPress(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_F: {
        // F rounds the corner under the pointer without a click, using the corner data from the
        // last refresh().
        const Near n = findNear(m_hover, true, false);
        if (n.nodeShape && n.nodeDistance < pickRadius(viewState()))
            roundCorner(n.nodeShape, n.vertex);
        return true;
    }
    case Qt::Key_D:
        findNear(m_hover, true, false);
        return true;
    case Qt::Key_T:
        findNear(m_hover, false, true);
        return true;
    default:
        return false;
    }
}

void FilletTool::paint(QPainter *painter)
{
    if (!painter || !canvas)
        return;
    // The canvas corners in world coordinates give the visible area, so shapes outside it are
    // skipped.
    const Rect2 visible(canvas->screenToWorld(QPoint(0, 0)),
                        canvas->screenToWorld(QPoint(canvas->width(), canvas->height())));
    const QTransform &view = canvas->worldToScreenTransform();
    painter->setPen(Qt::NoPen);
    painter->setBrush(QColor(64, 0, 0, 128));
    for (Shape *s : CurrentSelectionShapes()) {
        if (!s || s->type() != Shape::Kind_Path || !s->boundingBox().intersects(visible))
            continue;
        auto *path = static_cast<PathShape *>(s);
        // QTransform products apply the left factor first: shape to world, then world to screen.
        // The squares are drawn in screen coordinates and stay 6 pixels wide at any zoom.
        const QTransform m = s->worldTransform().toQTransform() * view;
        for (const PathVertex &v : path->verts) {
            const QPointF c = m.map(v.pos.toQPointF());
            painter->drawRect(QRectF(c.x() - 3, c.y() - 3, 6, 6));
        }
    }
    painter->setBrush(Qt::NoBrush);
}

/*
 * Cuts the outlines of the selected vector shapes at the points where they cross, walks from
 * crossing to crossing to find the enclosed regions, and lets the mouse mark and merge them. The
 * constructor runs four steps whose order matters, since each reads members the one before it
 * filled: sub-paths, then crossings, then regions, then the exchange of shapes in the document.
 * Regions are kept as lists of directed edges between crossings, and an outline is built from such
 * a list when needed. Mouse handling changes the set of marked outlines, and a release replaces
 * the marked regions by merged, kept ones. The destructor puts the inputs back and hands the kept
 * outlines to the undo manager.
 */
#include "ShapeMakerTool.h"

#include "CanvasHost.h"
#include "BoxOverlaps.h"
#include "CubicBezier.h"
#include "DebugLog.h"
#include "EditWindow.h"
#include "LaserEvent.h"
#include "LineHelpers.h"
#include "Palette.h"
#include "PathShape.h"
#include "Prefs.h"
#include "ProgramPointers.h"
#include "ProjectDocument.h"
#include "ShapeList.h"
#include "UndoAddNewShapes.h"
#include "UndoChangeSelection.h"
#include "UndoDeleteShapes.h"
#include "UndoManager.h"

#include <QCoreApplication>
#include <QHash>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

// Margin in world units on each side of a primitive's box. The box of a horizontal or vertical
// line has no height or width, and with the margin two boxes that only touch overlap by 0.01.
constexpr float Grow = 0.005f;
// A crossing at a joint is found on both primitives that meet there, and a curve's root
// search may find it once more a hair away: this close in the parameter on both sub-paths
// it is one crossing.
constexpr float SameCrossing = 1e-5f;

// One ordering value along a sub-path, so t = 0.25 on primitive 2 gives 2.25. It counts
// primitives, not length, and a full round equals the number of primitives. The double keeps the
// fine part of t when the index is large.
double position(int prim, float t)
{
    return double(prim) + double(t);
}

// A vector of almost no length comes back unchanged, which avoids a division by zero; callers
// can't rely on unit length then.
Point2 normalised(Point2 v)
{
    const float len = std::sqrt(v.x * v.x + v.y * v.y);
    return len > 1e-9f ? Point2(v.x / len, v.y / len) : v;
}

} // namespace

ShapeMakerTool::ShapeMakerTool(EditWindow *canvas) : UITool(canvas)
{
    collectSubPaths();
    findCrossings();
    traceRegions();
    exchangeShapes();
    // Outlines only while the tool runs, so the regions show through.
    Prefs &prefs = canvasPrefs();
    // The destructor writes this value back, so it has to be read before the view is switched
    // below.
    m_savedFilledView = prefs.filledView;
    prefs.filledView = false;
}

ShapeMakerTool::~ShapeMakerTool()
{
    ProjectDocument *doc = CurrentDocument;
    canvasPrefs().filledView = m_savedFilledView;
    if (m_inputsOut && doc != m_document) {
        // The document went with the regions in it; the inputs still named by the old
        // selection are left alone rather than freed under it.
        qDeleteAll(m_subPaths);
        m_subPaths.clear();
        return;
    }
    // Each outline leaves the document here, the kept ones too: those pass to the undo steps
    // below, while the rest belong to the tool and are deleted.
    QVector<Shape *> kept;
    for (ShapeMakerRegion &r : m_regions) {
        if (!r.outline)
            continue;
        if (doc)
            doc->removeShape(r.outline, false);
        if (r.kept)
            kept.append(r.outline);
        else
            delete r.outline;
        r.outline = nullptr;
    }
    // The set holds bare pointers to outlines, some of which were just deleted.
    m_marked.clear();
    qDeleteAll(m_subPaths);
    m_subPaths.clear();
    // The inputs go back where they were; the undo step takes them out again when shapes
    // were kept, so that undoing it returns them.
    putInputsBack();
    // Deleting the inputs, adding the kept outlines and selecting them form one group, so a single
    // undo reverses all three. Without a kept region no undo step is made.
    if (!kept.isEmpty()) {
        GlobalUndoManager.beginGroup();
        GlobalUndoManager.setGroupName(QCoreApplication::translate("ShapeMakerTool",
                                                                   "Shape Maker"));
        if (!m_inputs.isEmpty())
            GlobalUndoManager.addUndo(new UndoDeleteShapes(m_inputs, false));
        GlobalUndoManager.addUndo(new UndoAddNewShapes(kept));
        GlobalUndoManager.addUndo(new UndoChangeSelection(kept));
        GlobalUndoManager.endGroup();
    }
    if (canvas && canvas->host())
        canvas->host()->resetLayerUseFlags();
    SendLaserEvent(LE_Repaint);
}

void ShapeMakerTool::putInputsBack()
{
    if (!m_inputsOut)
        return;
    // Cleared before the work, so a second call can't insert the same shapes twice.
    m_inputsOut = false;
    ProjectDocument *doc = CurrentDocument;
    if (!doc)
        return;
    // In reverse order each place is the neighbour it had when taken out.
    for (int i = m_inputs.size() - 1; i >= 0; --i)
        doc->insertShapeAfter(m_inputs.at(i), false, m_inputPlaces.at(i));
}

// Splits each usable selected shape into single sub-paths. The pieces belong to the tool until the
// destructor deletes them; the shapes in m_inputs stay whole, so they can go back unchanged.
void ShapeMakerTool::collectSubPaths()
{
    for (Shape *s : CurrentSelectionShapes()) {
        if (!s)
            continue;
        const int kind = s->type();
        if (kind == Shape::Kind_Bitmap || kind == Shape::Kind_Model || kind == Shape::Kind_Group
            || kind == Shape::Kind_VirtualArray)
            continue;
        // A locked shape is not edited, so it is not consumed either.
        if (s->testUser(Shape::locked))
            continue;
        m_inputs.append(s);
        PathShape *path = s->toPath();
        if (!path)
            continue;
        const Transform2 world = s->worldTransform();
        QVector<Shape *> pieces;
        path->breakApart(pieces);
        for (Shape *piece : qAsConst(pieces)) {
            auto *p = static_cast<PathShape *>(piece);
            // The pieces take over the world transform of their source shape, which findCrossings
            // later applies to every vertex and handle.
            p->setTransform(world);
            // Closed pieces are turned until their signed area is not positive, so forward means
            // the same way round on each by that measure. Open pieces keep their own direction.
            if (p->isClosed() && p->signedArea() > 0.0f)
                p->reverse();
            m_subPaths.append(p);
        }
    }
}

// Fills m_world with the primitives in world coordinates, searches pairs of sub-paths for
// crossings, and finally lists each crossing under both sub-paths it lies on. Everything after
// this step works with crossing indices, so m_crossings must not be reordered later.
void ShapeMakerTool::findCrossings()
{
    const int n = m_subPaths.size();
    m_world.resize(n);
    m_closed.resize(n);
    QVector<Rect2> boxes(n);
    for (int i = 0; i < n; ++i) {
        PathShape *path = m_subPaths.at(i);
        m_closed[i] = path->isClosed();
        boxes[i] = path->boundingBox();
        const Transform2 w = path->worldTransform();
        QVector<WorldPrim> &out = m_world[i];
        out.resize(path->prims.size());
        for (int k = 0; k < path->prims.size(); ++k) {
            const PathPrim &pr = path->prims.at(k);
            WorldPrim &wp = out[k];
            // A skipped primitive keeps its default entry, so index k means the same primitive in
            // m_world and in path->prims.
            if (!path->primIsValid(pr))
                continue;
            const PathVertex &a = path->verts.at(pr.start);
            const PathVertex &b = path->verts.at(pr.end);
            wp.cubic = pr.kind == PathPrim::Cubic;
            wp.p[0] = w.map(a.pos);
            wp.p[3] = w.map(b.pos);
            // The handle leaving the start vertex is its cp1, the one arriving at the end vertex
            // is its cp2. A line gets its own ends as handles.
            wp.p[1] = wp.cubic ? w.map(a.cp1) : wp.p[0];
            wp.p[2] = wp.cubic ? w.map(b.cp2) : wp.p[3];
            const int count = wp.cubic ? 4 : 2;
            // The ends come first so that a count of 2 covers a line. A cubic lies within the hull
            // of its four control points, so this box encloses the curve, though it may be larger
            // than needed.
            const Point2 pts[4] = {wp.p[0], wp.p[3], wp.p[1], wp.p[2]};
            wp.minX = wp.maxX = pts[0].x;
            wp.minY = wp.maxY = pts[0].y;
            for (int q = 1; q < count; ++q) {
                wp.minX = std::min(wp.minX, pts[q].x);
                wp.maxX = std::max(wp.maxX, pts[q].x);
                wp.minY = std::min(wp.minY, pts[q].y);
                wp.maxY = std::max(wp.maxY, pts[q].y);
            }
        }
    }
    QVector<OverlapBox> shapeBoxes(n);
    QVector<QVector<OverlapBox>> primBoxes(n);
    for (int i = 0; i < n; ++i) {
        const Rect2 &b = boxes.at(i);
        shapeBoxes[i] = OverlapBox{b.x, b.y, b.right(), b.top()};
        const QVector<WorldPrim> &prims = m_world.at(i);
        QVector<OverlapBox> &grown = primBoxes[i];
        grown.resize(prims.size());
        for (int k = 0; k < prims.size(); ++k) {
            const WorldPrim &w = prims.at(k);
            grown[k] = OverlapBox{w.minX - Grow, w.minY - Grow, w.maxX + Grow, w.maxY + Grow};
        }
    }
    m_primPairsExamined = 0;
    QVector<Point2> points;
    QVector<float> params;
    // A segment against a curve, either way round: each crossing's parameter on the segment
    // comes from projecting it, the curve's from the crossing search.
    auto lineMeetsCurve = [&points](const WorldPrim &line, const WorldPrim &curve, QVector<float> &onLine,
                                    QVector<float> &onCurve) {
        QVector<float> found;
        SegmentCrossesBezier(line.p[0], line.p[3], CubicBezier(curve.p[0], curve.p[1], curve.p[2], curve.p[3]),
                             points, found);
        for (int q = 0; q < points.size(); ++q) {
            float t = 0;
            ProjectPointOnLine(points.at(q), line.p[0], line.p[3], t);
            onLine.append(t);
            onCurve.append(found.at(q));
        }
    };
    // A crossing at a primitive's end is kept at the start of the next one, where the walk
    // goes on; the end of an open sub-path has no next one.
    auto toNextAtEnd = [this](int subPath, int &prim, float &t) {
        // On a closed sub-path of four primitives, t = 1 on primitive 3 becomes t = 0 on primitive
        // 0. On an open one it stays at primitive 3, as there is nothing to wrap to.
        const int count = m_world.at(subPath).size();
        if (t < 1.0f - SameCrossing || (prim + 1 >= count && !m_closed.at(subPath)))
            return;
        prim = (prim + 1) % count;
        t = 0.0f;
    };
    // The distance along a sub-path, once round for a closed one.
    auto apart = [this](int subPath, int primA, float tA, int primB, float tB) {
        // On a closed sub-path of four primitives the positions 3.9 and 0.1 differ by 3.8 directly
        // but by 0.2 across the start, and the smaller value counts.
        double d = std::fabs(position(primA, tA) - position(primB, tB));
        if (m_closed.at(subPath))
            d = std::min(d, m_world.at(subPath).size() - d);
        return d;
    };
    // The crossings of the current pair of sub-paths by their primitives, to find one again.
    QHash<QPair<int, int>, QVector<int>> byPrims;
    // Gives the index of the primitive one step away, wrapping on a closed sub-path, or -1 past
    // the end of an open one. The step must be -1, 0 or 1.
    auto neighbour = [this](int subPath, int prim, int step) {
        const int count = m_world.at(subPath).size();
        const int k = prim + step;
        if (k >= 0 && k < count)
            return k;
        return m_closed.at(subPath) ? (k + count) % count : -1;
    };
    // Looks in the cells of both primitives and their direct neighbours, up to nine in all,
    // because a repeat near a joint may be filed under the adjoining primitive. Both distances
    // must be small: where one sub-path passes the same point twice, its two parameters differ and
    // both crossings remain.
    auto foundBefore = [&](int i, int j, int primA, float tA, int primB, float tB) {
        for (int da = -1; da <= 1; ++da) {
            const int na = neighbour(i, primA, da);
            for (int db = -1; db <= 1 && na >= 0; ++db) {
                const int nb = neighbour(j, primB, db);
                if (nb < 0)
                    continue;
                for (int k : byPrims.value(qMakePair(na, nb))) {
                    const ShapeMakerCrossing &c = m_crossings.at(k);
                    if (apart(i, c.primA, c.tA, primA, tA) < SameCrossing
                        && apart(j, c.primB, c.tB, primB, tB) < SameCrossing)
                        return true;
                }
            }
        }
        return false;
    };
    // Only boxes that meet are paired, shapes first and then their primitives: many shapes or
    // long outlines cost their sort, not every pair.
    for (const QPair<int, int> &shapes : OverlappingBoxPairs(shapeBoxes)) {
        const int i = shapes.first, j = shapes.second;
        const QVector<WorldPrim> &pa = m_world.at(i), &pb = m_world.at(j);
        // The keys hold primitive indices only, so entries of the previous pair of sub-paths would
        // be mistaken for this one's.
        byPrims.clear();
        for (const QPair<int, int> &prims : OverlappingBoxPairs(primBoxes.at(i), primBoxes.at(j))) {
            const int a = prims.first, b = prims.second;
            ++m_primPairsExamined;
            const WorldPrim &A = pa.at(a);
            const WorldPrim &B = pb.at(b);
            points.clear();
            params.clear();
            QVector<float> other;
            if (!A.cubic && !B.cubic) {
                Point2 c;
                float t = 0, u = 0;
                // The parameters are checked against both segments, ends included. Leaving out the
                // ends would lose a crossing that falls exactly on a corner; the repeats this
                // causes are removed below.
                if (SegmentIntersectionParams(A.p[0], A.p[3], B.p[0], B.p[3], c, t, u)
                    && t >= 0.0f && t <= 1.0f && u >= 0.0f && u <= 1.0f) {
                    points.append(c);
                    params.append(t);
                    other.append(u);
                }
            } else if (!A.cubic) {
                lineMeetsCurve(A, B, params, other);
            } else if (!B.cubic) {
                // The output lists are swapped along with the primitives, so params always belongs
                // to A and other to B.
                lineMeetsCurve(B, A, other, params);
            } else {
                IntersectBeziers(CubicBezier(A.p[0], A.p[1], A.p[2], A.p[3]),
                                 CubicBezier(B.p[0], B.p[1], B.p[2], B.p[3]), 0.001f,
                                 points, params);
                // The curve search fills parameters for A only, so the one on B comes from the
                // point of B nearest to each crossing.
                for (int q = 0; q < points.size(); ++q)
                    other.append(NearestBezierParameter(points.at(q), B.p[0], B.p[1],
                                                        B.p[2], B.p[3]));
            }
            for (int q = 0; q < points.size(); ++q) {
                ShapeMakerCrossing c;
                c.a = i;
                c.b = j;
                c.primA = a;
                c.primB = b;
                c.tA = params.at(q);
                c.tB = other.at(q);
                // Moved before the test for repeats: a hit at the end of primitive 1 and one at
                // the start of primitive 2 both become primitive 2 with t = 0, and the second is
                // then recognised.
                toNextAtEnd(i, c.primA, c.tA);
                toNextAtEnd(j, c.primB, c.tB);
                if (foundBefore(i, j, c.primA, c.tA, c.primB, c.tB))
                    continue;
                c.x = points.at(q).x;
                c.y = points.at(q).y;
                // The size before the append is the index the new crossing is about to get, so
                // these two statements can't change places.
                byPrims[qMakePair(c.primA, c.primB)].append(m_crossings.size());
                m_crossings.append(c);
            }
        }
    }
    m_onSubPath.resize(n);
    // The entries stand in the order of the crossings, not of their positions; walkRegion
    // therefore scans the whole list for the nearest one.
    for (int c = 0; c < m_crossings.size(); ++c) {
        const ShapeMakerCrossing &x = m_crossings.at(c);
        m_onSubPath[x.a].append({position(x.primA, x.tA), c});
        m_onSubPath[x.b].append({position(x.primB, x.tB), c});
    }
}

// Expects subPath to be one of the two in the crossing: whatever isn't a is taken for b without a
// check.
int ShapeMakerTool::primitiveOn(const ShapeMakerCrossing &c, int subPath, float &t) const
{
    if (c.a == subPath) {
        t = c.tA;
        return c.primA;
    }
    t = c.tB;
    return c.primB;
}

// The unit direction in which a sub-path passes a crossing. A line gives its own direction. A
// curve gives the chord to the point 0.05 further in the parameter, which also takes in how it
// bends; from t = 0.98 that is the polynomial at 1.03. The backward direction is the exact
// opposite of the forward one, not a chord to a point behind.
Point2 ShapeMakerTool::crossingDirection(int crossing, int subPath, bool forward) const
{
    const ShapeMakerCrossing &c = m_crossings.at(crossing);
    float t = 0;
    const int prim = primitiveOn(c, subPath, t);
    const WorldPrim &w = m_world.at(subPath).at(prim);
    Point2 d;
    if (!w.cubic) {
        d = w.p[3] - w.p[0];
    } else {
        // The cubic polynomial, also past its end.
        const float s = t + 0.05f, u = 1.0f - s;
        const Point2 q = w.p[0] * (u * u * u) + w.p[1] * (3 * u * u * s)
                         + w.p[2] * (3 * u * s * s) + w.p[3] * (s * s * s);
        d = q - Point2(c.x, c.y);
    }
    d = normalised(d);
    return forward ? d : Point2(-d.x, -d.y);
}

// Follows a sub-path to its next crossing, changes to the other sub-path there, and repeats until
// it is back at the start. It returns false when it meets a directed edge already used, or when
// there is no edge at all; the contents of edges don't count then.
bool ShapeMakerTool::walkRegion(int start, int subPath, bool forward,
                                QVector<ShapeMakerEdge> &edges)
{
    edges.clear();
    std::unordered_set<EdgeKey, EdgeKeyHash> walked;
    int P = subPath;
    int d = start;
    float pt = 0;
    int pprim = primitiveOn(m_crossings.at(d), P, pt);
    double p = position(pprim, pt);
    for (;;) {
        const int count = m_subPaths.at(P)->prims.size();
        const bool closed = closedSubPath(P);
        int next = -1;
        double best = double(1 << 30);
        for (const QPair<double, int> &on : m_onSubPath.at(P)) {
            if (on.second == d)
                continue;
            // Distance ahead in the walking direction. On a closed sub-path of four primitives,
            // going forward from 3.5, a crossing at 0.25 gives -3.25 and, once round, 0.75. On an
            // open sub-path a crossing behind is out of reach.
            double delta = forward ? on.first - p : p - on.first;
            if (delta < 0) {
                if (!closed)
                    continue;
                delta += count;
            }
            // Several crossings may share one position, as when three outlines meet in a point;
            // the lower index then wins, so the choice doesn't depend on the order of the list.
            if (delta < best || (delta == best && on.second < next)) {
                best = delta;
                next = on.second;
            }
        }
        // There is no further crossing on this sub-path, either because its open end comes first
        // or because the current crossing is the only one on it.
        if (next < 0)
            break;
        const EdgeKey key{P, d, next, forward};
        // A directed edge bounds one region only. The same test ends the loop: there are finitely
        // many directed edges, so a walk that never returns to its start must repeat one.
        if (m_usedEdges.count(key) || walked.count(key))
            return false;
        walked.insert(key);
        ShapeMakerEdge e;
        e.subPath = P;
        e.startPrim = pprim;
        e.startT = pt;
        e.startCrossing = d;
        float nt = 0;
        e.endPrim = primitiveOn(m_crossings.at(next), P, nt);
        e.endT = nt;
        e.endCrossing = next;
        e.forward = forward;
        edges.append(e);
        if (next == start)
            break;
        const ShapeMakerCrossing &x = m_crossings.at(next);
        const int Q = x.a == P ? x.b : x.a;
        const Point2 in = crossingDirection(next, P, forward);
        const Point2 fwd = crossingDirection(next, Q, true);
        const Point2 bwd = crossingDirection(next, Q, false);
        // Of the two ways along Q, the walk takes the one with the smaller cross product with the
        // incoming direction, so it turns to the same side at every crossing and stays along one
        // region. Coming in along (1, 0), with Q's forward direction (0, -1), the products are -1
        // forward and 1 backward, so it goes forward. A tie goes backward.
        forward = in.cross(bwd) > in.cross(fwd);
        P = Q;
        d = next;
        pprim = primitiveOn(x, P, pt);
        p = position(pprim, pt);
    }
    if (edges.isEmpty())
        return false;
    // Edges are claimed only after a completed walk, so a rejected one blocks nothing. They stay
    // claimed even if the caller drops the outline, which stops the same loop from being traced
    // again from its other crossings.
    for (const ShapeMakerEdge &e : qAsConst(edges))
        m_usedEdges.insert(EdgeKey{e.subPath, e.startCrossing, e.endCrossing, e.forward});
    return true;
}

// Starts walks at every crossing and keeps those that enclose a region. A sub-path without
// crossings starts no walk and so gives no region.
void ShapeMakerTool::traceRegions()
{
    QVector<ShapeMakerEdge> edges;
    for (int c = 0; c < m_crossings.size(); ++c) {
        // The four ways out of a crossing: bit 0 of s picks the sub-path, bit 1 the direction. For
        // s = 2 that is sub-path a, forward.
        for (int s = 0; s < 4; ++s) {
            const ShapeMakerCrossing &x = m_crossings.at(c);
            const int subPath = (s & 1) ? x.b : x.a;
            if (!walkRegion(c, subPath, (s & 2) != 0, edges))
                continue;
            PathShape *outline = buildOutline(edges);
            const float area = outline->signedArea();
            // The fixed turning side gives enclosed regions a negative area, while a walk round
            // the outside of a group comes out positive and is dropped, as is a zero area. An area
            // that is not a number counts as a region.
            if (area < 0.0f || std::isnan(area)) {
                ShapeMakerRegion r;
                r.edges = edges;
                r.outline = outline;
                m_regions.append(r);
            } else {
                delete outline;
            }
        }
    }
}

void ShapeMakerTool::exchangeShapes()
{
    ProjectDocument *doc = CurrentDocument;
    if (!doc)
        return;
    m_inputPlaces.clear();
    for (Shape *s : qAsConst(m_inputs)) {
        // The neighbour has to be read before the shape is removed. With X, A, B in the document
        // and A and B as inputs, both places are X; putInputsBack inserts B after X and then A
        // after X, which restores the order.
        m_inputPlaces.append(s->prevShape());
        doc->removeShape(s, false);
    }
    // Set only once the inputs are really out. Without a document the function has returned above,
    // and putInputsBack then does nothing.
    m_inputsOut = true;
    m_document = doc;
    for (const ShapeMakerRegion &r : qAsConst(m_regions))
        if (r.outline)
            doc->addShape(r.outline, false);
}

// Joins neighbouring stretches that run on along one sub-path in one direction, so 5 to 7 and 7 to
// 9 become 5 to 9. The list is a ring, so the last edge can join the first.
void ShapeMakerTool::joinEdges(QVector<ShapeMakerEdge> &edges) const
{
    int k = 0;
    while (edges.size() > 1 && k < edges.size()) {
        const int n = (k + 1) % edges.size();
        ShapeMakerEdge &a = edges[k];
        const ShapeMakerEdge &b = edges.at(n);
        if (a.subPath == b.subPath && a.forward == b.forward
            && b.startCrossing == a.endCrossing) {
            a.endPrim = b.endPrim;
            a.endT = b.endT;
            a.endCrossing = b.endCrossing;
            edges.removeAt(n);
            // Removing the first edge while k is at the last moves that edge down by one. After a
            // join k doesn't advance, because the longer edge may join the next one too.
            if (n < k)
                --k;
            continue;
        }
        ++k;
    }
}

PathShape *ShapeMakerTool::buildOutline(const QVector<ShapeMakerEdge> &given) const
{
    // The joining works on a copy. The region itself keeps its separate stretches between
    // crossings, which later merges compare one by one.
    QVector<ShapeMakerEdge> edges = given;
    joinEdges(edges);
    auto *out = new PathShape();
    out->cutSetting = currentLayerCutSetting(false);
    QVector<PathVertex> &verts = out->verts.edit();
    QVector<PathPrim> &prims = out->prims.edit();
    // A walked edge always ends at another crossing than it starts from, so one edge with equal
    // ends means that joining has restored a whole sub-path. Its vertices are copied as they are,
    // without a cut at the crossing.
    if (edges.size() == 1 && edges.first().startCrossing == edges.first().endCrossing) {
        PathShape *sub = m_subPaths.at(edges.first().subPath);
        const Transform2 w = sub->worldTransform();
        for (const PathVertex &v : sub->verts)
            verts.append(PathVertex(w.map(v.pos), w.map(v.cp1), w.map(v.cp2), v.smooth));
        for (const PathPrim &p : sub->prims)
            prims.append(p);
        out->invalidate();
        return out;
    }
    // Appends one primitive from t0 to t1, with t0 greater than t1 for a backward edge. The last
    // vertex so far serves as its start, so pieces must be added in walking order, each beginning
    // where the one before ended.
    auto addPiece = [&](const WorldPrim &w, float t0, float t1) {
        Point2 a, b, c1, c2;
        if (w.cubic) {
            const CubicBezier piece = SubCubicBezier(CubicBezier(w.p[0], w.p[1], w.p[2], w.p[3]),
                                                     t0, t1);
            a = piece.p0;
            c1 = piece.p1;
            c2 = piece.p2;
            b = piece.p3;
        } else {
            a = w.p[0] + (w.p[3] - w.p[0]) * t0;
            b = w.p[0] + (w.p[3] - w.p[0]) * t1;
        }
        if (verts.isEmpty()) {
            PathVertex first(a);
            // This and the cp1 of the end vertex below are placeholders. The next cubic piece
            // overwrites cp1, and closing the outline sets the cp2 of the first vertex.
            if (w.cubic)
                first.cp2 = Point2(0, 0);
            verts.append(first);
        }
        const int from = verts.size() - 1;
        PathVertex end(b);
        if (w.cubic) {
            verts[from].cp1 = c1;
            end.cp1 = Point2(0, 0);
            end.cp2 = c2;
        }
        verts.append(end);
        prims.append(PathPrim{w.cubic ? PathPrim::Cubic : PathPrim::Line, from, from + 1});
    };
    for (const ShapeMakerEdge &e : qAsConst(edges)) {
        const QVector<WorldPrim> &sub = m_world.at(e.subPath);
        const int count = sub.size();
        // Also guards the remainder operations below against a division by zero.
        if (count == 0)
            continue;
        // A forward edge from 0.2 to 0.7 on one primitive is a single piece. From 0.7 to 0.2 it
        // runs the long way instead: 0.7 to 1, all other primitives, then 0 to 0.2.
        const bool within = e.startPrim == e.endPrim
                            && (e.forward ? e.startT <= e.endT : e.startT >= e.endT);
        if (within) {
            addPiece(sub.at(e.startPrim), e.startT, e.endT);
            continue;
        }
        addPiece(sub.at(e.startPrim), e.startT, e.forward ? 1.0f : 0.0f);
        int k = e.startPrim;
        // Adds the whole primitives in between. The guard bounds the loop to one round, even if
        // the end primitive were never met.
        for (int guard = 0; guard <= count; ++guard) {
            k = e.forward ? (k + 1) % count : (k - 1 + count) % count;
            if (k == e.endPrim)
                break;
            addPiece(sub.at(k), e.forward ? 0.0f : 1.0f, e.forward ? 1.0f : 0.0f);
        }
        addPiece(sub.at(e.endPrim), e.forward ? 0.0f : 1.0f, e.endT);
    }
    if (verts.size() > 1 && !prims.isEmpty()) {
        const Point2 d = verts.first().pos - verts.last().pos;
        // Closes the outline when its ends meet within 0.001. Four lines have made the vertices 0
        // to 4; the last line is led back to vertex 0 and vertex 4 goes. Its incoming handle must
        // move to the first vertex before that, or a closing curve would lose its shape.
        if (std::sqrt(d.x * d.x + d.y * d.y) < 0.001f) {
            verts.first().cp2 = verts.last().cp2;
            prims.last().end = 0;
            verts.removeLast();
        }
    }
    out->invalidate();
    return out;
}

// Works on copies, so the given regions and their outlines stay untouched. Regions without a
// common edge, including those that only touch at a crossing, come out separately.
void ShapeMakerTool::mergeRegions(const QVector<const ShapeMakerRegion *> &regions,
                                  QVector<ShapeMakerRegion> &out) const
{
    out.clear();
    for (const ShapeMakerRegion *r : regions) {
        ShapeMakerRegion copy;
        copy.edges = r->edges;
        copy.kept = true;
        out.append(copy);
    }
    // Two regions on either side of a stretch walk it in opposite directions: 5 to 7 forward in
    // one matches 7 to 5 backward in the other.
    auto shared = [](const ShapeMakerEdge &k, const ShapeMakerEdge &l) {
        return k.subPath == l.subPath && l.endCrossing == k.startCrossing
               && l.startCrossing == k.endCrossing && k.forward != l.forward;
    };
    bool found = true;
    // The search starts afresh after each merge, because the grown region may now share an edge
    // with one that was compared before.
    while (found) {
        found = false;
        for (int i = 0; !found && i < out.size(); ++i) {
            for (int j = i + 1; !found && j < out.size(); ++j) {
                for (int k = 0; !found && k < out.at(i).edges.size(); ++k) {
                    for (int l = 0; !found && l < out.at(j).edges.size(); ++l) {
                        if (!shared(out.at(i).edges.at(k), out.at(j).edges.at(l)))
                            continue;
                        if (DebugLogging()) {
                            qDebug("Merging:");
                            logRegion(out.at(i));
                            logRegion(out.at(j));
                        }
                        spliceRegions(out[i], k, out[j], l);
                        out.removeAt(j);
                        if (DebugLogging()) {
                            qDebug("Result:");
                            logRegion(out.at(i));
                        }
                        // The flag is tested first in all four loop conditions, so none of them
                        // uses j again after its region was removed.
                        found = true;
                    }
                }
            }
        }
    }
}

// Removes the run of shared edges around k and l and joins what is left of both rings into one.
// With a = a0 to a3 and b = b0 to b2, where a1 matches b2 and a2 matches b1, the result is a3, a0,
// b0.
void ShapeMakerTool::spliceRegions(ShapeMakerRegion &ri, int k, ShapeMakerRegion &rj,
                                   int l) const
{
    const QVector<ShapeMakerEdge> &a = ri.edges, &b = rj.edges;
    const int na = a.size(), nb = b.size();
    auto shared = [](const ShapeMakerEdge &x, const ShapeMakerEdge &y) {
        return x.subPath == y.subPath && y.endCrossing == x.startCrossing
               && y.startCrossing == x.endCrossing && x.forward != y.forward;
    };
    // In C++ the remainder of -1 by 4 is -1, so adding n and dividing again gives 3, the last
    // index.
    auto wrap = [](int v, int n) { return ((v % n) + n) % n; };
    // The run is ks..ke in a and its partner le..ls (backwards) in b.
    int ks = k, ke = k, ls = l, le = l, run = 1;
    // Since the partners run in opposite directions, a is followed upwards while b is followed
    // downwards. The limits on run keep an edge from being counted twice when a whole ring is
    // shared.
    while (run < na && run < nb && shared(a.at(wrap(ke + 1, na)), b.at(wrap(ls - 1, nb)))) {
        ke = wrap(ke + 1, na);
        ls = wrap(ls - 1, nb);
        ++run;
    }
    while (run < na && run < nb && shared(a.at(wrap(ks - 1, na)), b.at(wrap(le + 1, nb)))) {
        ks = wrap(ks - 1, na);
        le = wrap(le + 1, nb);
        ++run;
    }
    // Built apart from the inputs because a refers to ri.edges, which is overwritten only at the
    // end. The rest of a ends at the crossing where the rest of b begins, so the ring stays
    // connected.
    QVector<ShapeMakerEdge> merged;
    for (int q = 1; q <= na - run; ++q)
        merged.append(a.at(wrap(ke + q, na)));
    for (int q = 1; q <= nb - run; ++q)
        merged.append(b.at(wrap(le + q, nb)));
    ri.edges = merged;
}

void ShapeMakerTool::logRegion(const ShapeMakerRegion &r) const
{
    qDebug("Shape: %d segs", int(r.edges.size()));
    for (const ShapeMakerEdge &e : r.edges) {
        const ShapeMakerCrossing &c = m_crossings.at(e.startCrossing);
        qDebug("from %d to %d on %d %s pt: %f %f", e.startCrossing, e.endCrossing, e.subPath,
               e.forward ? "CW" : "CCW", double(c.x), double(c.y));
    }
}

void ShapeMakerTool::mouseDown(Point2)
{
    m_dragging = true;
}

// During a drag marks are only added, so every region the pointer has passed stays marked. Without
// a button each move starts over with the regions under the pointer.
void ShapeMakerTool::mouseMove(Point2 p)
{
    if (m_dragging) {
        for (const ShapeMakerRegion &r : qAsConst(m_regions))
            if (r.outline && !m_marked.contains(r.outline) && r.outline->containsPoint(p))
                m_marked.insert(r.outline);
        return;
    }
    m_marked.clear();
    for (const ShapeMakerRegion &r : qAsConst(m_regions))
        if (r.outline && r.outline->containsPoint(p))
            m_marked.insert(r.outline);
    repaintRequested = true;
}

void ShapeMakerTool::mouseUp(Point2 p)
{
    // The press point marks as well as the moves after it.
    if (m_dragging)
        mouseMove(p);
    m_dragging = false;
    if (!m_marked.isEmpty()) {
        // The list points into m_regions, so it may be used only until that vector changes further
        // down.
        QVector<const ShapeMakerRegion *> list;
        for (const ShapeMakerRegion &r : qAsConst(m_regions))
            if (r.outline && m_marked.contains(r.outline))
                list.append(&r);
        QVector<ShapeMakerRegion> merged;
        mergeRegions(list, merged);
        ProjectDocument *doc = CurrentDocument;
        // The new outlines are allocated while the old ones still exist, so none can get an
        // address that is still in m_marked.
        for (ShapeMakerRegion &r : merged) {
            r.outline = buildOutline(r.edges);
            if (doc)
                doc->addShape(r.outline, false);
        }
        // Runs backwards so that a removal doesn't shift the entries still to be visited. The
        // merged regions are appended after the loop.
        for (int i = m_regions.size() - 1; i >= 0; --i) {
            ShapeMakerRegion &r = m_regions[i];
            if (!r.outline || !m_marked.contains(r.outline))
                continue;
            if (doc)
                doc->removeShape(r.outline, false);
            delete r.outline;
            m_regions.removeAt(i);
        }
        m_regions += merged;
    }
    m_marked.clear();
    repaintRequested = true;
    // If the event reports false, the canvas is updated directly.
    if (!SendLaserEvent(LE_Repaint) && canvas)
        canvas->update();
}

// Halves the cubic at its middle point m and goes on until each part is flat. The ends themselves
// are not added; paint does that.
void ShapeMakerTool::flattenCurve(const QPointF &p0, const QPointF &p1, const QPointF &p2,
                                  const QPointF &p3, int depth, QVector<QPointF> &out)
{
    const QPointF a = (p0 + p1) / 2, b = (p1 + p2) / 2, c = (p2 + p3) / 2;
    const QPointF d = (a + b) / 2, e = (b + c) / 2;
    const QPointF m = (d + e) / 2;
    const QPointF dev = m - (p0 + p3) / 2;
    auto split = [&] {
        // Limits the recursion: a part at depth 6 is not divided further.
        if (depth > 5)
            return;
        flattenCurve(p0, a, d, m, depth + 1, out);
        out.append(m);
        flattenCurve(m, e, c, p3, depth + 1, out);
    };
    // Measures how far the curve's middle lies from the chord's middle; 0.25 is the square of half
    // a screen unit.
    if (dev.x() * dev.x() + dev.y() * dev.y() > 0.25) {
        split();
        return;
    }
    const QPointF chord = p0 - p3;
    // An S-shaped curve can pass through the middle of its chord and still bend away from it. With
    // the points (0,0), (10,30), (20,-30), (30,0) both middles are (15,0) and the deviation is
    // zero. At the top level such a curve is therefore split once more, unless its chord is very
    // short.
    if (depth > 0 || chord.x() * chord.x() + chord.y() * chord.y() <= 0.5) {
        out.append(m);
        return;
    }
    split();
}

void ShapeMakerTool::paint(QPainter *painter)
{
    if (!painter || !canvas)
        return;
    m_view = canvas->worldToScreenTransform();
    const Rect2 visible(canvas->screenToWorld(QPoint(0, 0)),
                        canvas->screenToWorld(QPoint(canvas->width(), canvas->height())));
    for (const ShapeMakerRegion &r : qAsConst(m_regions)) {
        PathShape *o = r.outline;
        if (!o || !o->boundingBox().intersects(visible))
            continue;
        const bool marked = m_marked.contains(o);
        // Regions that are neither marked nor kept get no fill here.
        if (!marked && !r.kept)
            continue;
        painter->setBrush(marked ? QColor(255, 0, 0, 96) : QColor(128, 128, 255, 48));
        QPainterPath fill;
        m_poly.clear();
        auto flush = [&] {
            for (const QPointF &q : qAsConst(m_poly))
                fill.lineTo(q);
            m_poly.clear();
        };
        int lastEnd = -1;
        for (const PathPrim &pr : o->prims) {
            if (!o->primIsValid(pr))
                continue;
            const PathVertex &a = o->verts.at(pr.start);
            const PathVertex &b = o->verts.at(pr.end);
            const QPointF s = m_view.map(a.pos.toQPointF());
            // A primitive that doesn't start where the last one ended begins a new figure. The
            // collected points must be flushed first, or they would be drawn as part of that new
            // figure.
            if (pr.start != lastEnd) {
                flush();
                fill.moveTo(s);
            }
            lastEnd = pr.end;
            const QPointF e = m_view.map(b.pos.toQPointF());
            if (pr.kind == PathPrim::Cubic) {
                m_poly.append(s);
                flattenCurve(s, m_view.map(a.cp1.toQPointF()), m_view.map(b.cp2.toQPointF()), e,
                             0, m_poly);
            }
            m_poly.append(e);
        }
        flush();
        painter->drawPath(fill);
    }
    // Leaves the painter without a fill for whatever is drawn next.
    painter->setBrush(QBrush());
}

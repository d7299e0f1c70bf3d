// The DXF entities that become outlines.
#include "DXFTranslator.h"

#include "CubicBezier.h"
#include "DebugLog.h"
#include "DxfPathBuilder.h"
#include "EllipseShape.h"
#include "NurbsCurve.h"
#include "PathShape.h"
#include "Prefs.h"

#include <QtDebug>

#include <algorithm>
#include <cmath>

namespace {

// ARC angles reach the file in degrees, while AppendArcBeziers is given radians, so readArc
// multiplies by this. The start and end parameters of an ELLIPSE are radians already and go
// through unscaled.
constexpr double DegToRad = M_PI / 180.0;
// More dashes than this on one line, or a scale that gives no length, draw the line solid.
constexpr int MaxDashes = 100000;
constexpr int MaxFittedVertices = 10000;

} // namespace

// Reads the entity's leading fields through applyCommonCode and stops in front of the first code
// 10, which stays unread for the caller's own readFields pass. The result is true only when that
// code 10 is really next, so an entity without a centre point is dropped before its geometry is
// looked for.
bool DXFTranslator::readToGeometry()
{
    if (!readFields([this](int code) { applyCommonCode(code, valueBuffer); }, 10))
        return false;
    int code = 0;
    return peekCode(code) && code == 10;
}

// Takes the whole entity in one pass, because the line type name (6) and its scale (48) are wanted
// here together with the end points. The line is then built as dashes or, failing that, as one
// solid segment, and handed to place().
void DXFTranslator::readLineEntity()
{
    QString typeName;
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0, scale = 1;
    int seen = 0;
    readFields([&](int code) {
        switch (code) {
        case 6: typeName = QString::fromUtf8(valueBuffer); break;
        case 10: x1 = number(valueBuffer); seen |= 1; break;
        case 20: y1 = number(valueBuffer); seen |= 2; break;
        case 11: x2 = number(valueBuffer); seen |= 4; break;
        case 21: y2 = number(valueBuffer); seen |= 8; break;
        case 30:
        case 31: break;
        case 48: scale = number(valueBuffer); break;
        default: applyCommonCode(code, valueBuffer); break;
        }
    });
    // Each coordinate sets its own bit in seen, so 15 (1 + 2 + 4 + 8) means that both end points
    // are complete. With x2 missing the mask is 11 and the line is dropped instead of being drawn
    // to x = 0.
    if (!visible || seen != 15)
        return;
    const Point2 a(float(toMmX(x1)), float(toMmY(y1)));
    const Point2 b(float(toMmX(x2)), float(toMmY(y2)));
    // Written as a negated >= so that a NaN distance is refused together with a line shorter than
    // 1e-4; a plain < would let NaN through.
    if (!(a.distanceTo(b) >= 1e-4f))
        return;
    auto *path = new PathShape;
    const auto type = lineTypes.constFind(typeName.toUpper());
    bool dashed = false;
    // Only a pattern with at least one element above 0.01 counts as dashed. An unknown type name,
    // or a pattern of nothing but gaps and tiny marks, keeps the line solid instead of making it
    // vanish.
    if (type != lineTypes.constEnd())
        for (float e : type->elements)
            dashed = dashed || e > 0.01f;
    if (dashed)
        appendDashes(path, a, b, *type, float(scale));
    // An empty path here means either that no dashes were wanted or that appendDashes gave up, and
    // both cases end in the same solid line.
    if (path->verts.isEmpty()) {
        DxfPathBuilder line;
        line.addVertex(a);
        line.addVertex(b);
        line.addLine();
        path->verts = line.verts;
        path->prims = line.prims;
    }
    place(path);
}

// Walks from a to b along the unit vector (ux, uy), first through the n whole repeats of the
// pattern, then through the part repeat that is left. With elements 6 and -4, a pattern length of
// 10, a step of 1 and a line of 25, r is 2.5: two whole repeats draw 0 to 6 and 10 to 16, and the
// remainder draws 20 to 25.
void DXFTranslator::appendDashes(PathShape *path, Point2 a, Point2 b, const DxfLineType &type, float scale)
{
    // Leaves the path empty (the caller draws it solid) when the dashes cannot be drawn.
    const double length = a.distanceTo(b);
    const double step = double(unitFactor) * scale;
    const double period = double(type.patternLength) * step;
    if (!(scale > 0) || !(period > 0) || type.elements.isEmpty())
        return;
    const double r = length / period;
    // This test has to come before the cast to int below: it keeps r finite and no larger than
    // MaxDashes, so the conversion cannot overflow and the loop over whole repeats stays bounded.
    if (!std::isfinite(r) || r * type.elements.size() > MaxDashes)
        return;
    const int n = int(r);
    const double ux = (b.x - a.x) / length, uy = (b.y - a.y) / length;
    double px = a.x, py = a.y;
    DxfPathBuilder dashes;
    auto dash = [&](double toX, double toY) {
        dashes.addVertex(Point2(float(px), float(py)));
        dashes.addVertex(Point2(float(toX), float(toY)));
        dashes.addLine();
    };
    for (int k = 0; k < n; ++k) {
        for (float e : type.elements) {
            // A negative element is a gap, but it still moves the pen by its absolute length, so
            // only the drawing depends on the sign.
            const double len = std::fabs(double(e)) * step;
            if (e >= 0)
                dash(px + ux * len, py + uy * len);
            px += ux * len;
            py += uy * len;
        }
    }
    // Continues from covered = n * period and cuts the element that crosses the end of the line.
    // That last dash goes to b itself, so rounding gathered in px and py does not shift the end of
    // the line.
    if (r > n) {
        double covered = n * period;
        for (int i = 0; dashes.prims.size() <= MaxDashes; ++i) {
            // Elements of no length never bring covered up to length. This count ends such a walk,
            // and returning here leaves path untouched, so the caller draws the line solid.
            if (i > 4 * MaxDashes)
                return;
            const float e = type.elements.at(i % type.elements.size());
            const double len = std::fabs(double(e)) * step;
            covered += len;
            if (covered >= length) {
                if (e > 0)
                    dash(b.x, b.y);
                break;
            }
            if (e > 0)
                dash(px + ux * len, py + uy * len);
            px += ux * len;
            py += uy * len;
        }
    }
    // The dashes are built in a separate builder and copied over only after this check, so the
    // caller sees a complete set or an empty path, not a partial one.
    if (dashes.prims.size() > MaxDashes)
        return;
    path->verts = dashes.verts;
    path->prims = dashes.prims;
}

// Reads the common fields first, then centre and radius. The whole entity is consumed before
// visible is tested, which leaves the reader at the next entity even when this one is not drawn.
void DXFTranslator::readCircle()
{
    if (!readToGeometry())
        return;
    double cx = 0, cy = 0, radius = 0, ez = 1;
    int seen = 0;
    readFields([&](int code) {
        switch (code) {
        case 10: cx = number(valueBuffer); seen |= 1; break;
        case 20: cy = number(valueBuffer); seen |= 2; break;
        case 40: radius = number(valueBuffer) * unitFactor; seen |= 4; break;
        case 210:
        case 220: break;
        case 230: ez = number(valueBuffer); break;
        default: applyCommonCode(code, valueBuffer); break;
        }
    });
    // The mask 7 asks for centre x, centre y and radius. The negated comparison also turns away a
    // radius that is NaN, besides zero, negative and tiny ones.
    if (!visible || seen != 7 || !(radius >= 1e-5))
        return;
    auto *circle = new EllipseShape(float(radius), float(radius));
    // A negative extrusion z (code 230) means the entity was drawn in a plane seen from behind,
    // which flips its x axis: a centre at x = 30 lands at -30. The flip is made in file units,
    // before toMmX. The circle itself looks the same mirrored, so only its centre changes.
    circle->translate(Point2(float(toMmX(ez < 0 ? -cx : cx)), float(toMmY(cy))));
    place(circle);
}

// Turns the arc into cubic Bezier pieces through AppendArcBeziers and builds a path from them. All
// five values must be present (mask 31), since a missing angle would otherwise count as 0 and give
// a different arc.
void DXFTranslator::readArc()
{
    if (!readToGeometry())
        return;
    double cx = 0, cy = 0, radius = 0, start = 0, end = 0, ez = 1;
    int seen = 0;
    readFields([&](int code) {
        switch (code) {
        case 10: cx = number(valueBuffer); seen |= 1; break;
        case 20: cy = number(valueBuffer); seen |= 2; break;
        case 40: radius = number(valueBuffer) * unitFactor; seen |= 4; break;
        case 50: start = number(valueBuffer); seen |= 8; break;
        case 51: end = number(valueBuffer); seen |= 16; break;
        case 210:
        case 220: break;
        case 230: ez = number(valueBuffer); break;
        default: applyCommonCode(code, valueBuffer); break;
        }
    });
    if (DebugLogging())
        qDebug() << "ARC fields:" << seen << "point:" << cx << cy << "rad:" << radius << "ext:" << ez;
    if (!visible || seen != 31 || badNumber)
        return;
    // Mirroring in x maps an angle t to 180 - t and reverses the direction of travel, so start and
    // end also change places. An arc from 10 to 80 becomes one from 100 to 170, with the same
    // sweep of 70 degrees.
    if (ez < 0) {
        cx = -cx;
        const double s = start;
        start = 180 - end;
        end = 180 - s;
    }
    // DXF arcs run counter-clockwise from start to end. An arc from 350 to 10 crosses zero and
    // becomes 350 to 370, a sweep of 20 degrees; without the added turn it would run 340 degrees
    // backwards.
    if (end < start)
        end += 360;
    QVector<Point2> points;
    AppendArcBeziers(Point2(float(toMmX(cx)), float(toMmY(cy))), float(radius), float(start * DegToRad),
                     float(end * DegToRad), points);
    DxfPathBuilder arc;
    arc.addCubics(points);
    if (arc.verts.size() <= 1)
        return;
    place(arc.makePath());
}

// Builds the shape around the origin with its major axis along x, then turns it and moves it to
// the centre. A full ellipse becomes an EllipseShape; a partial one becomes a path of cubics under
// the same transform.
void DXFTranslator::readEllipse()
{
    if (!readToGeometry())
        return;
    double cx = 0, cy = 0, dx = 0, dy = 0, ratio = 1, ez = 1;
    float start = 0, end = 0;
    int seen = 0;
    readFields([&](int code) {
        switch (code) {
        case 10: cx = number(valueBuffer); seen |= 1; break;
        case 20: cy = number(valueBuffer); seen |= 2; break;
        // The major axis end is given relative to the centre, so it is a vector: it takes the unit
        // factor alone and does not go through toMmX and toMmY as the centre does.
        case 11: dx = number(valueBuffer) * unitFactor; seen |= 4; break;
        case 21: dy = number(valueBuffer) * unitFactor; break;
        case 40: ratio = number(valueBuffer); seen |= 8; break;
        case 41: start = float(number(valueBuffer)); break;
        case 42: end = float(number(valueBuffer)); break;
        case 210:
        case 220: break;
        case 230: ez = number(valueBuffer); break;
        default: applyCommonCode(code, valueBuffer); break;
        }
    });
    if (!visible || seen != 15 || badNumber)
        return;
    // Start and end are kept as float so that a written 6.283185307 rounds to the very value
    // 6.2831855f it is compared with. An entity without codes 41 and 42 leaves both at 0 and also
    // counts as full.
    const bool full = std::fabs(end - start) < 1e-12f || (std::fabs(start) < 1e-12f && std::fabs(end - 6.2831855f) < 1e-12f);
    if (ez < 0)
        dy = -dy;
    Transform2 t;
    t.rotate(float(std::atan2(-dy, dx)));
    if (ez < 0)
        t.scale(1.0f, -1.0f);
    // The length of the major axis vector is the first radius, and ratio times it is the second:
    // an axis of (3, 4) with ratio 0.4 gives radii 5 and 2.
    const float r = float(std::hypot(dx, dy));
    const Point2 centre(float(toMmX(cx)), float(toMmY(cy)));
    if (full) {
        auto *ellipse = new EllipseShape(r, float(r * ratio));
        ellipse->setTransform(t);
        ellipse->translate(centre);
        place(ellipse);
        return;
    }
    if (end < start)
        end += 6.2831855f;
    QVector<Point2> points;
    AppendArcBeziers(Point2(0, 0), r, start, end, points);
    // The arc is made on a circle of radius r and then squeezed in y. Scaling the control points
    // scales the whole Bezier curve exactly, and it suits the DXF parameters, which are angles on
    // that circle and not directions as seen on the ellipse.
    for (Point2 &p : points)
        p.y *= float(ratio);
    DxfPathBuilder arc;
    arc.addCubics(points);
    if (arc.verts.size() <= 1)
        return;
    PathShape *path = arc.makePath();
    path->setTransform(t);
    path->translate(centre);
    place(path);
}

// Works in three steps: header fields up to the first code 10, then the vertices, then the
// outline. Vertices have no start marker of their own, so the loop peeks at each code to find
// where one vertex ends.
void DXFTranslator::readLwPolyline()
{
    int flags = 0;
    double ez = 1;
    const bool headerRead = readFields([&](int code) {
        switch (code) {
        case 38:
        case 210:
        case 220: break;
        case 70: flags = integer(valueBuffer); break;
        case 230: ez = number(valueBuffer); break;
        default: applyCommonCode(code, valueBuffer); break;
        }
    }, 10);
    if (!headerRead)
        return;
    int code = 0;
    struct Vertex
    {
        double x, y, bulge;
    };
    QVector<Vertex> vertices;
    double x = 0, y = 0, bulge = 0;
    bool pending = false;
    while (peekCode(code)) {
        // A new code 10 or the code 0 of the next entity completes the vertex being gathered. The
        // bulge goes back to 0 because it is written only for curved segments; a kept value would
        // bend the following ones. Code 0 is only peeked at here, so the next entity remains
        // unread.
        if (code <= 10 && pending) {
            vertices.append({x, y, bulge});
            bulge = 0;
            pending = false;
        }
        if (code == 0 || !readPair(code, valueBuffer))
            break;
        switch (code) {
        case 10: x = number(valueBuffer); pending = true; break;
        case 20: y = number(valueBuffer); pending = true; break;
        case 42: bulge = number(valueBuffer); pending = true; break;
        case 230: ez = number(valueBuffer); break;
        default: break;
        }
    }
    // When the data ends without another code 0, the last vertex is still waiting and is added
    // here.
    if (pending)
        vertices.append({x, y, bulge});
    if (!visible || vertices.size() < 2)
        return;
    const bool mirror = ez < 0;
    QVector<Point2> points;
    points.reserve(vertices.size());
    for (const Vertex &v : qAsConst(vertices))
        points.append(Point2(float(toMmX(mirror ? -v.x : v.x)), float(toMmY(v.y))));
    DxfPathBuilder path;
    path.addVertex(points.first());
    for (int i = 1; i < points.size(); ++i) {
        // A bulge belongs to the segment that starts at its vertex, hence i - 1. It is the tangent
        // of a quarter of the arc's angle: 1 is a half circle, about 0.414 a quarter circle, and 0
        // a straight line. The mirror flag goes along because a reflection reverses the side to
        // which the arc bends.
        const double b = vertices.at(i - 1).bulge;
        if (std::fabs(b) > 1e-7) {
            path.addBulgeArc(points.at(i - 1), points.at(i), float(b), mirror);
        } else {
            path.addVertex(points.at(i));
            path.addLine();
        }
    }
    // The closing segment takes its bulge from the last vertex. A straight one is added only when
    // the ends lie at least 1e-4 apart, so a file that repeats its first point at the end gets no
    // line of no length.
    if (flags & 1) {
        const double b = vertices.last().bulge;
        const Point2 last = path.verts.last().pos, first = path.verts.first().pos;
        if (std::fabs(b) > 1e-7) {
            path.addBulgeArc(last, first, float(b), mirror);
        } else if (last.distanceTo(first) >= 1e-4f) {
            path.addPrim(PathPrim::Line, path.verts.size() - 1, 0);
        }
    }
    // Runs for open polylines too: an end that comes back to the start within 1e-4 is joined to
    // it, and so is the end of a closing arc.
    path.mergeClosingVertex(1e-4f);
    if (path.verts.size() <= 1)
        return;
    place(path.makePath());
}

// Handles three kinds of entity that share one record layout: plain polylines, polygon meshes
// (flag 16) and polyface meshes (flag 64). All VERTEX records are gathered first and are
// interpreted only once the sequence has been read to its end.
void DXFTranslator::readPolyline()
{
    int flags = 0;
    int meshM = 0, meshN = 0;
    double ez = 1;
    const bool headerRead = readFields([&](int code) {
        switch (code) {
        case 70: flags = integer(valueBuffer); break;
        case 71: meshM = integer(valueBuffer); break;
        case 72: meshN = integer(valueBuffer); break;
        case 210:
        case 220: break;
        case 230: ez = number(valueBuffer); break;
        default: applyCommonCode(code, valueBuffer); break;
        }
    });
    if (!headerRead)
        return;
    int code = 0;
    const bool mirror = ez < 0;
    QVector<PolylineVertex> records;
    PolylineVertex record;
    bool pending = false;
    // Stores the record gathered so far and starts a new one. The x flip comes before the
    // conversion by toMmX, as in the other readers, and a bulge below 1e-5 is set to exactly 0 so
    // that later tests can simply compare with 0.
    auto finish = [&]() {
        if (!pending)
            return;
        if (mirror)
            record.x = -record.x;
        record.x = toMmX(record.x);
        record.y = toMmY(record.y);
        if (std::fabs(record.bulge) < 1e-5)
            record.bulge = 0;
        records.append(record);
        record = PolylineVertex();
        pending = false;
    };
    while (true) {
        // The position is noted before each pair so that a code 0 that belongs to another entity
        // can be given back.
        const qint64 at = position;
        if (!readPair(code, valueBuffer))
            break;
        if (code == 0) {
            finish();
            if (valueBuffer == "VERTEX")
                continue;
            if (valueBuffer != "SEQEND")
                position = at; // a missing SEQEND: the next entity is left to the dispatcher
            break;
        }
        switch (code) {
        case 10: record.x = number(valueBuffer); record.validMask |= 1; pending = true; break;
        case 20: record.y = number(valueBuffer); record.validMask |= 2; pending = true; break;
        case 42: record.bulge = number(valueBuffer); record.validMask |= 4; pending = true; break;
        case 70: record.flags = integer(valueBuffer); break;
        case 71:
        case 72:
        case 73:
        case 74: {
            // Codes 71 to 74 map to corners 0 to 3. The mask records which corners are present,
            // and faceCount grows only the first time a corner is seen, so a repeated code
            // replaces the value without being counted twice.
            const int k = code - 71;
            if (!(record.faceMask & (1 << k)))
                ++record.faceCount;
            record.faceMask |= 1 << k;
            record.face[k] = integer(valueBuffer);
            pending = true;
            break;
        }
        default: break;
        }
    }
    finish();
    const bool polyface = flags & 64;
    if (DebugLogging())
        qDebug() << (polyface ? "POLYFACE MESH" : (flags & 16) ? "POLYGON MESH" : "POLYLINE");
    // Tested only after the whole sequence is read; returning earlier would leave the VERTEX
    // records of a hidden polyline for the dispatcher.
    if (!visible)
        return;
    if (!polyface && (flags & 16)) {
        placePolygonMesh(records, meshM, meshN, flags);
        return;
    }
    DxfPathBuilder path;
    QVector<QPair<int, int>> edges;
    const PolylineVertex *previous = nullptr;
    for (const PolylineVertex &r : qAsConst(records)) {
        // Vertices with flag 16 are control points of a spline frame. They do not lie on the drawn
        // outline and are passed over.
        if (r.flags & 16)
            continue;
        const Point2 p(float(r.x), float(r.y));
        path.addVertex(p);
        if (!polyface) {
            if (path.verts.size() >= 2) {
                if (previous->bulge != 0) {
                    // addBulgeArc adds the end vertex itself, so the one just appended is taken
                    // away first; otherwise the point would be there twice.
                    path.verts.removeLast();
                    path.addBulgeArc(Point2(float(previous->x), float(previous->y)), p, float(previous->bulge), mirror);
                } else {
                    path.addLine();
                }
            }
            previous = &r;
            continue;
        }
        int count = 0;
        // Only corners filled from the first one on without a hole give edges: mask 3 is a single
        // edge, 7 a triangle, 15 a quadrilateral. Two corners count as one edge, since going back
        // would draw it twice.
        switch (r.faceMask) {
        case 3: count = 1; break;
        case 7: count = 3; break;
        case 15: count = 4; break;
        default: break;
        }
        for (int k = 0; k < count; ++k) {
            // Corner numbers start at 1, and a negative one marks the edge that leaves it as
            // hidden. Corners 1, -2, 3 give the edges 1-2 and 3-1 and leave out 2-3. The sign
            // matters only for the starting corner, so the far end is taken by absolute value.
            const int from = r.face[k];
            const int to = std::abs(r.face[(k + 1) % r.faceCount]);
            if (from > 0)
                edges.append({from - 1, to - 1});
        }
    }
    if (polyface) {
        // Faces name vertices by number; one outside the mesh names nothing.
        for (const auto &e : qAsConst(edges))
            if (e.first < path.verts.size() && e.second >= 0 && e.second < path.verts.size())
                path.addPrim(PathPrim::Line, e.first, e.second);
    } else if ((flags & 1) && path.verts.size() >= 2) {
        const Point2 last = path.verts.last().pos, first = path.verts.first().pos;
        if (previous && previous->bulge != 0)
            path.addBulgeArc(last, first, float(previous->bulge), mirror);
        else if (last.distanceTo(first) >= 1e-4f)
            path.addPrim(PathPrim::Line, path.verts.size() - 1, 0);
    }
    if (!polyface)
        path.mergeClosingVertex(1e-4f);
    if (path.verts.size() <= 1 || path.prims.isEmpty())
        return;
    PathShape *shape = path.makePath();
    if (polyface)
        shape->mergeDuplicateVertices();
    place(shape);
}

// Vertex (i, j) sits at index i * n + j. For m = 2 and n = 3 the rows are 0 1 2 and 3 4 5; the row
// edges are 0-1, 1-2, 3-4 and 4-5, the column edges 0-3, 1-4 and 2-5. The product is taken in 64
// bits, so large counts cannot wrap round and pass the size test.
void DXFTranslator::placePolygonMesh(const QVector<PolylineVertex> &records, int m, int n, int flags)
{
    // An M x N mesh lists its vertices row by row, N to a row: its edges run along each row and
    // down each column, closed back to the first where flag 1 (M) or 32 (N) says, as CAD
    // programs draw it; joined in order they made a zigzag with diagonals that are not in it.
    if (m <= 0 || n <= 0 || qint64(m) * n > records.size()) {
        // Counts its vertices do not fill give no grid.
        noteLeftOut(QByteArrayLiteral("POLYLINE"));
        return;
    }
    DxfPathBuilder path;
    for (int i = 0; i < m * n; ++i)
        path.addVertex(Point2(float(records.at(i).x), float(records.at(i).y)));
    const bool closedM = flags & 1, closedN = flags & 32;
    for (int i = 0; i < m; ++i)
        for (int j = 0; j < n; ++j) {
            const int at = i * n + j;
            // Each vertex adds the edge to its right and the edge below it, so no edge is made
            // twice. Closing needs more than two vertices in that direction, because with two the
            // closing edge would repeat the one already there.
            if (j + 1 < n)
                path.addPrim(PathPrim::Line, at, at + 1);
            else if (closedN && n > 2)
                path.addPrim(PathPrim::Line, at, i * n);
            if (i + 1 < m)
                path.addPrim(PathPrim::Line, at, at + n);
            else if (closedM && m > 2)
                path.addPrim(PathPrim::Line, at, j);
        }
    if (path.prims.isEmpty())
        return;
    PathShape *shape = path.makePath();
    shape->mergeDuplicateVertices();
    place(shape);
}

// Gathers the curve, checks it, turns it into Beziers where toBeziers can and into short lines
// where it cannot, and then builds the path. Splines that cannot be evaluated sensibly are
// reported through noteLeftOut.
void DXFTranslator::readSpline()
{
    NurbsCurve curve;
    int flags = 0;
    double x = 0;
    bool haveX = false, haveY = false;
    Point2 boxMin, boxMax;
    // Fit points and end tangents, for a spline given by them alone.
    QVector<QPointF> fitPoints;
    double fitX = 0;
    QPointF tangents[2];
    int tangentsSeen = 0;
    readFields([&](int code) {
        switch (code) {
        case 11: fitX = toMmX(number(valueBuffer)); break;
        case 21: fitPoints.append(QPointF(fitX, toMmY(number(valueBuffer)))); break;
        case 12: tangents[0].setX(number(valueBuffer)); tangentsSeen |= 1; break;
        case 22: tangents[0].setY(number(valueBuffer)); tangentsSeen |= 1; break;
        case 13: tangents[1].setX(number(valueBuffer)); tangentsSeen |= 2; break;
        case 23: tangents[1].setY(number(valueBuffer)); tangentsSeen |= 2; break;
        case 10: x = toMmX(number(valueBuffer)); haveX = true; break;
        case 20: {
            const double y = toMmY(number(valueBuffer));
            haveY = true;
            // A control point is complete only when both its x and its y have come. The flags are
            // then cleared, so a later y cannot pair up with an old x. The box grows with each
            // point and is used further down for the tolerance and the range check.
            if (haveX && haveY) {
                const Point2 p{float(x), float(y)};
                if (curve.controlPoints.isEmpty()) {
                    boxMin = boxMax = p;
                } else {
                    boxMin = Point2(std::min(boxMin.x, p.x), std::min(boxMin.y, p.y));
                    boxMax = Point2(std::max(boxMax.x, p.x), std::max(boxMax.y, p.y));
                }
                curve.controlPoints.append(QPointF(x, y));
                haveX = haveY = false;
            }
            break;
        }
        case 40: curve.knots.append(number(valueBuffer)); break;
        case 41: curve.weights.append(number(valueBuffer)); break;
        case 70: flags = integer(valueBuffer); break;
        case 71: curve.degree = integer(valueBuffer); break;
        case 72:
        case 73:
        case 74: break;
        default: applyCommonCode(code, valueBuffer); break;
        }
    });
    if (!visible || badNumber || (paperSpace && !inBlock))
        return;
    if (curve.controlPoints.isEmpty() && !fitPoints.isEmpty()) {
        // A cubic through the fit points, along the end tangents when both are given.
        const bool both = tangentsSeen == 3;
        // The box is rebuilt from the computed control points, which may reach beyond the fit
        // points. The weights and the periodic flag of the file describe a curve given by control
        // points, so both are cleared for the interpolated one.
        if (curve.interpolate(fitPoints, both ? &tangents[0] : nullptr, both ? &tangents[1] : nullptr)) {
            curve.weights.clear();
            boxMin = boxMax = Point2(float(curve.controlPoints.first().x()), float(curve.controlPoints.first().y()));
            for (const QPointF &c : qAsConst(curve.controlPoints)) {
                boxMin = Point2(std::min(boxMin.x, float(c.x())), std::min(boxMin.y, float(c.y())));
                boxMax = Point2(std::max(boxMax.x, float(c.x())), std::max(boxMax.y, float(c.y())));
            }
            flags &= ~2;
        }
    }
    // Too few knots for the control points and the degree would send the evaluation past
    // the knot vector.
    if (!curve.isUsable()) {
        noteLeftOut("SPLINE");
        return;
    }
    const bool periodic = flags & 2;
    bool closed = flags & 1;
    curve.prepare(periodic);
    // Small curves get a finer tolerance, in two steps that add up. From an output tolerance of
    // 0.05 the base is 0.0125; a diagonal under 5 makes it 0.003125, and one under 1 makes it
    // 0.00078125.
    double tolerance = 0.25 * (prefs() ? prefs()->outputTolerance : 0.05f);
    const double diagonal = std::hypot(double(boxMax.x) - boxMin.x, double(boxMax.y) - boxMin.y);
    if (diagonal < 5)
        tolerance *= 0.25;
    if (diagonal < 1)
        tolerance *= 0.25;
    DxfPathBuilder path;
    const bool exact = curve.toBeziers();
    if (!exact)
        curve.flatten(tolerance, periodic);
    // A curve of positive weights lies within its control points: a point computed outside
    // them is a fault of the file's numbers or of their evaluation, not a shape to cut.
    const float slack = 1e-3f
                        + 1e-4f * float(diagonal + std::max({std::fabs(boxMin.x), std::fabs(boxMin.y),
                                                            std::fabs(boxMax.x), std::fabs(boxMax.y)}));
    for (const Point2 &p : exact ? curve.bezierPoints : curve.polyline)
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || p.x < boxMin.x - slack || p.x > boxMax.x + slack
            || p.y < boxMin.y - slack || p.y > boxMax.y + slack) {
            noteLeftOut("SPLINE");
            return;
        }
    if (exact) {
        const QVector<Point2> &b = curve.bezierPoints;
        // Each segment is four points: start, two handles, end. The first handle is stored on the
        // vertex already in the path and the second on the new one. Handles that lie on their ends
        // make a straight line, and one shorter than the tolerance is removed again, so the next
        // segment goes on from the previous vertex.
        for (int i = 0; i + 3 < b.size(); i += 4) {
            if (path.verts.isEmpty()) {
                path.addVertex(b.at(i));
            }
            path.verts.last().cp1 = b.at(i + 1);
            PathVertex end(b.at(i + 3));
            end.cp2 = b.at(i + 2);
            path.verts.append(end);
            if (b.at(i + 1) != b.at(i) || b.at(i + 2) != b.at(i + 3))
                path.addPrim(PathPrim::Cubic, path.verts.size() - 2, path.verts.size() - 1);
            else if ((b.at(i)).distanceTo(b.at(i + 3)) >= tolerance)
                path.addLine();
            else
                path.verts.removeLast();
        }
        // Once the last vertex has been merged into the first, the outline is closed already;
        // clearing closed prevents a second closing line further down.
        if (!path.prims.isEmpty() && path.verts.first().pos == path.verts.last().pos
            && path.mergeClosingVertex(1e-30f))
            closed = false;
    } else {
        if (DebugLogging())
            qDebug() << "Didn't direct convert";
        for (const Point2 &p : qAsConst(curve.polyline)) {
            path.addVertex(p);
            if (path.verts.size() > 1)
                path.addLine();
        }
        if (!path.prims.isEmpty() && path.verts.first().pos == path.verts.last().pos
            && path.mergeClosingVertex(1e-30f))
            closed = false;
    }
    if (path.verts.size() <= 1)
        return;
    if (closed)
        path.addPrim(PathPrim::Line, path.verts.size() - 1, 0);
    PathShape *shape = path.makePath();
    // LineFit is run only on shapes more than 1 wide or high.
    if (boxMax.x - boxMin.x > 1 || boxMax.y - boxMin.y > 1)
        LineFit(shape, 1e-4f);
    // Fitting arcs grows each run point by point; very long polylines stay lines.
    if (!exact && shape->verts.size() <= MaxFittedVertices)
        shape->fitCurves(0.0125f);
    place(shape);
}

// Draws nothing. The fields are read so that applyCommonCode can settle visible and paperSpace,
// which decide whether the dimension is reported as left out.
void DXFTranslator::readDimension()
{
    QString text;
    readFields([&](int code) {
        switch (code) {
        case 1:
        case 3:
        case 42: text += QString::fromUtf8(valueBuffer); break;
        case 10:
        case 11:
        case 20:
        case 21:
        case 70:
        case 71:
        case 72: break;
        default: applyCommonCode(code, valueBuffer); break;
        }
    });
    // Its graphics lie in a block that is drawn only when an INSERT names it.
    if (visible && !(paperSpace && !inBlock))
        noteLeftOut("DIMENSION");
}

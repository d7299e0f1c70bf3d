// The DXF writer: release 12 HEADER, LAYER table and CIRCLE, ELLIPSE and POLYLINE entities.
#include "DXFTranslator.h"

#include "AciColorTable.h"
#include "ArrayShape.h"
#include "CubicBezier.h"
#include "CutLayer.h"
#include "CutSetting.h"
#include "EllipseShape.h"
#include "GroupShape.h"
#include "PathShape.h"
#include "Prefs.h"
#include "WorkArea.h"

#include <QIODevice>
#include <QPointF>
#include <QTextStream>

#include <cmath>
#include <memory>

namespace {

// ASCII DXF is a series of groups, each a code on one line and its value on the next: pair(out, 0,
// "EOF") writes "  0" and then "EOF".
void pair(QTextStream &out, int code, const QString &value)
{
    out << "  " << code << '\n' << value << '\n';
}

void pair(QTextStream &out, int code, const char *value)
{
    out << "  " << code << '\n' << value << '\n';
}

// A literal 0 matches this overload exactly, so it is written as a number and is not taken for a
// null const char pointer.
void pair(QTextStream &out, int code, int value)
{
    out << "  " << code << '\n' << value << '\n';
}

// Uses the notation and precision set on the stream, so a stream for coordinates has to be set up
// before the first call.
void pairReal(QTextStream &out, int code, double value)
{
    // Adding zero turns a mirrored -0 into 0.
    out << "  " << code << '\n' << value + 0.0 << '\n';
}

// DXF handles are hexadecimal text: 144 is written as 90.
QString handleText(int handle)
{
    return QString::number(handle, 16);
}

// A vertex in file coordinates, with units and mirroring already applied. The bulge describes the
// segment from this point to the next, and 0 means a straight line.
struct PolyPoint
{
    double x, y;
    double bulge = 0;
};

} // namespace

// Compares squared distances in RGB, which order the same way as true distances without a square
// root. A difference of (10, 0, 5) counts as 125. The search starts at 1 because colour 0 means
// "by block" in DXF. An exact match returns at once, and between equal distances the lower number
// wins.
int nearestAciColor(const QColor &colour)
{
    const int r = colour.red(), g = colour.green(), b = colour.blue();
    int best = 1;
    long bestDistance = -1;
    for (int i = 1; i < 256; ++i) {
        const long dr = AciColorTable[i][0] - r, dg = AciColorTable[i][1] - g, db = AciColorTable[i][2] - b;
        const long d = dr * dr + dg * dg + db * db;
        if (d == 0)
            return i;
        if (bestDistance < 0 || d < bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    return best;
}

// Adds one entry for each distinct CutLayer pointer, going down into groups. Shapes without a
// layer share the entry under the null pointer, which is named Layer_0 and black.
void DXFTranslator::collectExportLayers(Shape *shape)
{
    if (shape->type() == Shape::Kind_Group) {
        for (Shape *c = static_cast<GroupShape *>(shape)->firstChild(); c; c = c->nextShape())
            collectExportLayers(c);
        return;
    }
    const CutLayer *layer = shape->cutLayer();
    for (const auto &entry : qAsConst(exportLayers))
        if (entry.first == layer)
            return;
    DxfExportLayer e;
    e.name = QStringLiteral("Layer_%1").arg(layer ? layer->index : 0);
    e.colour = layer ? layer->colour : QColor(Qt::black);
    e.colourNumber = nearestAciColor(e.colour);
    exportLayers.append(qMakePair(layer, e));
}

// The pointer refers to an element of exportLayers, so use it only until collectExportLayers next
// adds an entry. Null means that the shape's layer has not been collected yet.
const DxfExportLayer *DXFTranslator::exportLayerOf(const Shape *shape) const
{
    const CutLayer *layer = shape->cutLayer();
    for (const auto &entry : exportLayers)
        if (entry.first == layer)
            return &entry.second;
    return nullptr;
}

// Units and mirroring are settled first, since every coordinate written later depends on them. The
// layers are collected next, so that the LAYER table can stand in front of the entities. Returns
// false for no shapes, no device, or a failed stream.
bool DXFTranslator::exportShapes(const QVector<Shape *> &shapes, QIODevice *device)
{
    if (shapes.isEmpty() || !device)
        return false;
    // The divisor turns internal lengths into file units: with 25.4, a radius of 50.8 is written
    // as 2. Without preferences, or with an unlisted value, lengths are written unchanged.
    switch (prefs() ? prefs()->dxfUnits : 0) {
    case 1: unitDivisor = 10.0f; break;
    case 2: unitDivisor = 1000.0f; break;
    case 3: unitDivisor = 0.0254f; break;
    case 4: unitDivisor = 25.4f; break;
    case 5: unitDivisor = 304.8f; break;
    case 6: unitDivisor = 1000000.0f; break;
    default: unitDivisor = 1.0f; break;
    }
    const bool mirrorX = prefs() && prefs()->mirrorX;
    const bool mirrorY = prefs() && prefs()->mirrorY;
    exportScaleX = mirrorX ? -1.0f : 1.0f;
    exportScaleY = mirrorY ? -1.0f : 1.0f;
    exportOffsetX = mirrorX ? WorkArea::instance().width : 0.0f;
    exportOffsetY = mirrorY ? WorkArea::instance().height : 0.0f;

    bool ok = true;
    {
        QTextStream out(device);
        pair(out, 0, "SECTION");
        pair(out, 2, "HEADER");
        pair(out, 9, "$ACADVER");
        pair(out, 1, "AC1009");
        pair(out, 0, "ENDSEC");
        // QTextStream buffers its output, so a write error may show only after the flush; the
        // status is read after it for that reason. Each section has its own stream, which is gone
        // before the next one uses the device.
        out.flush();
        ok = ok && out.status() == QTextStream::Ok;
    }
    exportLayers.clear();
    for (Shape *s : shapes)
        collectExportLayers(s);
    if (!exportLayers.isEmpty()) {
        QTextStream out(device);
        pair(out, 0, "SECTION");
        pair(out, 2, "TABLES");
        pair(out, 0, "TABLE");
        pair(out, 2, "LAYER");
        pair(out, 70, exportLayers.size());
        for (const auto &entry : qAsConst(exportLayers)) {
            pair(out, 0, "LAYER");
            pair(out, 2, entry.second.name);
            pair(out, 70, 0);
            pair(out, 62, entry.second.colourNumber);
            pair(out, 6, "CONTINUOUS");
        }
        pair(out, 0, "ENDTAB");
        pair(out, 0, "ENDSEC");
        out.flush();
        ok = ok && out.status() == QTextStream::Ok;
    }
    {
        QTextStream out(device);
        // Smart notation with 8 digits gives short numbers for round values. The setting belongs
        // to this stream, the only one of the three that writes real numbers.
        out.setRealNumberNotation(QTextStream::SmartNotation);
        out.setRealNumberPrecision(8);
        pair(out, 0, "SECTION");
        pair(out, 2, "ENTITIES");
        // Handles start from the same number in each export, so a second run does not carry on
        // from the first.
        nextHandle = 144;
        for (Shape *s : shapes)
            writeExportShape(out, s);
        pair(out, 0, "ENDSEC");
        pair(out, 0, "EOF");
        out.flush();
        ok = ok && out.status() == QTextStream::Ok;
    }
    return ok;
}

// Groups and arrays are taken apart by recursion, and bitmaps and models are passed over. Ellipses
// go out as CIRCLE or ELLIPSE where they can; everything else becomes polylines.
void DXFTranslator::writeExportShape(QTextStream &out, Shape *shape)
{
    switch (shape->type()) {
    case Shape::Kind_Group:
        for (Shape *c = static_cast<GroupShape *>(shape)->firstChild(); c; c = c->nextShape())
            writeExportShape(out, c);
        return;
    case Shape::Kind_VirtualArray:
        // The instances are deleted here once written, so nothing may keep a pointer to one of
        // them.
        for (Shape *instance : static_cast<ArrayShape *>(shape)->instances()) {
            collectExportLayers(instance);
            writeExportShape(out, instance);
            delete instance;
        }
        return;
    case Shape::Kind_Bitmap:
    case Shape::Kind_Model:
        return;
    default:
        break;
    }
    const DxfExportLayer *layer = exportLayerOf(shape);
    // collectExportLayers returns nothing, so the lookup is repeated after it. From then on layer
    // is not null, which the calls below rely on when they dereference it.
    if (!layer) {
        collectExportLayers(shape);
        layer = exportLayerOf(shape);
    }
    if (shape->type() == Shape::Kind_Ellipse) {
        float angle = 0, skew = 0;
        Point2 move, scale;
        shape->worldTransform().decompose(angle, move, scale, skew);
        // Without skew the two axes stay at right angles, and the result can be written as an
        // ellipse by its major axis and a ratio. A skewed one goes on as a path.
        if (std::fabs(skew) < 1e-5f) {
            writeExportEllipse(out, shape, *layer);
            return;
        }
    }
    PathShape *path = shape->toPath();
    if (!path || path->verts.size() < 2 || path->prims.size() < 1)
        return;
    if (prefs() ? prefs()->dxfExportArcs : true)
        writeArcPolylines(out, shape, *layer);
    else
        writeFlatPolylines(out, shape, *layer);
}

void DXFTranslator::writeExportEllipse(QTextStream &out, Shape *shape, const DxfExportLayer &layer)
{
    auto *e = static_cast<EllipseShape *>(shape);
    const Transform2 w = shape->worldTransform();
    float angle = 0, skew = 0;
    Point2 move, scale;
    w.decompose(angle, move, scale, skew);
    const float rx = e->radiusX, ry = e->radiusY;
    // A mirrored shape has a negative scale, but a radius must be positive, hence the absolute
    // values.
    const float sx = std::fabs(scale.x), sy = std::fabs(scale.y);
    const Point2 c = w.map(Point2(0, 0));
    if (std::fabs(rx - ry) < 0.0001f && std::fabs(sx - sy) < 0.000001f) {
        pair(out, 0, "CIRCLE");
        pair(out, 5, handleText(nextHandle));
        pair(out, 8, layer.name);
        pair(out, 62, layer.colourNumber);
        pairReal(out, 10, outX(c.x));
        pairReal(out, 20, outY(c.y));
        pairReal(out, 30, 0);
        pairReal(out, 40, sx * rx / unitDivisor);
        // Every entity gets a handle of its own; readers drop entities that share one.
        ++nextHandle;
        return;
    }
    // The vectors a and b are the images of the two radii under the linear part of the transform.
    // DXF wants the longer one as the major axis and a ratio of at most 1: radii 2 and 5 without
    // rotation give a = (2, 0), b = (0, 5), a major axis of (0, 5) and a ratio of 0.4. The last
    // case avoids dividing by zero when both have no length.
    const Point2 a(rx * w.m11, rx * w.m12), b(ry * w.m21, ry * w.m22);
    const float la = std::hypot(a.x, a.y), lb = std::hypot(b.x, b.y);
    const Point2 major = lb > la ? b : a;
    const float ratio = lb > la ? la / lb : (la > 0 ? lb / la : 1.0f);
    pair(out, 0, "ELLIPSE");
    pair(out, 5, handleText(nextHandle));
    pair(out, 8, layer.name);
    pair(out, 62, layer.colourNumber);
    pairReal(out, 10, outX(c.x));
    pairReal(out, 20, outY(c.y));
    pairReal(out, 30, 0);
    // The axis is relative to the centre, so it takes the mirror sign and the units but not the
    // mirror offset.
    pairReal(out, 11, major.x * exportScaleX / unitDivisor);
    pairReal(out, 21, major.y * exportScaleY / unitDivisor);
    pairReal(out, 31, 0);
    pairReal(out, 40, ratio);
    pairReal(out, 41, 0);
    pairReal(out, 42, 6.2831855f);
    ++nextHandle;
}

namespace {

// Writes the header, one VERTEX for each point and the closing SEQEND. The handle is passed by
// reference and moves on with each record, so three points advance it by five. Code 66 announces
// that vertices follow. The closed flag and the bulge are written only when set, as readers take 0
// for a missing one.
void writePolyline(QTextStream &out, int &handle, const DxfExportLayer &layer, bool closed,
                   const QVector<PolyPoint> &points)
{
    pair(out, 0, "POLYLINE");
    pair(out, 5, handleText(handle));
    pair(out, 8, layer.name);
    pair(out, 62, layer.colourNumber);
    if (closed)
        pair(out, 70, 1);
    pair(out, 66, 1);
    pairReal(out, 10, 0);
    pairReal(out, 20, 0);
    pairReal(out, 30, 0);
    ++handle;
    for (const PolyPoint &p : points) {
        pair(out, 0, "VERTEX");
        pair(out, 5, handleText(handle));
        pair(out, 8, layer.name);
        pairReal(out, 10, p.x);
        pairReal(out, 20, p.y);
        if (p.bulge != 0)
            pairReal(out, 42, p.bulge);
        ++handle;
    }
    pair(out, 0, "SEQEND");
    ++handle;
}

} // namespace

// Joins primitives into runs for as long as each starts at the vertex where the last one ended,
// and writes one POLYLINE for each run. Lines and cubics that fit an arc become single segments,
// the latter with a bulge; other cubics are flattened.
void DXFTranslator::writeArcPolylines(QTextStream &out, Shape *shape, const DxfExportLayer &layer)
{
    PathShape *path = shape->toPath();
    const Transform2 w = shape->worldTransform();
    const QVector<PathVertex> &v = path->verts.items();
    const int count = v.size();
    auto world = [&](Point2 p) {
        return QPointF(double(w.m11) * p.x + double(w.m21) * p.y + w.dx,
                       double(w.m12) * p.x + double(w.m22) * p.y + w.dy);
    };
    const double tolerance = prefs() ? prefs()->outputTolerance : 0.05;
    QVector<PolyPoint> points;
    int runStart = -1, lastEnd = -1;
    auto add = [&](const QPointF &p) { points.append({outXd(p.x()), outYd(p.y())}); };
    auto flush = [&]() {
        if (points.isEmpty())
            return;
        // A run is closed when it ends at the vertex index it began with. Primitives 0-1, 1-2 and
        // 2-0 collect four points; the repeated last one is dropped and three vertices go out with
        // the closed flag. The bulge of the closing segment sits on its starting point, so it is
        // kept.
        const bool closed = lastEnd == runStart;
        if (closed && points.size() > 1 && points.last().x == points.first().x
            && points.last().y == points.first().y)
            points.removeLast();
        writePolyline(out, nextHandle, layer, closed, points);
        points.clear();
    };
    for (const PathPrim &p : path->prims) {
        if (p.start < 0 || p.start >= count || p.end < 0 || p.end >= count)
            continue;
        if (points.isEmpty() || p.start != lastEnd) {
            // The flush has to come before runStart changes, because it compares the old runStart
            // with lastEnd.
            flush();
            runStart = p.start;
            add(world(v[p.start].pos));
        }
        const QPointF p0 = world(v[p.start].pos), p3 = world(v[p.end].pos);
        if (p.kind == PathPrim::Cubic) {
            const QPointF p1 = world(v[p.start].cp1), p2 = world(v[p.end].cp2);
            QPointF centre;
            double radius = 0;
            if (FitArcToCubic(p0, p1, p2, p3, centre, radius) && radius > 0) {
                QPointF u0 = p0 - centre, u1 = p3 - centre;
                const double l0 = std::hypot(u0.x(), u0.y()), l1 = std::hypot(u1.x(), u1.y());
                if (l0 > 0 && l1 > 0) {
                    u0 /= l0;
                    u1 /= l1;
                    // Rounding can push the dot product of two unit vectors slightly beyond 1,
                    // where acos would return NaN.
                    const double dot = std::max(-1.0, std::min(1.0, u0.x() * u1.x() + u0.y() * u1.y()));
                    // A quarter circle has a dot product of 0 and an angle of 90 degrees, so the
                    // bulge is tan(22.5 degrees), about 0.414. As acos gives no direction, the
                    // sign comes from the cross product. That is measured before mirroring: one
                    // mirrored axis reverses the turn, two cancel out.
                    double bulge = std::tan(std::acos(dot) / 4.0);
                    const double cross = u0.x() * u1.y() - u0.y() * u1.x();
                    if (cross * exportScaleX * exportScaleY < 0)
                        bulge = -bulge;
                    // The last point is still the start of this segment, so the bulge must be set
                    // before p3 is added.
                    points.last().bulge = bulge;
                }
                add(p3);
            } else {
                QVector<QPointF> flat;
                FlattenCubicBezierF(p0, p1, p2, p3, tolerance, flat);
                // Starts at 1 because the run already ends with the first point of the curve.
                for (int i = 1; i < flat.size(); ++i)
                    add(flat[i]);
            }
        } else {
            add(p3);
        }
        lastEnd = p.end;
    }
    flush();
}

// Used when arcs are switched off: convertToPaths reduces the shape within the output tolerance,
// and the vertices are written without any bulge.
void DXFTranslator::writeFlatPolylines(QTextStream &out, Shape *shape, const DxfExportLayer &layer)
{
    QVector<Shape *> paths;
    shape->convertToPaths(paths, prefs() ? prefs()->outputTolerance : 0.05f);
    for (Shape *s : qAsConst(paths)) {
        if (s->type() != Shape::Kind_Path)
            continue;
        auto *p = static_cast<PathShape *>(s);
        const Transform2 w = p->worldTransform();
        const QVector<PathVertex> &v = p->verts.items();
        QVector<PolyPoint> points;
        int previous = -1;
        auto add = [&](int index) {
            // Neighbouring primitives share a vertex, so 0-1 followed by 1-2 gives 0, 1, 2 and not
            // 0, 1, 1, 2. Indexes outside the vertex list are ignored.
            if (index == previous || index < 0 || index >= v.size())
                return;
            const Point2 q = w.map(v[index].pos);
            points.append({outX(q.x), outY(q.y)});
            previous = index;
        };
        for (const PathPrim &prim : p->prims) {
            add(prim.start);
            add(prim.end);
        }
        writePolyline(out, nextHandle, layer, p->isClosed(), points);
    }
    // The converted paths belong to this function; they are freed together, including those
    // skipped above for not being of the path kind.
    qDeleteAll(paths);
}

// The Illustrator 5 writer: one layer, one stroked path object per contour, in points.
#include "AITranslator.h"

#include "ArrayShape.h"
#include "CutLayer.h"
#include "CutSetting.h"
#include "GlobalTables.h"
#include "GroupShape.h"
#include "PathShape.h"
#include "Prefs.h"
#include "ProjectDocument.h"
#include "Rect2.h"

#include <QColor>
#include <QIODevice>
#include <QTextStream>

#include <cmath>
#include <memory>

namespace {

constexpr float PointsPerMm = 2.8346457f;

Point2 exportScale(const Prefs *prefs)
{
    const Point2 s(PointsPerMm, PointsPerMm);
    return prefs ? prefs->applyMirror(s) : s;
}

// Adding zero turns -0, which mirroring makes of 0, into 0.
float plain(float v)
{
    return v + 0.0f;
}

qint64 whole(float v)
{
    return std::isfinite(v) && std::fabs(v) < 9e18f ? qint64(v) : 0;
}

bool finished(QTextStream &out)
{
    out.flush();
    return out.status() == QTextStream::Ok;
}

} // namespace

void AITranslator::writeShape(QTextStream &out, Shape *shape)
{
    if (shape->type() == Shape::Kind_Group) {
        for (Shape *c = static_cast<GroupShape *>(shape)->firstChild(); c; c = c->nextShape())
            writeShape(out, c);
        return;
    }
    if (shape->type() == Shape::Kind_VirtualArray) {
        for (Shape *instance : static_cast<ArrayShape *>(shape)->instances()) {
            std::unique_ptr<Shape> owned(instance);
            writeShape(out, instance);
        }
        return;
    }
    if (shape->type() == Shape::Kind_Bitmap)
        return;
    PathShape *path = shape->toPath();
    if (!path || path->verts.size() < 2 || path->prims.size() < 1)
        return;
    if (shape->cutSetting) {
        const CutLayer *layer = shape->cutLayer();
        const QColor c = layer ? layer->colour : QColor(Qt::black);
        out << float(c.cyanF()) << ' ' << float(c.magentaF()) << ' ' << float(c.yellowF()) << ' '
            << float(c.blackF()) << " K\n";
    }
    const Point2 scale = exportScale(prefs());
    const Transform2 world = shape->worldTransform();
    auto point = [&](Point2 p) {
        const Point2 w = world.map(p);
        out << plain(w.x * scale.x) << ' ' << plain(w.y * scale.y);
    };
    int subpathStart = -1;
    int lastEnd = -1;
    auto endSubpath = [&]() {
        if (subpathStart >= 0)
            out << (lastEnd == subpathStart ? "s\n" : "S\n");
    };
    for (const PathPrim &prim : path->prims) {
        if (!path->primIsValid(prim))
            continue;
        if (subpathStart < 0 || prim.start != lastEnd) {
            endSubpath();
            subpathStart = prim.start;
            point(path->verts[prim.start].pos);
            out << " m\n";
        }
        if (prim.kind == PathPrim::Cubic) {
            point(path->verts[prim.start].cp1);
            out << ' ';
            point(path->verts[prim.end].cp2);
            out << ' ';
            point(path->verts[prim.end].pos);
            out << " C\n";
        } else {
            point(path->verts[prim.end].pos);
            out << " L\n";
        }
        lastEnd = prim.end;
    }
    endSubpath();
}

bool AITranslator::exportShapes(const QVector<Shape *> &shapes, QIODevice *device)
{
    if (shapes.isEmpty() || !device)
        return false;
    bool ok = true;
    {
        // The bounds in points, with the mirror signs of the body, so that they enclose it.
        const Rect2 box = Shape::unionOfBounds(shapes);
        const Point2 scale = exportScale(prefs());
        const float xa = box.x * scale.x, xb = box.right() * scale.x;
        const float ya = box.y * scale.y, yb = box.top() * scale.y;
        const float x1 = plain(std::min(xa, xb)), x2 = plain(std::max(xa, xb));
        const float y1 = plain(std::min(ya, yb)), y2 = plain(std::max(ya, yb));
        QTextStream out(device);
        out << "%!PS-Adobe-3.0\n";
        out << "%%Creator: " << ProgramDisplayName << '\n';
        out << "%%Title: " << (document() ? document()->filePath : QString()) << '\n';
        out << "%%BoundingBox: " << whole(std::floor(x1)) << ' ' << whole(std::floor(y1)) << ' '
            << whole(std::ceil(x2)) << ' ' << whole(std::ceil(y2)) << '\n';
        out << "%%HiResBoundingBox: " << x1 << ' ' << y1 << ' ' << x2 << ' ' << y2 << '\n';
        out << "%%DocumentProcessColors: Cyan Magenta Yellow Black\n"
               "%%DocumentSuppliedResources: procset Adobe_level2_AI5 1.2 0\n"
               "%%+ procset Adobe_typography_AI5 1.0 1\n"
               "%%+ procset Adobe_ColorImage_AI6 1.1 0\n"
               "%%+ procset Adobe_Illustrator_AI5 1.2 0\n"
               "%%+ procset Adobe_cshow 2.0 8\n"
               "%AI3_ColorUsage: Color\n"
               "%AI3_DocumentPreview: None\n"
               "%AI5_NumLayers: 1\n"
               "%AI5_FileFormat 2.0\n"
               "%%EndComments\n"
               "%%BeginProlog\n"
               "%%IncludeResource: procset Adobe_level2_AI5 1.2 0\n"
               "%%IncludeResource: procset Adobe_typography_AI5 1.0 1\n"
               "%%IncludeResource: procset Adobe_ColorImage_AI6 1.1 0\n"
               "%%IncludeResource: procset Adobe_Illustrator_AI5 1.2 0\n"
               "%%IncludeResource: procset Adobe_cshow 2.0 8\n"
               "%%EndProlog\n"
               "%%BeginSetup\n"
               "Adobe_level2_AI5 /initialize get exec\n"
               "Adobe_cshow /initialize get exec\n"
               "Adobe_Illustrator_AI5_vars Adobe_Illustrator_AI5 Adobe_typography_AI5 /initialize get exec\n"
               "Adobe_ColorImage_AI6 /initialize get exec\n"
               "Adobe_Illustrator_AI5 /initialize get exec\n"
               "%%EndSetup\n"
               "%AI5_BeginLayer\n"
               "1 1 1 1 0 0 0 0 0 0 Lb\n"
               "(Layer 1) Ln\n";
        ok = finished(out) && ok;
    }
    {
        QTextStream out(device);
        out << "1 XR\n0 A\n0 O\n0 J 0 j 1 w 10 M []0 d\n";
        ok = finished(out) && ok;
    }
    {
        QTextStream out(device);
        out.setRealNumberPrecision(8);
        for (Shape *s : shapes)
            if (s)
                writeShape(out, s);
        ok = finished(out) && ok;
    }
    {
        QTextStream out(device);
        out << "LB\n"
               "%AI5_EndLayer--\n"
               "%%PageTrailer\n"
               "gsave annotatepage grestore showpage\n"
               "%%Trailer\n"
               "Adobe_Illustrator_AI5 /terminate get exec\n"
               "Adobe_ColorImage_AI6 /terminate get exec\n"
               "Adobe_typography_AI5 /terminate get exec\n"
               "Adobe_cshow /terminate get exec\n"
               "Adobe_level2_AI5 /terminate get exec\n"
               "%%EOF\n";
        ok = finished(out) && ok;
    }
    return ok;
}

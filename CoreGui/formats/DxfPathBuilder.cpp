/*
 * Collects an outline as vertices, with their curve handles, and primitives that refer to them by
 * index. Lines, cubics and arcs continue from the last vertex, arcs being turned into cubics
 * first. After mergeClosingVertex has closed the outline, makePath copies both lists into a new
 * PathShape owned by the caller.
 */
#include "DxfPathBuilder.h"

#include "CubicBezier.h"
#include "PathShape.h"

#include <cmath>

void DxfPathBuilder::addPrim(int kind, int start, int end)
{
    PathPrim p;
    p.kind = kind;
    p.start = start;
    p.end = end;
    prims.append(p);
}

void DxfPathBuilder::addCubics(const QVector<Point2> &points)
{
    for (int i = 0; i + 3 < points.size(); i += 4) {
        if (verts.isEmpty())
            addVertex(points.at(i));
        verts.last().cp1 = points.at(i + 1);
        PathVertex end(points.at(i + 3));
        end.cp2 = points.at(i + 2);
        verts.append(end);
        addPrim(PathPrim::Cubic, verts.size() - 2, verts.size() - 1);
    }
}

void DxfPathBuilder::addBulgeArc(Point2 p0, Point2 p1, float bulge, bool mirror)
{
    const double dx = double(p0.x) - p1.x, dy = double(p0.y) - p1.y;
    const double d = std::hypot(dx, dy);
    QVector<Point2> points;
    if (d > 1e-12) {
        const double h = d / 2;
        const double mx = (double(p0.x) + p1.x) / 2, my = (double(p0.y) + p1.y) / 2;
        const double ux = (p0.x - mx) / h, uy = (p0.y - my) / h;
        // s is the arc's height over the chord: a chord of 2 with bulge 0.5 has h = 1, s = 0.5 and
        // r = 1.25.
        const double s = std::fabs(double(bulge)) * h;
        const double r = (s * s + h * h) / (2 * s);
        const bool clockwise = mirror != (bulge < 0);
        const double nx = clockwise ? uy : -uy;
        const double ny = clockwise ? -ux : ux;
        // (nx, ny) points from the chord towards the arc. A bulge beyond 1 makes r - s negative,
        // which moves the centre to the arc's side.
        const double cx = mx - (r - s) * nx, cy = my - (r - s) * ny;
        const double a0 = std::atan2(p0.y - cy, p0.x - cx);
        double sweep = std::atan2(p1.y - cy, p1.x - cx) - a0;
        if (clockwise && sweep >= 0)
            sweep -= 2 * M_PI;
        else if (!clockwise && sweep <= 0)
            sweep += 2 * M_PI;
        AppendArcBeziers(Point2(float(cx), float(cy)), float(r), float(a0), float(a0 + sweep), points);
    }
    if (points.isEmpty()) {
        addVertex(p1);
        addLine();
        return;
    }
    points.first() = p0;
    points.last() = p1;
    addCubics(points);
}

bool DxfPathBuilder::mergeClosingVertex(float tolerance)
{
    if (verts.size() < 2 || prims.isEmpty())
        return false;
    const Point2 d = verts.last().pos - verts.first().pos;
    if (std::hypot(d.x, d.y) >= tolerance || prims.last().end != verts.size() - 1)
        return false;
    // The dropped vertex held the closing curve's incoming handle, so the first vertex takes it
    // over.
    verts.first().cp2 = verts.last().cp2;
    prims.last().end = 0;
    verts.removeLast();
    return true;
}

PathShape *DxfPathBuilder::makePath() const
{
    auto *path = new PathShape;
    path->verts = verts;
    path->prims = prims;
    return path;
}

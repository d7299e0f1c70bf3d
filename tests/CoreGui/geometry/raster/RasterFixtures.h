#pragma once

#include "CutLayer.h"
#include "CutSetting.h"
#include "PathShape.h"

#include <cmath>
#include <initializer_list>
#include <memory>
#include <vector>

// Closed polygons as the planner hands them to a scan: world coordinates, lines only, each
// vertex carrying power factor 1.
inline void appendPolygon(PathShape *path, std::initializer_list<Point2> points)
{
    QVector<PathVertex> &v = path->verts.edit();
    QVector<PathPrim> &prims = path->prims.edit();
    const int first = v.size();
    for (Point2 p : points)
        v.append(PathVertex(p));
    const int n = v.size() - first;
    for (int i = 0; i < n; ++i)
        prims.append({PathPrim::Line, first + i, first + (i + 1) % n});
    path->invalidate();
}

inline void appendRect(PathShape *path, float x, float y, float w, float h)
{
    appendPolygon(path, {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}});
}

inline void appendCircle(PathShape *path, Point2 c, float r, int segments = 96)
{
    QVector<PathVertex> &v = path->verts.edit();
    QVector<PathPrim> &prims = path->prims.edit();
    const int first = v.size();
    for (int i = 0; i < segments; ++i) {
        const float a = float(i) * 6.2831853f / float(segments);
        v.append(PathVertex(Point2(c.x + r * std::cos(a), c.y + r * std::sin(a))));
    }
    for (int i = 0; i < segments; ++i)
        prims.append({PathPrim::Line, first + i, first + (i + 1) % segments});
    path->invalidate();
}

// A layer of a given cut type (1 fill, 4 image) with its own record.
struct ScanLayer
{
    explicit ScanLayer(int type = 1)
    {
        setting.setLayer(new CutLayer(0, QColor(Qt::black), 1, true));
        setting.subLayers.first().type = type;
    }
    SubLayer &main() { return setting.subLayers.first(); }
    CutSetting setting;
};

// Owns the shapes of a test.
struct ScanShapes
{
    PathShape *add(CutSetting *setting)
    {
        auto *p = new PathShape;
        p->cutSetting = setting;
        owned.emplace_back(p);
        list.append(p);
        return p;
    }
    PathShape *rect(CutSetting *setting, float x, float y, float w, float h)
    {
        PathShape *p = add(setting);
        appendRect(p, x, y, w, h);
        return p;
    }
    std::vector<std::unique_ptr<Shape>> owned;
    QVector<Shape *> list;
};

// One written span or point of a scan output, in output order.
struct ScanPiece
{
    Point2 from;
    Point2 to;
    float power = 0.0f;
    int startFlags = 0;
    bool point = false;
};

inline std::vector<ScanPiece> piecesOf(const PathShape *path)
{
    std::vector<ScanPiece> out;
    for (const PathPrim &prim : path->prims) {
        const PathVertex &a = path->verts.at(prim.start);
        const PathVertex &b = path->verts.at(prim.end);
        out.push_back({a.pos, b.pos, a.cp1.x, a.smooth, prim.start == prim.end});
    }
    return out;
}

// Spans only, overscan points left out.
inline std::vector<ScanPiece> spansOf(const PathShape *path)
{
    std::vector<ScanPiece> out;
    for (const ScanPiece &p : piecesOf(path))
        if (!p.point)
            out.push_back(p);
    return out;
}

#pragma once

#include "CutLayer.h"
#include "CutSetting.h"
#include "PathShape.h"

#include <initializer_list>
#include <memory>
#include <vector>

// Paths from plain points: polylines, closed polygons and axis-aligned squares.
inline PathShape *newPolyline(std::initializer_list<Point2> points, bool closed = false)
{
    auto *path = new PathShape;
    QVector<PathVertex> &v = path->verts.edit();
    for (Point2 p : points)
        v.append(PathVertex(p));
    QVector<PathPrim> &prims = path->prims.edit();
    for (int i = 0; i + 1 < v.size(); ++i)
        prims.append({PathPrim::Line, i, i + 1});
    if (closed)
        prims.append({PathPrim::Line, v.size() - 1, 0});
    path->invalidate();
    return path;
}

// Counter-clockwise square with its lower-left corner at (x, y).
inline PathShape *newSquare(float x, float y, float side)
{
    return newPolyline({{x, y}, {x + side, y}, {x + side, y + side}, {x, y + side}}, true);
}

inline PathShape *newLine(Point2 a, Point2 b)
{
    return newPolyline({a, b});
}

// A cut layer of a given palette index; owns its record.
struct TestLayer
{
    explicit TestLayer(int index, int priority = 0)
    {
        setting.setLayer(new CutLayer(index, QColor(Qt::black), 1, true));
        setting.priority = priority;
    }
    CutSetting setting;
};

// Owns the shapes a test makes and hands out raw pointers as the operations take them.
struct OwnedShapes
{
    template<typename T>
    T *add(T *shape)
    {
        owned.emplace_back(shape);
        list.append(shape);
        return shape;
    }
    std::vector<std::unique_ptr<Shape>> owned;
    QVector<Shape *> list;
};

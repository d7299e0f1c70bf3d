#pragma once

#include "PathShape.h"

#include <initializer_list>

// Paths from plain points: polylines, closed polygons and axis-aligned squares.
inline PathShape *makePolyline(std::initializer_list<Point2> points, bool closed = false)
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
inline PathShape *makeSquare(float x, float y, float side)
{
    return makePolyline({{x, y}, {x + side, y}, {x + side, y + side}, {x, y + side}}, true);
}

// One cubic from a to b with the given handles.
inline PathShape *makeCubic(Point2 a, Point2 c1, Point2 c2, Point2 b)
{
    auto *path = new PathShape;
    QVector<PathVertex> &v = path->verts.edit();
    v.append(PathVertex(a, c1, Point2(1.0f, 0.0f)));
    v.append(PathVertex(b, Point2(1.0f, 0.0f), c2));
    path->prims.edit().append({PathPrim::Cubic, 0, 1});
    path->invalidate();
    return path;
}

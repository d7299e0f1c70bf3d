#pragma once

#include "PathShape.h"

#include <initializer_list>
#include <memory>

// Paths built from plain vertex positions and (kind, start, end) triples.
inline std::unique_ptr<PathShape> makePath(std::initializer_list<Point2> points,
                                           std::initializer_list<PathPrim> primitives)
{
    auto path = std::make_unique<PathShape>();
    QVector<PathVertex> &v = path->verts.edit();
    for (Point2 p : points)
        v.append(PathVertex(p));
    QVector<PathPrim> &p = path->prims.edit();
    for (const PathPrim &prim : primitives)
        p.append(prim);
    path->invalidate();
    return path;
}

inline PathPrim line(int a, int b)
{
    return {PathPrim::Line, a, b};
}

inline PathPrim cubic(int a, int b)
{
    return {PathPrim::Cubic, a, b};
}

// The open arch (0,0) → (10,0) with handles (0,10) and (10,10): its top is (5, 7.5).
inline std::unique_ptr<PathShape> makeArch()
{
    auto path = std::make_unique<PathShape>();
    path->verts.edit() = {PathVertex(Point2(0, 0), Point2(0, 10), Point2(1, 0)),
                          PathVertex(Point2(10, 0), Point2(1, 0), Point2(10, 10))};
    path->prims.edit() = {cubic(0, 1)};
    path->invalidate();
    return path;
}

// A 10 × 10 square from (0,0) as one closed chain of four lines.
inline std::unique_ptr<PathShape> makeSquare()
{
    return makePath({{0, 0}, {10, 0}, {10, 10}, {0, 10}},
                    {line(0, 1), line(1, 2), line(2, 3), line(3, 0)});
}

#pragma once

#include "PathPrim.h"
#include "PathVertex.h"

#include <QVector>

class PathShape;

// The vertices and primitives of an outline being read, handed to a new path at the end.
class DxfPathBuilder
{
public:
    bool isEmpty() const { return verts.isEmpty(); }
    void addVertex(Point2 p) { verts.append(PathVertex(p)); }
    // A line from the second last vertex to the last one.
    void addLine() { addPrim(PathPrim::Line, verts.size() - 2, verts.size() - 1); }
    void addPrim(int kind, int start, int end);
    // Cubic segments of four points each, continuing from the last vertex (a first vertex
    // at the first segment's start when there is none).
    void addCubics(const QVector<Point2> &points);
    // A circular arc of bulge b from the last vertex (at p0) to p1; the bulge's sense is
    // swapped when mirrored.
    void addBulgeArc(Point2 p0, Point2 p1, float bulge, bool mirror);
    // When the last vertex lies within tolerance of the first, the last primitive ends at the
    // first vertex instead and the last vertex goes.
    bool mergeClosingVertex(float tolerance);
    PathShape *makePath() const;

    QVector<PathVertex> verts;
    QVector<PathPrim> prims;
};

#pragma once

#include "Point2.h"

#include <QtGlobal>

// One point of a path with the handles of the cubics that start (cp1) and end (cp2) there.
struct PathVertex
{
    PathVertex() = default;
    explicit PathVertex(Point2 pos, quint8 smooth = 0) : pos(pos), smooth(smooth) {}
    PathVertex(Point2 pos, Point2 cp1, Point2 cp2, quint8 smooth = 0)
        : pos(pos), cp1(cp1), cp2(cp2), smooth(smooth) {}

    // IEEE comparison of the six floats, so a NaN never matches.
    bool operator==(const PathVertex &o) const
    {
        return pos == o.pos && cp1 == o.cp1 && cp2 == o.cp2 && smooth == o.smooth;
    }
    bool operator!=(const PathVertex &o) const { return !(*this == o); }

    Point2 pos;
    Point2 cp1{1.0f, 0.0f};     // filler control points of a vertex that only lines use
    Point2 cp2{1.0f, 0.0f};
    quint8 smooth = 0;          // 1 smooth node, 0 corner
};

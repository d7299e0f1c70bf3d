#pragma once

#include <QHash>
#include <QtGlobal>

class PathShape;

// One element of a path in a spatial grid: a primitive (segment mode) or a vertex (vertex and
// open-end modes) of an outline that the grid does not own.
struct SegmentRef
{
    PathShape *path = nullptr;
    int index = 0;

    bool operator==(const SegmentRef &o) const { return path == o.path && index == o.index; }
    bool operator!=(const SegmentRef &o) const { return !(*this == o); }
};

inline uint qHash(const SegmentRef &ref, uint seed = 0)
{
    return ::qHash(quintptr(ref.path), seed) ^ (uint(ref.index) * 0x9E3779B1u);
}

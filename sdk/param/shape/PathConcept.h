#pragma once

#include "shape/Rect2dConcept.h"

#include <cstdint>
#include <vector>

// A polyline: its points and its kind, 1 for a new path. Paths of kind 16 and 17 are moved and
// transformed like any other but take no part in the extent of a group or a character.
template <typename Point>
struct PathConcept
{
    using PointType = Point;
    using Rect = Rect2dConcept<Point>;

    // The extent of the points, whatever the kind.
    Rect extent() const { return Rect::extentOf(points); }
    bool takesPartInExtents() const { return kind != 16 && kind != 17; }

    std::vector<Point> points;
    std::uint8_t kind = 1;
};

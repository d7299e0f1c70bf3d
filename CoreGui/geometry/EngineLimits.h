#pragma once

#include "Point2.h"

#include <cmath>

// Input limits of the operations that hand outlines to the polygon engine.

// Layer indices beyond this are not counted: a corrupt index must not size a vector.
constexpr int MaxCountedLayer = 1024;
// Coordinates beyond this (10 km) or not finite are corrupt input; the engine's integer range
// must never be left.
constexpr float MaxCoordinateMm = 1e7f;

inline bool usable(Point2 p)
{
    return std::isfinite(p.x) && std::isfinite(p.y) && std::fabs(p.x) <= MaxCoordinateMm
            && std::fabs(p.y) <= MaxCoordinateMm;
}

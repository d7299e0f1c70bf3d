#pragma once

#include "shape/Point2dConcept.h"

#include <cstdint>

// A logical point (millimetres) with a flag, the wobble generator's second point type.
struct MPointF2d
{
    MPointF2d() = default;
    MPointF2d(double px, double py, std::uint32_t flag = 0) : x(px), y(py), pointFlag(flag) {}
    // A plain point carries no flag.
    explicit MPointF2d(const Point2dConcept<double> &point) : x(point.x), y(point.y), pointFlag(0) {}

    double x = 0.0;
    double y = 0.0;
    std::uint32_t pointFlag = 0;
};

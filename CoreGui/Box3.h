#pragma once

#include "Point3.h"

// Axis-aligned box of the 3-D model shape; (x, y, z) is the smallest corner.
class Box3
{
public:
    constexpr Box3() = default;
    explicit constexpr Box3(Point3 p) : x(p.x), y(p.y), z(p.z) {}
    Box3(const Box3 &) = default;
    Box3 &operator=(const Box3 &) = default;

    void include(Point3 p);

    float x = 0, y = 0, z = 0;
    float width = 0, height = 0, depth = 0;
};

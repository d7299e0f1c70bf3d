#pragma once

// A point or vector of the 3-D model shape, single precision.
struct Point3
{
    constexpr Point3() = default;
    constexpr Point3(float x, float y, float z) : x(x), y(y), z(z) {}

    constexpr bool operator==(const Point3 &o) const { return x == o.x && y == o.y && z == o.z; }
    constexpr bool operator!=(const Point3 &o) const { return !(*this == o); }

    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};

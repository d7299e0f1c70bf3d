#pragma once

#include "Point3.h"

// 3-D affine transform, row-vector convention: x' = x·m11 + y·m21 + z·m31 + dx, and so on.
class Transform3
{
public:
    constexpr Transform3() = default;

    static Transform3 fromTranslation(Point3 t);
    static Transform3 fromScale(float s);

    // This transform first, then b.
    Transform3 operator*(const Transform3 &b) const;
    Point3 map(Point3 p) const;
    // Euler angles in degrees, applied x, then y, then z; an angle of exactly 0 is skipped.
    void rotate(Point3 degrees);
    void scale(Point3 s);

    float m11 = 1, m12 = 0, m13 = 0;
    float m21 = 0, m22 = 1, m23 = 0;
    float m31 = 0, m32 = 0, m33 = 1;
    float dx = 0, dy = 0, dz = 0;
};

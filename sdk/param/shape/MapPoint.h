#pragma once

#include "shape/Matrix2d.h"

// A point mapped by a matrix: x' = m0·x + m2·y + m4, y' = m1·x + m3·y + m5.
template <typename Point>
inline void mapPoint(const Matrix2d &m, Point &p)
{
    const double x = p.x;
    const double y = p.y;
    p.x = m[0] * x + m[2] * y + m[4];
    p.y = m[1] * x + m[3] * y + m[5];
}

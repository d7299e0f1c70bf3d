#pragma once

#include "Point2.h"
#include "Rect2.h"

#include <gtest/gtest.h>

// Points and rectangles compared coordinate by coordinate within a tolerance in millimetres.
inline void expectNear(Point2 actual, Point2 expected, float tol = 1e-5f)
{
    EXPECT_NEAR(actual.x, expected.x, tol);
    EXPECT_NEAR(actual.y, expected.y, tol);
}

inline void expectRect(const Rect2 &r, float x, float y, float w, float h, float tol = 1e-4f)
{
    EXPECT_NEAR(r.x, x, tol);
    EXPECT_NEAR(r.y, y, tol);
    EXPECT_NEAR(r.width, w, tol);
    EXPECT_NEAR(r.height, h, tol);
}

#pragma once

#include "Rect2.h"

#include <gtest/gtest.h>

// The box's sides against those expected (y up), within the tolerance.
inline void expectBox(const Rect2 &box, float left, float bottom, float right, float top, double tolerance = 0.01)
{
    EXPECT_NEAR(box.x, left, tolerance);
    EXPECT_NEAR(box.y, bottom, tolerance);
    EXPECT_NEAR(box.x + box.width, right, tolerance);
    EXPECT_NEAR(box.y + box.height, top, tolerance);
}

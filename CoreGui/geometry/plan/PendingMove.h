#pragma once

#include "Point2.h"

// A move generated ahead of the look-ahead, for one scan line or one wobble.
struct PendingMove
{
    Point2 position;
    float power = 0.0f;
    float speed = 0.0f;
    unsigned primitive : 31;
    unsigned cut : 1;

    PendingMove() : primitive(0), cut(0) {}
    PendingMove(Point2 position, float power, float speed, int primitive, bool cut)
        : position(position), power(power), speed(speed), primitive(unsigned(primitive) & 0x7fffffffu),
          cut(cut ? 1u : 0u)
    {
    }
};

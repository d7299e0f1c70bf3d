#pragma once

class Shape;

// The segment under the pointer: its primitive and the curve parameter of the nearest point.
struct SegmentHit
{
    int primitive = -1;
    float t = 0.0f;
    Shape *shape = nullptr;
};

#pragma once

class Shape;

// One straight edge of a path in the scan frame, lower end first.
struct ScanEdge
{
    float x0 = 0.0f;
    float y0 = 0.0f;
    float x1 = 0.0f;
    float y1 = 0.0f;
    Shape *shape = nullptr;
    float power = 1.0f;     // the x of the first control point of the edge's start vertex
    int winding = 1;        // +1 when the primitive runs from smaller to larger y
};

#pragma once

// A NURBS control point; only x and y are stored.
struct WeightedPoint2d
{
    double x = 0.0;
    double y = 0.0;
    double weight = 1.0;
};

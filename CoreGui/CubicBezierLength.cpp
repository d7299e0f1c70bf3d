/*
 * Measures a cubic by adding up chords between points evenly spaced in the parameter.
 */
#include "CubicBezierLength.h"

#include "CubicBezier.h"
#include "LineHelpers.h"

#include <algorithm>

double CubicBezierLength(const CubicBezier &c)
{
    float step = 1.0f / 3.0f;
    Point2 twice = CubicBezierPoint(c, 2.0f * step);
    Point2 at = CubicBezierPoint(c, step);
    // A step this small always passes; the bound only guards a degenerate curve.
    while (step > 1e-6f && PointLineDistance(at, c.p0, twice) >= 0.001f) {
        step *= 0.5f;
        // At half the step, the old point at one step is the new point at two, so each round
        // evaluates the curve just once.
        twice = at;
        at = CubicBezierPoint(c, step);
    }
    double sum = 0.0;
    Point2 previous = c.p0;
    for (float t = step;; t += step) {
        const float u = std::min(t, 1.0f);
        const Point2 q = CubicBezierPoint(c, u);
        sum += double((q - previous).length());
        previous = q;
        if (u >= 1.0f)
            break;
    }
    return sum;
}

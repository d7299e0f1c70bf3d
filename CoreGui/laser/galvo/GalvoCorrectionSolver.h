#pragma once

#include "Point2.h"

#include <array>

// Solves the six lens distortion factors (bulge, trapezoid and scale, horizontal and vertical)
// from the measured positions of a marked 3 x 3 grid. The model: a 3 degree cosine profile for
// the bulge, a bulge swing of 4096 and a trapezoid swing of 4095 units over a 65536-unit field.
class GalvoCorrectionSolver
{
public:
    // fieldMm: the lens field; boxFraction: the marked box as a fraction of the field.
    void setField(float fieldMm, float boxFraction);
    // column 0 is the left (negative x), row 0 the positive-y side; each 0 to 2. Millimetres
    // from the grid's centre.
    void setMeasuredPoint(int column, int row, Point2 point);
    // Checks nothing: the callers' boxes are at least 10 mm, so no width or height is 0.
    void solve();

    float fieldSize = 0.0f;
    float fieldScale = 0.0f;
    float scaleX = 1.0f;
    float scaleY = 1.0f;
    float trapezoidX = 1.0f;
    float trapezoidY = 1.0f;
    float bulgeX = 1.0f;
    float bulgeY = 1.0f;
    std::array<Point2, 9> measured{};

private:
    Point2 at(int column, int row) const { return measured[size_t(3 * column + row)]; }
};

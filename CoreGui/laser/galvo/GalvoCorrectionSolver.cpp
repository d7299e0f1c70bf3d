/*
 * Turns nine measured grid points into bulge, trapezoid and scale factors. The setters only store
 * their input; solve() compares opposite edges of the grid and leaves the results in the public
 * members. Field and points must be set first, since solve() divides by them.
 */
#include "GalvoCorrectionSolver.h"

#include <QDebug>

#include <cmath>

void GalvoCorrectionSolver::setField(float fieldMm, float boxFraction)
{
    fieldSize = fieldMm;
    fieldScale = boxFraction;
}

void GalvoCorrectionSolver::setMeasuredPoint(int column, int row, Point2 point)
{
    if (column < 0 || column > 2 || row < 0 || row > 2)
        return;
    // Stored column by column: column 2, row 1 is entry 7.
    measured[size_t(3 * column + row)] = point;
}

void GalvoCorrectionSolver::solve()
{
    qDebug() << "------ Solve ------";
    const float F = fieldSize;
    const float S = fieldScale;
    const float A = 65536.0f * S; // the box in field units

    const float dx0 = at(2, 0).x - at(0, 0).x;
    const float dx2 = at(2, 2).x - at(0, 2).x;
    const float dy0 = at(0, 0).y - at(0, 2).y;
    const float dy2 = at(2, 0).y - at(2, 2).y;
    const float W = (dx2 + dx0) / 2.0f;
    const float H = (dy2 + dy0) / 2.0f;

    const float angle = 0.05235988f; // 3 degrees
    const float c3 = std::cos(angle);
    const float K = 4096.0f / (1.0f - c3) * S;
    const float L = (std::cos(S * angle) - c3) * K;
    const float D = (std::cos(0.0f) - c3) * K - L;

    // How far an edge's midpoint lies off the mean of its corners. Corners at -50 and a midpoint
    // at -52 give 2; the mirrored right edge gives -2, so the difference adds bulging and cancels
    // a common shift.
    const float sagColumn0 = (at(0, 0).x + at(0, 2).x) / 2.0f - at(0, 1).x;
    const float sagColumn2 = (at(2, 0).x + at(2, 2).x) / 2.0f - at(2, 1).x;
    const float sagRow2 = (at(0, 2).y + at(2, 2).y) / 2.0f - at(1, 2).y;
    const float sagRow0 = (at(0, 0).y + at(2, 0).y) / 2.0f - at(1, 0).y;
    const float bx = (sagColumn0 - sagColumn2) / 2.0f / W * A / D;
    const float by = (sagRow2 - sagRow0) / 2.0f / H * A / D;
    bulgeX = bx * 0.125f + 1.0f;
    bulgeY = by * 0.125f + 1.0f;
    qDebug() << "Bulge" << bulgeX << bulgeY;

    trapezoidX = 1.0f - ((dx2 - dx0) / 4.0f / H * A / 4095.0f) * 0.125f;
    trapezoidY = 1.0f - ((dy0 - dy2) / 4.0f / W * A / 4095.0f) * 0.125f;
    qDebug() << "Trapezoid:" << trapezoidX << trapezoidY;

    const float Px = 2.0f * L * bx;
    const float Py = 2.0f * L * by;
    // Without bulge this is S * F / W: a 55 mm box measured as 50 mm gives 1.1.
    scaleX = (A - Px) / 65536.0f * F / (W - Px / (S * F));
    scaleY = (A - Py) / 65536.0f * F / (H - Py / (S * F));
    qDebug() << "Scale" << scaleX << scaleY;
}

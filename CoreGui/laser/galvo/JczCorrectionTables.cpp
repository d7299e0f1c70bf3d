/*
 * Computes both correction grids node by node: radial() gives the bulge and trapezoid part for one
 * coordinate, compute() scales it by the other and adds the skew, and signMagnitude() encodes the
 * sum.
 */
#include "JczCorrectionTables.h"

#include <cmath>

namespace {

const double ThreeDegrees = 0.05235987715423107;

double radial(double u, double bulge, double trapezoid)
{
    const double c3 = std::cos(ThreeDegrees);
    const double k = 4096.0 / (1.0 - c3);
    // The cosine term peaks at the centre and is 0 at u = -1 and 1: a bulge of 1.01 gives about
    // 327.7 at u = 0.
    return (std::cos(ThreeDegrees * std::fabs(u)) - c3) * k * 8.0 * (bulge - 1.0)
           + 4.0 * 8191.0 * (trapezoid - 1.0) * u;
}

} // namespace

uint16_t JczCorrectionTables::signMagnitude(double value)
{
    // Rounding before the sign test keeps -0.4 from becoming a negative zero; -5 gives 0x8005.
    const double r = std::round(value);
    const double magnitude = std::fmin(std::fabs(r), 4095.0);
    uint16_t v = uint16_t(magnitude);
    if (r < 0)
        v |= 0x8000;
    return v;
}

void JczCorrectionTables::compute(const JczDistortion &d, QVector<uint16_t> &table1, QVector<uint16_t> &table2)
{
    table1 = QVector<uint16_t>(Entries, 0);
    table2 = QVector<uint16_t>(Entries, 0);
    for (int i = -32; i <= 32; ++i) {
        const double u = i / 32.0;
        const double r1 = radial(u, d.bulge1, d.trapezoid1);
        const double r2 = radial(u, d.bulge2, d.trapezoid2);
        for (int j = -32; j <= 32; ++j) {
            const double w = j / 32.0;
            table1[(i + 32) * Side + (j + 32)] = signMagnitude(w * r1 + 4.0 * 4095.0 * (d.skew1 - 1.0) * u);
            table2[(j + 32) * Side + (i + 32)] = signMagnitude(w * r2 + 4.0 * 4095.0 * (d.skew2 - 1.0) * u);
        }
    }
}

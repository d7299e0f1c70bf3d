#pragma once

#include <QVector>

#include <cstdint>

// The two 65 x 65 correction grids a JCZ board takes, computed from the six distortion factors
// of the galvo device keys (ratios around 1.0). Values are sign-magnitude, at most 4095.
struct JczDistortion
{
    double bulge1 = 1.0, skew1 = 1.0, trapezoid1 = 1.0;
    double bulge2 = 1.0, skew2 = 1.0, trapezoid2 = 1.0;

    bool isIdentity() const
    {
        return bulge1 == 1.0 && skew1 == 1.0 && trapezoid1 == 1.0 && bulge2 == 1.0 && skew2 == 1.0
               && trapezoid2 == 1.0;
    }
};

class JczCorrectionTables
{
public:
    static constexpr int Side = 65;
    static constexpr int Entries = Side * Side;

    // Table 1 is indexed [row i + 32][column j + 32], table 2 transposed.
    static void compute(const JczDistortion &d, QVector<uint16_t> &table1, QVector<uint16_t> &table2);
    static uint16_t signMagnitude(double value);
};

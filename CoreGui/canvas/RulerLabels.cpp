#include "RulerLabels.h"

#include <cmath>

int RulerLabels::every(double tickPixels, double labelPixels, double gapPixels)
{
    if (!(tickPixels > 0.0) || !std::isfinite(tickPixels) || !std::isfinite(labelPixels))
        return 1;
    const double needed = labelPixels + gapPixels;
    int n = 1;
    // Doubling keeps the labelled ticks on round values of the ruler's own spacing.
    while (n * tickPixels < needed && n < (1 << 20))
        n *= 2;
    return n;
}

#include "CalRound.h"

#include <cmath>

double mvkcal::round(double x)
{
    return x > 0.0 ? std::floor(x + 0.5) : std::ceil(x - 0.5);
}

#pragma once

#include "MvkCalExport.h"

namespace mvkcal {

// Half away from zero: round(2.5) = 3, round(-2.5) = -3. In a namespace so that it neither
// interposes libm's round for the whole process nor is shadowed by it.
MVKCAL_API double round(double x);

} // namespace mvkcal

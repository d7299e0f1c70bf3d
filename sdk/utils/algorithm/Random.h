#pragma once

#include "UtilsExport.h"

namespace utils {
namespace random {

// Uniform over the closed range [a, b] (floating point: [a, b) up to rounding) from one
// process-wide MT19937 engine, seeded once from the system; a > b draws from [b, a]. The
// engine has no lock: callers on several threads serialise their calls.
UTILS_API short rand(short a, short b);
UTILS_API unsigned short rand(unsigned short a, unsigned short b);
UTILS_API int rand(int a, int b);
UTILS_API unsigned int rand(unsigned int a, unsigned int b);
UTILS_API long long rand(long long a, long long b);
UTILS_API unsigned long long rand(unsigned long long a, unsigned long long b);
UTILS_API float rand(float a, float b);
UTILS_API double rand(double a, double b);

} // namespace random
} // namespace utils

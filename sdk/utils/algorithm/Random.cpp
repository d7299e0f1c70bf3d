/*
 * Draws random numbers by handing each overload to one of two templates, integer or floating
 * point, which share a single engine.
 */
#include "algorithm/Random.h"

#include <limits>
#include <random>
#include <utility>

namespace {

// Set up during static initialisation, so initialisers of globals in other files must not rely on
// it.
std::mt19937 g_randomEngine{std::random_device{}()};

template <typename T>
T randomInteger(T a, T b)
{
    if (a > b)
        std::swap(a, b);
    // Both ends can come up, and equal bounds return that value.
    return std::uniform_int_distribution<T>(a, b)(g_randomEngine);
}

template <typename T>
T randomReal(T a, T b)
{
    if (a > b)
        std::swap(a, b);
    // Scales a draw from [0, 1) to the range: 0.25 between 2 and 6 gives 3.
    return a + std::generate_canonical<T, std::numeric_limits<T>::digits>(g_randomEngine) * (b - a);
}

} // namespace

namespace utils {
namespace random {

short rand(short a, short b)
{
    return randomInteger(a, b);
}

unsigned short rand(unsigned short a, unsigned short b)
{
    return randomInteger(a, b);
}

int rand(int a, int b)
{
    return randomInteger(a, b);
}

unsigned int rand(unsigned int a, unsigned int b)
{
    return randomInteger(a, b);
}

long long rand(long long a, long long b)
{
    return randomInteger(a, b);
}

unsigned long long rand(unsigned long long a, unsigned long long b)
{
    return randomInteger(a, b);
}

float rand(float a, float b)
{
    return randomReal(a, b);
}

double rand(double a, double b)
{
    return randomReal(a, b);
}

} // namespace random
} // namespace utils

#include "WholeTurnFactor.h"

#include <cmath>

int wholeTurnFactor(float turnDegrees)
{
    const double turns = std::fabs(double(turnDegrees)) / 360.0;
    // Less than half a turn rounds to none, which has no factors to take out.
    if (!std::isfinite(turns) || turns < 0.5 || turns > 1e15)
        return 1;
    long long m = std::llround(turns);
    long long r = 1;
    for (;;) {
        bool divided = false;
        for (long long f : {2LL, 3LL, 5LL, 7LL}) {
            if (m % f == 0) {
                m /= f;
                r *= f;
                divided = true;
                break;
            }
        }
        if (!divided)
            break;
    }
    return r > 0x7fffffffLL ? 0x7fffffff : int(r);
}

int distinctAnglePasses(int n, float anglePerPass)
{
    if (n <= 1 || anglePerPass == 0.0f)
        return 1;
    const float t = float(n) * anglePerPass;
    int k = n;
    if (std::fmod(std::fabs(t), 360.0f) < 1e-4f)
        k = n / wholeTurnFactor(t);
    // More whole-turn factors than passes (2 passes of 720 degrees) leave one distinct angle.
    return k < 1 ? 1 : k;
}

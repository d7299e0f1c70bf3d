#pragma once

#include <ctime>

namespace utils {

// The library's monotonic clock in nanoseconds (the stopwatch, the scheduler's grid, the
// monotonic timestamps).
inline long long monotonicNanos()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

} // namespace utils

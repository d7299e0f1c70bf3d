#pragma once

#include <cstdint>

// Asks the scheduler to run the calling thread as soon as it wakes, for a thread that mostly
// waits on a port and answers each reply at once: on a busy machine a woken thread otherwise
// waits for the running one to use up its time slice, longer than a small controller buffer
// lasts. The thread keeps its policy and niceness; answers whether the system took the request.
bool RequestShortTimeSlice();

// The time slice a thread (0: the calling one) runs with, in nanoseconds; 0 where the system
// cannot tell.
std::int64_t TimeSliceNanos(int threadId = 0);

#include "ThreadLatency.h"

#include <cstring>

#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// The kernel's sched_attr; the C library wraps neither the structure nor the calls.
struct SchedAttr
{
    std::uint32_t size;
    std::uint32_t policy;
    std::uint64_t flags;
    std::int32_t nice;
    std::uint32_t priority;
    std::uint64_t runtimeNs; // for a normal thread: its time slice
    std::uint64_t deadlineNs;
    std::uint64_t periodNs;
    std::uint32_t utilMin;
    std::uint32_t utilMax;
};

// The shortest slice the fair scheduler grants.
constexpr std::uint64_t kShortSliceNs = 100000;

bool readAttr(int threadId, SchedAttr &attr)
{
    std::memset(&attr, 0, sizeof attr);
#ifdef SYS_sched_getattr
    return ::syscall(SYS_sched_getattr, threadId, &attr, sizeof attr, 0) == 0;
#else
    (void)threadId;
    return false;
#endif
}

} // namespace

bool RequestShortTimeSlice()
{
#ifdef SYS_sched_setattr
    SchedAttr attr;
    if (!readAttr(0, attr))
        return false;
    // Real-time and deadline threads are scheduled otherwise; leave them be.
    if (attr.policy != SCHED_OTHER && attr.policy != SCHED_BATCH)
        return false;
    // The call sets the niceness too: the one read back is kept.
    attr.size = sizeof attr;
    attr.flags = 0;
    attr.runtimeNs = kShortSliceNs;
    attr.deadlineNs = 0;
    attr.periodNs = 0;
    if (::syscall(SYS_sched_setattr, 0, &attr, 0) != 0)
        return false;
    // A kernel without slices of choice takes the call and ignores the slice.
    return TimeSliceNanos() == std::int64_t(kShortSliceNs);
#else
    return false;
#endif
}

std::int64_t TimeSliceNanos(int threadId)
{
    SchedAttr attr;
    if (!readAttr(threadId, attr) || (attr.policy != SCHED_OTHER && attr.policy != SCHED_BATCH))
        return 0;
    return std::int64_t(attr.runtimeNs);
}

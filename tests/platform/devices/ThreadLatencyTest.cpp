#include "ThreadLatency.h"

#include <gtest/gtest.h>

#include <thread>

#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

struct SliceCase
{
    const char *name;
    int policy;
    int nice;
    bool taken; // the short slice is granted; otherwise the thread is left as it was
};

struct ThreadState
{
    bool answer = false;
    int policy = -1;
    int nice = -100;
    std::int64_t sliceNs = 0;
};

// Runs the request in a thread of its own, set up as the case says, and reads the thread back.
ThreadState requestIn(const SliceCase &c, bool &setUp)
{
    ThreadState state;
    std::thread worker([&] {
        const sched_param none{};
        setUp = sched_setscheduler(0, c.policy, &none) == 0
            && setpriority(PRIO_PROCESS, id_t(gettid()), c.nice) == 0;
        if (!setUp)
            return;
        state.answer = RequestShortTimeSlice();
        state.policy = sched_getscheduler(0);
        state.nice = getpriority(PRIO_PROCESS, id_t(gettid()));
        state.sliceNs = TimeSliceNanos();
    });
    worker.join();
    return state;
}

// Whether this kernel grants slices of choice at all (older ones take the call and ignore it).
bool slicesOfChoice()
{
    bool taken = false;
    std::thread([&] { taken = RequestShortTimeSlice(); }).join();
    return taken;
}

} // namespace

TEST(ThreadLatency, ShortSliceKeepsPolicyAndNiceness)
{
    if (!slicesOfChoice())
        GTEST_SKIP() << "the kernel grants no time slice of choice";
    // Raising the niceness and the batch and idle policies need no privilege.
    const SliceCase cases[] = {
        {"normal", SCHED_OTHER, 0, true},
        {"nice normal", SCHED_OTHER, 7, true},
        {"batch", SCHED_BATCH, 3, true},
        {"idle", SCHED_IDLE, 0, false},
    };
    for (const SliceCase &c : cases) {
        bool setUp = false;
        const ThreadState state = requestIn(c, setUp);
        ASSERT_TRUE(setUp) << c.name;
        EXPECT_EQ(state.answer, c.taken) << c.name;
        EXPECT_EQ(state.policy, c.policy) << c.name;
        EXPECT_EQ(state.nice, c.nice) << c.name;
        if (c.taken)
            EXPECT_EQ(state.sliceNs, 100000) << c.name;
    }
}

// Another thread's slice is read by its id: the request of one thread changes no other.
TEST(ThreadLatency, SliceOfAnotherThreadIsItsOwn)
{
    if (!slicesOfChoice())
        GTEST_SKIP() << "the kernel grants no time slice of choice";
    const std::int64_t before = TimeSliceNanos();
    EXPECT_GT(before, 0);
    std::int64_t other = 0;
    std::thread([&] {
        RequestShortTimeSlice();
        other = TimeSliceNanos(int(gettid()));
    }).join();
    EXPECT_EQ(other, 100000);
    EXPECT_EQ(TimeSliceNanos(), before);
    EXPECT_EQ(TimeSliceNanos(int(gettid())), before);
}

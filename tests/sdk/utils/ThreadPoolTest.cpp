#include "Sequencing.h"

#include "thread/Thread.h"
#include "thread/ThreadPool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

static_assert(!std::is_copy_constructible<utils::ThreadPool>::value, "a pool has one owner");
static_assert(!std::is_copy_assignable<utils::ThreadPool>::value, "a pool has one owner");

TEST(ThreadPoolTest, OversizedPoolIsRefused)
{
    try {
        utils::ThreadPool pool(std::size_t(1) << 31);
        FAIL() << "no exception";
    } catch (const std::out_of_range &error) {
        EXPECT_STREQ(error.what(), "thread pool size");
    }
}

TEST(ThreadPoolTest, TwoWorkersRunTwoTasksAtOnceButNeverThree)
{
    utils::ThreadPool pool(2);
    std::mutex lock;
    std::condition_variable changed;
    int active = 0, most = 0, met = 0, ran = 0;
    auto task = [&] {
        std::unique_lock<std::mutex> guard(lock);
        ++active;
        most = std::max(most, active);
        ++met;
        changed.notify_all();
        // The first two wait for each other, which only two workers at once allow.
        changed.wait(guard, [&] { return met >= 2; });
        --active;
        ++ran;
    };
    for (int i = 0; i < 3; ++i)
        pool.pushTask(task);
    pool.joinAll();
    EXPECT_EQ(ran, 3);
    EXPECT_EQ(most, 2);
    // The threads have ended: a second wait returns at once.
    pool.joinAll();
}

TEST(ThreadPoolTest, TaskPushedFromAWorkerQueuesBehind)
{
    utils::ThreadPool pool(1);
    std::mutex lock;
    std::vector<std::string> order;
    auto note = [&](const char *what) {
        std::lock_guard<std::mutex> guard(lock);
        order.push_back(what);
    };
    TestLatch done(1);
    const std::function<void()> inner = [&] {
        note("inner");
        done.countDown();
    };
    pool.pushTask([&] {
        pool.pushTask(inner);
        note("outer");
    });
    pool.pushTask([&] { note("second"); });
    ASSERT_TRUE(done.wait());
    EXPECT_EQ(order, (std::vector<std::string>{"outer", "second", "inner"}));
}

TEST(ThreadPoolTest, DestroyingDropsQueuedTasksAndWaitsForTheRunningOne)
{
    std::atomic<int> ran{0};
    TestLatch firstStarted(1);
    {
        utils::ThreadPool pool(1);
        for (int i = 0; i < 10; ++i) {
            pool.pushTask([&] {
                firstStarted.countDown();
                utils::Thread::sleep(100);
                ++ran;
            });
        }
        ASSERT_TRUE(firstStarted.wait());
    }
    EXPECT_EQ(ran, 1);
}

TEST(ThreadPoolTest, WaitAllRunsEveryQueuedTask)
{
    std::atomic<int> ran{0};
    utils::ThreadPool pool(3);
    for (int i = 0; i < 20; ++i)
        pool.pushTask([&] { ++ran; });
    pool.waitAll();
    EXPECT_EQ(ran, 20);
}

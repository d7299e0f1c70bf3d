/*
 * Checks that a wait on a descriptor ends for input, hang-up, a wake from another thread or the
 * timeout. Wait answers true only when the port needs reading; a wake and a timeout both give
 * false, so the tests tell them apart by the time taken.
 */
#include "PortWaiter.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QThread>

#include <thread>

#include <unistd.h>

namespace {

// A pipe stands in for the port: its read end is the descriptor waited on.
class PortWaiterTest : public testing::Test
{
protected:
    void SetUp() override { ASSERT_EQ(::pipe(fds), 0); }
    void TearDown() override
    {
        // A test that closes an end itself sets it to -1, so it is not closed twice.
        for (int fd : fds)
            if (fd >= 0)
                ::close(fd);
    }
    int fds[2] = {-1, -1};
    PortWaiter waiter;
};

TEST_F(PortWaiterTest, TimesOutWithNothingToDo)
{
    QElapsedTimer timer;
    timer.start();
    EXPECT_FALSE(waiter.Wait(fds[0], 30));
    // 5 ms of slack below the 30 asked for allows for timer rounding.
    EXPECT_GE(timer.elapsed(), 25);
}

TEST_F(PortWaiterTest, InputOnThePortEndsTheWait)
{
    ASSERT_EQ(::write(fds[1], "ok", 2), 2);
    EXPECT_TRUE(waiter.Wait(fds[0], 5000));
}

TEST_F(PortWaiterTest, AHungUpPortNeedsReading)
{
    ::close(fds[1]);
    fds[1] = -1;
    EXPECT_TRUE(waiter.Wait(fds[0], 5000));
}

TEST_F(PortWaiterTest, WakeFromAnotherThreadEndsTheWaitAndIsUsedUp)
{
    QElapsedTimer timer;
    timer.start();
    std::thread writer([this] {
        QThread::msleep(20);
        waiter.Wake();
    });
    EXPECT_FALSE(waiter.Wait(fds[0], 10000));
    EXPECT_LT(timer.elapsed(), 5000);
    writer.join();
    timer.restart();
    EXPECT_FALSE(waiter.Wait(fds[0], 30));
    EXPECT_GE(timer.elapsed(), 25) << "one wake ends one wait";
}

TEST_F(PortWaiterTest, WakesBeforeTheWaitAreNotLost)
{
    waiter.Wake();
    waiter.Wake();
    QElapsedTimer timer;
    timer.start();
    // False well before the 10 seconds are over can only come from the earlier wakes.
    EXPECT_FALSE(waiter.Wait(fds[0], 10000));
    EXPECT_LT(timer.elapsed(), 5000);
}

} // namespace

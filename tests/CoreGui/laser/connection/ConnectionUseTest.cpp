/*
 * Checks a scoped guard that keeps a connection open while at least one guard on it lives. Nested
 * guards share the connection's use count: the first opens it, sleeps the delay and takes one
 * timer resolution hold, and the last closes it and gives the hold back. A fake connection records
 * the calls, so no device is needed.
 */
#include "Connection.h"
#include "ConnectionUse.h"
#include "SystemPower.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>

namespace {

// Records what the guard asks of it; opening can be made to fail.
class CountingConnection : public Connection
{
public:
    int Kind() const override { return 99; }
    bool IsOpen() override { return open; }
    bool Open(int timeoutMs) override
    {
        // Counted before the outcome is known, so failed attempts show up too.
        ++opens;
        lastOpenArgument = timeoutMs;
        open = openSucceeds;
        return open;
    }
    void OpenPort() override {}
    void Close() override { open = false; }
    void CloseAfterDrain() override
    {
        // Plain Close is not counted, so an expected count of 1 also proves that the guard closes
        // through this method.
        ++closes;
        open = false;
    }
    void Drain(int timeoutMs) override { lastDrain = timeoutMs; }
    int Write(const char *, int) override { return 0; }
    bool Read(QByteArray &) override { return false; }
    bool ReadLine(QByteArray &) override { return false; }

    bool openSucceeds = true;
    bool open = false;
    int opens = 0;
    int closes = 0;
    int lastOpenArgument = 0;
    int lastDrain = 0;
};

TEST(ConnectionUse, NullConnectionDoesNothing)
{
    ConnectionUse use(nullptr, 100, 150);
    SUCCEED();
}

TEST(ConnectionUse, NestedGuardsOpenOnceAndCloseAfterTheLast)
{
    CountingConnection c;
    // Compared relative to this starting value, since the hold count is not tied to this
    // connection.
    const int holds = TimerResolutionHoldCount();
    QElapsedTimer timer;
    timer.start();
    {
        ConnectionUse outer(&c, 1234, 100);
        EXPECT_EQ(TimerResolutionHoldCount(), holds + 1);
        EXPECT_EQ(c.opens, 1);
        EXPECT_EQ(c.lastOpenArgument, 1234);
        {
            // Were the delay slept again, the deadline below would pass long before it ended.
            QElapsedTimer innerTimer;
            innerTimer.start();
            ConnectionUse inner(&c, 1234, 60000);
            EXPECT_LT(innerTimer.elapsed(), 30000);
            EXPECT_EQ(c.opens, 1);
            EXPECT_EQ(c.useCount, 2);
            EXPECT_EQ(TimerResolutionHoldCount(), holds + 1);
        }
        EXPECT_EQ(c.closes, 0);
        EXPECT_TRUE(c.IsOpen());
    }
    EXPECT_EQ(c.closes, 1);
    EXPECT_EQ(c.lastDrain, 2000);
    EXPECT_EQ(TimerResolutionHoldCount(), holds);
    EXPECT_EQ(c.useCount, 0);
    // The open delay is slept by the guard that opens.
    EXPECT_GE(timer.elapsed(), 100);
}

TEST(ConnectionUse, FailedOpenStillCountsAndIsNotRetriedInside)
{
    CountingConnection c;
    c.openSucceeds = false;
    {
        ConnectionUse outer(&c, 10, 500);
        EXPECT_EQ(c.useCount, 1);
        // The use count is already 1, so this guard does not try to open although the connection
        // is closed.
        ConnectionUse inner(&c, 10, 500);
        EXPECT_EQ(c.opens, 1);
    }
    EXPECT_EQ(c.useCount, 0);
    // The closing call is made even though the opening failed.
    EXPECT_EQ(c.closes, 1);
}

}

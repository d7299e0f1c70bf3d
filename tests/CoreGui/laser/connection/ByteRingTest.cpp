/*
 * Exercises a fixed-capacity byte queue in three ways: putting and taking across the end of its
 * storage, cutting off one line at a time, and waiting for data. The waiting tests depend on the
 * ring remembering how much of its content the reader has already examined, so the order of the
 * Put, TakeLine and WaitForData calls in them matters. Only the last test uses a second thread.
 */
#include "ByteRing.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QThread>

#include <thread>

TEST(ByteRing, PutAndTakeWrapAround)
{
    ByteRing ring(8);
    char out[16];
    EXPECT_EQ(ring.Put("abcdef", 6), 6);
    EXPECT_EQ(ring.Take(out, 4), 4);
    EXPECT_EQ(QByteArray(out, 4), QByteArray("abcd"));
    // Two bytes, "ef", are still held, so 6 of the 10 offered fit into the capacity of 8. Put
    // stores what fits and returns that number instead of refusing the whole block.
    EXPECT_EQ(ring.Put("0123456789", 10), 6);
    EXPECT_EQ(ring.Count(), 8);
    EXPECT_EQ(ring.Free(), 0);
    EXPECT_EQ(ring.Put("x", 1), 0);
    EXPECT_EQ(ring.Take(out, 16), 8);
    EXPECT_EQ(QByteArray(out, 8), QByteArray("ef012345"));
    EXPECT_EQ(ring.Take(out, 0), 0);
    EXPECT_EQ(ring.Take(out, 5), 0);
}

struct LineCase
{
    const char *name;
    QByteArray held;
    QByteArray line;
    QByteArray left;
};

class TakeLineTest : public testing::TestWithParam<LineCase> {};

TEST_P(TakeLineTest, CutsAtTheFirstLineEndRun)
{
    const LineCase c = GetParam();
    ByteRing ring(16);
    // Start off-centre so that lines wrap at the end of the storage.
    char skip[10];
    ring.Put("0123456789", 10);
    ring.Take(skip, 10);
    ASSERT_EQ(ring.Put(c.held.constData(), c.held.size()), c.held.size());
    QByteArray line = "old";
    const int n = ring.TakeLine(line, ring.Count());
    EXPECT_EQ(n, c.line.size());
    // Without a line end TakeLine returns 0, and the content of line is then left unchecked.
    if (n > 0)
        EXPECT_EQ(line, c.line);
    QByteArray rest(ring.Count(), 0);
    ring.Take(rest.data(), rest.size());
    EXPECT_EQ(rest, c.left);
}

// CR and LF count as line ends in any mix, and the whole run leaves with its line: "a\n\r\n\rb"
// gives five bytes and keeps "b". A run at the front therefore yields a line without text.
INSTANTIATE_TEST_SUITE_P(Lines, TakeLineTest,
    testing::Values(LineCase{"okCrLf", "ok\r\nok", "ok\r\n", "ok"},
                    LineCase{"noLineEnd", "ok", "", "ok"},
                    LineCase{"emptyLineFirst", "\r\nabc\n", "\r\n", "abc\n"},
                    LineCase{"runOfEnds", "a\n\r\n\rb", "a\n\r\n\r", "b"},
                    LineCase{"bareCr", "x\ry", "x\r", "y"}),
    [](const testing::TestParamInfo<LineCase> &i) { return std::string(i.param.name); });

TEST(ByteRing, TakeLineLooksOnlyWithinTheLimit)
{
    ByteRing ring(16);
    ring.Put("abc\ndef", 7);
    QByteArray line;
    // The line end is the fourth byte: a limit of 3 misses it and takes nothing, a limit of 4 just
    // includes it.
    EXPECT_EQ(ring.TakeLine(line, 3), 0);
    EXPECT_EQ(ring.TakeLine(line, 4), 4);
    EXPECT_EQ(line, QByteArray("abc\n"));
}

// What a reader waiting for replies may wait for: new bytes, not a leftover it has already seen.
TEST(ByteRing, WaitForDataSeesOnlyBytesTheReaderHasNotLookedAt)
{
    ByteRing ring(16);
    EXPECT_FALSE(ring.WaitForData(0));
    QElapsedTimer timer;
    timer.start();
    EXPECT_FALSE(ring.WaitForData(20));
    // An empty ring uses up the timeout; the bound sits 5 ms below the requested 20 to allow for
    // timer rounding.
    EXPECT_GE(timer.elapsed(), 15);

    ring.Put("ok\nok\no", 7);
    EXPECT_TRUE(ring.WaitForData(0));
    QByteArray line;
    ASSERT_EQ(ring.TakeLine(line, ring.Count()), 3);
    EXPECT_TRUE(ring.WaitForData(0)) << "a whole line is still waiting";
    ASSERT_EQ(ring.TakeLine(line, ring.Count()), 3);
    EXPECT_TRUE(ring.WaitForData(0)) << "the leftover has not been looked at yet";
    // The failed search covers the whole leftover "o" and thereby marks it as seen, which turns
    // the next wait false.
    EXPECT_EQ(ring.TakeLine(line, ring.Count()), 0);
    EXPECT_FALSE(ring.WaitForData(0)) << "an unfinished line alone must not end the wait";
    ring.Put("k", 1);
    EXPECT_TRUE(ring.WaitForData(0)) << "more of the line came";
    EXPECT_EQ(ring.TakeLine(line, ring.Count()), 0);
    EXPECT_FALSE(ring.WaitForData(0));
    ring.Put("\n", 1);
    EXPECT_TRUE(ring.WaitForData(0));
    // The line was pieced together from separate puts: "o", "k" and "\n" make the three bytes.
    EXPECT_EQ(ring.TakeLine(line, ring.Count()), 3);
    EXPECT_FALSE(ring.WaitForData(0));

    ring.Put("ab", 2);
    ring.Clear();
    EXPECT_FALSE(ring.WaitForData(0));
    ring.Put("ab", 2);
    char out[4];
    EXPECT_EQ(ring.Take(out, 4), 2);
    EXPECT_FALSE(ring.WaitForData(0));
}

TEST(ByteRing, WaitForDataLooksAtTheWholeRingBeforeGivingUpOnALeftover)
{
    ByteRing ring(16);
    ring.Put("abc\n", 4);
    QByteArray line;
    // A look at only part of the bytes leaves the rest unseen.
    EXPECT_EQ(ring.TakeLine(line, 2), 0);
    EXPECT_TRUE(ring.WaitForData(0));
}

TEST(ByteRing, WaitForDataEndsWhenAnotherThreadPuts)
{
    ByteRing ring(16);
    QElapsedTimer timer;
    timer.start();
    std::thread producer([&ring] {
        QThread::msleep(20);
        ring.Put("ok\n", 3);
    });
    // The producer puts after about 20 ms, so returning within 5 s shows that the data, not the 10
    // s timeout, ended the wait.
    EXPECT_TRUE(ring.WaitForData(10000));
    EXPECT_LT(timer.elapsed(), 5000);
    producer.join();
    EXPECT_EQ(ring.Count(), 3);
}

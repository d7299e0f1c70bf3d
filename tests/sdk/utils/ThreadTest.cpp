#include "LogCapture.h"
#include "Sequencing.h"

#include "log/Logger.h"
#include "thread/Thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <regex>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

const char *const NormalExit = R"(\(Thread\.cpp:\d+\) thread exited normally by reached an exit point\.)";
const char *const AccidentalExit = R"(\(Thread\.cpp:\d+\) thread exit accidentally due to an internal exception\.)";
const char *const TerminateWarning =
    R"(\(Thread\.cpp:\d+\) It's dangerous to terminate a thread, I hope you know what you are doing\.)";

// A thread whose body, start gate and end step the case chooses; the end step logs "after".
class CaseThread : public utils::Thread
{
public:
    CaseThread(std::function<void(CaseThread &)> body, bool admit = true)
        : m_body(std::move(body))
        , m_admit(admit)
    {
    }
    ~CaseThread() override { stopAndJoin(); }

    bool beforeThreadStart() override { return m_admit; }
    void run() override
    {
        bodyId = threadID();
        seenId = id();
        started.countDown();
        m_body(*this);
    }
    void afterThreadStop() override
    {
        ++afterStops;
        Logger(LogLevel_Info, "Case").write("after");
    }

    std::atomic<int> afterStops{0};
    std::atomic<unsigned> bodyId{0};
    std::atomic<unsigned> seenId{0};
    std::atomic<int> progress{0};
    TestLatch started{1};

private:
    std::function<void(CaseThread &)> m_body;
    bool m_admit;
};

} // namespace

class ThreadTest : public CapturedLogTest
{
};

TEST_F(ThreadTest, RefusedStartNeverRuns)
{
    CaseThread thread([](CaseThread &t) { ++t.progress; }, false);
    EXPECT_EQ(thread.start(), SdkError_Ok);
    EXPECT_TRUE(thread.join());
    EXPECT_FALSE(thread.isRunning());
    EXPECT_EQ(thread.progress, 0);
    EXPECT_EQ(thread.afterStops, 0);
    EXPECT_FALSE(thread.joinable());
    EXPECT_FALSE(thread.join());
}

TEST_F(ThreadTest, NeverStartedThreadIsNotJoinable)
{
    CaseThread thread([](CaseThread &) {});
    EXPECT_FALSE(thread.join());
    thread.stopAndJoin();
    EXPECT_FALSE(thread.isRunning());
    EXPECT_EQ(thread.id(), 0u);
}

TEST_F(ThreadTest, StopRequestEndsAStoppableSleepAtOnce)
{
    CaseThread thread([](CaseThread &t) {
        for (;;) {
            ++t.progress;
            utils::Thread::stoppableSleep(1000);
        }
    });
    ASSERT_EQ(thread.start(), SdkError_Ok);
    ASSERT_TRUE(thread.started.wait());
    EXPECT_TRUE(waitUntil([&] { return thread.isRunning(); }));
    thread.stopAndJoin();
    // The first one-second sleep was cut short: the loop never came round again.
    EXPECT_EQ(thread.progress, 1);
    EXPECT_EQ(thread.afterStops, 1);
    EXPECT_FALSE(thread.isRunning());
    EXPECT_EQ(thread.id(), 0u);
    EXPECT_NE(thread.bodyId, 0u);
    EXPECT_EQ(thread.bodyId, thread.seenId);
    EXPECT_EQ(countMatching(NormalExit), 1);
}

TEST_F(ThreadTest, StopPointsInsideAnUnstoppableGuardPassTheRequestOn)
{
    CaseThread thread([](CaseThread &t) {
        ASSERT_TRUE(waitUntil([] { return utils::Thread::shouldStop(); }));
        {
            utils::UnstoppableGuard guard;
            EXPECT_FALSE(utils::Thread::isStopPointEnabled());
            utils::Thread::setStopPoint();
            utils::Thread::stoppableSleep(1);
            {
                utils::UnstoppableGuard inner;
            }
            EXPECT_FALSE(utils::Thread::isStopPointEnabled());
            t.progress = 1;
        }
        EXPECT_TRUE(utils::Thread::shouldStop());
        EXPECT_TRUE(utils::Thread::isStopPointEnabled());
        utils::Thread::setStopPoint();
        t.progress = 2;
    });
    ASSERT_EQ(thread.start(), SdkError_Ok);
    ASSERT_TRUE(thread.started.wait());
    thread.stop();
    EXPECT_TRUE(thread.join());
    EXPECT_EQ(thread.progress, 1);
    EXPECT_EQ(thread.afterStops, 1);
}

TEST_F(ThreadTest, StoppableGuardReopensStopPointsInsideTheUnstoppableScope)
{
    CaseThread thread([](CaseThread &t) {
        ASSERT_TRUE(waitUntil([] { return utils::Thread::shouldStop(); }));
        utils::UnstoppableGuard guard;
        utils::Thread::setStopPoint();
        t.progress = 1;
        utils::StoppableGuard reopened(guard);
        utils::Thread::setStopPoint();
        t.progress = 2;
    });
    ASSERT_EQ(thread.start(), SdkError_Ok);
    thread.stop();
    EXPECT_TRUE(thread.join());
    EXPECT_EQ(thread.progress, 1);
}

TEST_F(ThreadTest, ThrowingBodyEndsTheThreadAfterItsEndStep)
{
    CaseThread thread([](CaseThread &) { throw std::runtime_error("body failed"); });
    ASSERT_EQ(thread.start(), SdkError_Ok);
    EXPECT_TRUE(thread.join());
    EXPECT_EQ(thread.afterStops, 1);
    EXPECT_FALSE(thread.isRunning());
    std::vector<std::string> lines = capturedTexts();
    int after = -1, accident = -1;
    for (int i = 0; i < static_cast<int>(lines.size()); ++i) {
        if (lines[i] == "after")
            after = i;
        if (std::regex_match(lines[i], std::regex(AccidentalExit)))
            accident = i;
    }
    ASSERT_GE(after, 0);
    ASSERT_GE(accident, 0);
    EXPECT_LT(after, accident);
    // The object stays usable.
    ASSERT_EQ(thread.start(), SdkError_Ok);
    EXPECT_TRUE(thread.join());
    EXPECT_EQ(thread.afterStops, 2);
}

TEST_F(ThreadTest, StopAndJoinFromTheBodyReturns)
{
    CaseThread thread([](CaseThread &t) {
        t.stopAndJoin();
        t.progress = 1;
        // The request it left behind fires at the next stop point.
        utils::Thread::setStopPoint();
        t.progress = 2;
    });
    ASSERT_EQ(thread.start(), SdkError_Ok);
    EXPECT_TRUE(thread.join());
    EXPECT_EQ(thread.progress, 1);
    EXPECT_EQ(countMatching(NormalExit), 1);
}

// A body that only a terminate ends.
static void spinInTheLibrarySleep(CaseThread &t)
{
    for (;;) {
        ++t.progress;
        utils::Thread::sleep(1);
    }
}

TEST_F(ThreadTest, TerminateCancelsABodyInTheLibrarySleep)
{
    CaseThread thread(spinInTheLibrarySleep);
    ASSERT_EQ(thread.start(), SdkError_Ok);
    ASSERT_TRUE(thread.started.wait());
    thread.terminate();
    EXPECT_TRUE(thread.join());
    EXPECT_EQ(thread.afterStops, 0);
    EXPECT_EQ(countMatching(TerminateWarning), 1);
    EXPECT_EQ(countMatching(NormalExit), 0);
    EXPECT_EQ(countMatching(AccidentalExit), 0);
}

// The library's exit hook of a cancelled thread used to find its record freed, now and then.
TEST_F(ThreadTest, TerminatedThreadsEndCleanlyOneAfterAnother)
{
    for (int i = 0; i < 100; ++i) {
        CaseThread thread(spinInTheLibrarySleep);
        ASSERT_EQ(thread.start(), SdkError_Ok);
        ASSERT_TRUE(thread.started.wait());
        thread.terminate();
        ASSERT_TRUE(thread.join());
    }
    EXPECT_EQ(countMatching(TerminateWarning), 100);
}

TEST_F(ThreadTest, ThreadMakerKeepsTheResult)
{
    utils::ThreadMaker<int> maker([] { return 42; });
    ASSERT_EQ(maker.start(), SdkError_Ok);
    EXPECT_TRUE(maker.join());
    EXPECT_EQ(maker.result(), 42);

    utils::ThreadMaker<int> empty{std::function<int()>()};
    ASSERT_EQ(empty.start(), SdkError_Ok);
    EXPECT_TRUE(empty.join());
    EXPECT_EQ(countMatching(AccidentalExit), 1);
}

TEST_F(ThreadTest, MainThreadHasNoStopState)
{
    EXPECT_FALSE(utils::Thread::isStopPointEnabled());
    EXPECT_FALSE(utils::Thread::shouldStop());
    utils::Thread::setStopPoint();
    {
        utils::UnstoppableGuard guard;
    }
    EXPECT_GT(utils::Thread::hardwareConcurrency(), 0u);
    EXPECT_GT(utils::Thread::physicalConcurrency(), 0u);
    EXPECT_NE(utils::Thread::threadID(), 0u);
}

#include "LogCapture.h"
#include "Sequencing.h"

#include "UtilsStartup.h"
#include "log/LogMgr.h"
#include "thread/Thread.h"
#include "time/TaskSchedule.h"
#include "time/TaskScheduleImpl.h"
#include "time/TimeDate.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <type_traits>

static_assert(!std::is_copy_constructible<utils::TaskSchedule>::value, "a scheduler has one owner");
static_assert(!std::is_copy_assignable<utils::TaskSchedule>::value, "a scheduler has one owner");

namespace {

const char *const IdsExhausted =
    R"(\(TaskScheduleImpl\.cpp:\d+\) max task count exceed, only 128 tasks supportted\.)";
constexpr long long Now = 1723198000;

// A scheduler whose thread is not started: the case calls its tick. One worker runs the
// posted tasks in order, so a marker posted after a tick runs after everything the tick posted.
class TableSchedule : public utils::TaskScheduleImpl
{
public:
    TableSchedule()
        : utils::TaskScheduleImpl(1)
    {
    }

    void drain()
    {
        TestLatch done(1);
        pool().pushTask([&done] { done.countDown(); });
        ASSERT_TRUE(done.wait());
    }
};

} // namespace

class TaskScheduleTest : public CapturedLogTest
{
};

TEST_F(TaskScheduleTest, IdsRunOneToAHundredAndTwentyEightAndComeBackInOrder)
{
    TableSchedule schedule;
    for (std::uint64_t expected = 1; expected <= 128; ++expected)
        ASSERT_EQ(schedule.addSingleShotTask(Now + 60, [] {}), expected);
    EXPECT_EQ(schedule.addSingleShotTask(Now + 60, [] {}), utils::TaskSchedule::invalidTaskID);
    EXPECT_EQ(countMatching(IdsExhausted), 1);
    EXPECT_EQ(captureRecord().snapshot().back().level, LogLevel_Error);
    EXPECT_TRUE(schedule.removeTask(5));
    EXPECT_FALSE(schedule.removeTask(5));
    EXPECT_FALSE(schedule.removeTask(500));
    EXPECT_EQ(schedule.addPeriodicTask(Now, 60, [] {}, 0, Now), 5u);
}

TEST_F(TaskScheduleTest, TickPostsWhatIsDueAndDropsSingleShotsAndExpiredTasks)
{
    struct Case
    {
        const char *name;
        long long start;
        long long period;
        long long expire;
        bool singleShot;
        long long tickAt;
        int posts;
        bool kept;
        long long dueAfter;
    };
    const Case cases[] = {
        {"single shot due", Now, 0, 0, true, Now, 1, false, 0},
        {"single shot not yet due", Now + 5, 0, 0, true, Now, 0, true, Now + 5},
        {"past start moved onto the grid", Now - 10, 3, 0, false, Now + 2, 1, true, Now + 5},
        {"periodic not yet due", Now - 10, 3, 0, false, Now + 1, 0, true, Now + 2},
        {"past expiry posts once and goes", Now - 6, 3, Now - 1, false, Now, 1, false, 0},
        {"expiry reached without being due", Now + 10, 3, Now, false, Now, 0, false, 0},
        {"expiry later", Now, 60, Now + 3600, false, Now, 1, true, Now + 60},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TableSchedule schedule;
        std::atomic<int> posts{0};
        std::function<void()> task = [&posts] { ++posts; };
        const std::uint64_t id = c.singleShot ? schedule.addSingleShotTask(c.start, std::move(task))
                                              : schedule.addPeriodicTask(c.start, c.period, std::move(task), c.expire, Now);
        ASSERT_EQ(id, 1u);
        schedule.tick(c.tickAt);
        schedule.drain();
        EXPECT_EQ(posts, c.posts);
        EXPECT_EQ(schedule.hasTask(id), c.kept);
        if (c.kept)
            EXPECT_EQ(schedule.dueTime(id), c.dueAfter);
        // A dropped task's id is free again: it comes back after the other 127.
        if (!c.kept) {
            for (std::uint64_t i = 2; i <= 128; ++i)
                ASSERT_EQ(schedule.addSingleShotTask(Now + 600, [] {}), i);
            EXPECT_EQ(schedule.addSingleShotTask(Now + 600, [] {}), 1u);
        }
        // Later ticks post a dropped or not yet due task no more.
        schedule.tick(c.tickAt);
        schedule.drain();
        EXPECT_EQ(posts, c.posts + (c.kept && c.dueAfter <= c.tickAt ? 1 : 0));
    }
}

TEST_F(TaskScheduleTest, PastStartIsMovedForwardByWholePeriods)
{
    TableSchedule schedule;
    const std::uint64_t id = schedule.addPeriodicTask(Now - 10, 3, [] {}, 0, Now);
    EXPECT_EQ(schedule.dueTime(id), Now + 2);
    const std::uint64_t exact = schedule.addPeriodicTask(Now - 9, 3, [] {}, 0, Now);
    EXPECT_EQ(schedule.dueTime(exact), Now);
    const std::uint64_t future = schedule.addPeriodicTask(Now + 7, 3, [] {}, 0, Now);
    EXPECT_EQ(schedule.dueTime(future), Now + 7);
}

TEST_F(TaskScheduleTest, NonPositivePeriodWithAPastStartIsRefused)
{
    TableSchedule schedule;
    for (long long period : {0LL, -3LL}) {
        captureRecord().clear();
        EXPECT_EQ(schedule.addPeriodicTask(Now - 10, period, [] {}, 0, Now), utils::TaskSchedule::invalidTaskID);
        const std::vector<CapturedLine> lines = captureRecord().snapshot();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].level, LogLevel_Error);
    }
    // No id was used up.
    EXPECT_EQ(schedule.addSingleShotTask(Now, [] {}), 1u);
}

TEST_F(TaskScheduleTest, InstanceExistsFromLoadToUnload)
{
    const char *const LoadFirst = R"(\(TaskSchedule\.cpp:\d+\) please call TaskSchedule::load first!)";
    EXPECT_NE(utils::TaskSchedule::instance(), nullptr);
    EXPECT_EQ(countMatching(LoadFirst), 0);
    utils::unload();
    EXPECT_EQ(countMatching(R"(\(TaskSchedule\.cpp:\d+\) TaskSchedule unloaded\.)"), 1);
    // A start-up that fails at the sockets has logging up but no scheduler.
    LogMgr::disableAllPlugin();
    ASSERT_EQ(LogMgr::enablePlugin(capturePlugin()), SdkError_Ok);
    utils::InitParam param;
    param.logType = CaptureLogType;
    param.socketMajorVersion = 3;
    ASSERT_EQ(utils::load(param), SdkError_PlatformService);
    captureRecord().clear();
    EXPECT_EQ(utils::TaskSchedule::instance(), nullptr);
    EXPECT_EQ(countMatching(LoadFirst), 1);
    EXPECT_EQ(captureRecord().snapshot().back().level, LogLevel_Error);
}

TEST_F(TaskScheduleTest, TaskOneSecondAheadRunsOnceOnAPoolThread)
{
    utils::TaskSchedule *schedule = utils::TaskSchedule::instance();
    ASSERT_NE(schedule, nullptr);
    std::atomic<int> runs{0};
    std::promise<unsigned> ranOn;
    std::future<unsigned> ranOnSeen = ranOn.get_future();
    const long long due = utils::TimeDate::getTimestampSeconds() + 1;
    const std::uint64_t id = schedule->addSingleShotTask(due, [&] {
        if (++runs == 1)
            ranOn.set_value(utils::Thread::threadID());
    });
    ASSERT_NE(id, utils::TaskSchedule::invalidTaskID);
    ASSERT_EQ(ranOnSeen.wait_for(std::chrono::seconds(30)), std::future_status::ready);
    EXPECT_NE(ranOnSeen.get(), utils::Thread::threadID());
    EXPECT_GE(utils::TimeDate::getTimestampSeconds(), due);
    // Two more ticks go by: the task is not posted again.
    TestLatch later(1);
    schedule->addSingleShotTask(utils::TimeDate::getTimestampSeconds() + 2, [&] { later.countDown(); });
    ASSERT_TRUE(later.wait());
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(schedule->removeTask(id));
}

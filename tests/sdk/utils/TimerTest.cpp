#include "LogCapture.h"

#include "UtilsStartup.h"
#include "log/LogMgr.h"
#include "thread/Thread.h"
#include "time/Timer.h"

#include <gtest/gtest.h>

#include <regex>

class TimerTest : public CapturedLogTest
{
};

TEST_F(TimerTest, SleepResolutionFollowsLoadAndUnload)
{
    EXPECT_EQ(utils::Timer::sleepResolution(), 1u);
    utils::unload();
    EXPECT_EQ(utils::Timer::sleepResolution(), 0xFFFFu);
    LogMgr::disableAllPlugin();
    ASSERT_EQ(LogMgr::enablePlugin(capturePlugin()), SdkError_Ok);
    captureRecord().clear();
    utils::InitParam param;
    param.logType = CaptureLogType;
    ASSERT_EQ(utils::load(param), SdkError_Ok);
    EXPECT_EQ(utils::Timer::sleepResolution(), 1u);
    EXPECT_EQ(countMatching(R"(\(Timer\.cpp:\d+\) timer loaded\.)"), 1);
}

TEST_F(TimerTest, UnloadIsLogged)
{
    captureRecord().clear();
    utils::unload();
    EXPECT_EQ(countMatching(R"(\(Timer\.cpp:\d+\) timer unloaded\.)"), 1);
    loadWithCapture();
}

TEST_F(TimerTest, CountsInItsUnit)
{
    struct Case
    {
        utils::Timer::Unit unit;
        unsigned sleepMs;
        std::uint64_t atLeast;
    };
    const Case cases[] = {
        {utils::Timer::Unit_Millisecond, 1000, 1000},
        {utils::Timer::Unit_Microsecond, 1000, 1000000},
        {static_cast<utils::Timer::Unit>(7), 20, 20000},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.unit);
        utils::Timer timer(c.unit);
        EXPECT_EQ(timer.count(), 0u);
        timer.start();
        utils::Thread::sleep(c.sleepMs);
        const std::uint64_t counted = timer.count();
        EXPECT_GE(counted, c.atLeast);
        EXPECT_LT(counted, c.atLeast * 5);
        utils::Timer copy(timer);
        EXPECT_GE(copy.count(), counted);
    }
    utils::Timer started(utils::TimerStart::instance, utils::Timer::Unit_Microsecond);
    utils::Thread::sleep(2);
    EXPECT_GE(started.count(), 2000u);
}

TEST_F(TimerTest, LibrarySleepWaitsAtLeastItsTime)
{
    utils::Timer timer(utils::TimerStart::instance, utils::Timer::Unit_Microsecond);
    for (int i = 0; i < 10; ++i)
        utils::Thread::sleep(1);
    EXPECT_GE(timer.count(), 10000u);
}

TEST_F(TimerTest, FunctionTimeMeasureLogsTheCostInMsWhateverTheUnit)
{
    struct Case
    {
        utils::Timer::Unit unit;
        unsigned long long atLeast;
    };
    for (const Case &c : {Case{utils::Timer::Unit_Millisecond, 5}, Case{utils::Timer::Unit_Microsecond, 5000}}) {
        captureRecord().clear();
        {
            utils::FunctionTimeMeasure measure("load", "Param", c.unit, LogLevel_Info);
            utils::Thread::sleep(5);
        }
        const std::vector<CapturedLine> lines = captureRecord().snapshot();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].module, "Param");
        EXPECT_EQ(lines[0].level, LogLevel_Info);
        std::smatch match;
        ASSERT_TRUE(std::regex_match(lines[0].text, match, std::regex(R"(load finished, cost (\d+) ms\.)")))
            << lines[0].text;
        EXPECT_GE(std::stoull(match[1]), c.atLeast);
    }
}

/*
 * Checks how a log service reads its JSON configuration and writes it back. The first test feeds a
 * table of configurations to services it builds itself and looks at the head, the signs and the
 * level that result. The others go through a full load with a plug-in service, and through a round
 * trip to JSON. The level is kept by the shared manager and not by the service, so the tests set
 * it before they depend on it.
 */
#include "LogCapture.h"

#include "UtilsStartup.h"
#include "log/LogMgr.h"
#include "log/Logger.h"

#include <gtest/gtest.h>

#include <array>
#include <regex>

using LogConfigTest = CapturedLogTest;

namespace {

// Copies the signs into a std::array, which can be compared with == as a whole; built-in arrays
// cannot.
std::array<std::string, 4> signsOf(const LogSvc &svc)
{
    const std::string(&signs)[4] = svc.getLevelSign();
    return {signs[0], signs[1], signs[2], signs[3]};
}

} // namespace

TEST_F(LogConfigTest, KeysOfTheConfiguration)
{
    struct Case
    {
        const char *what;
        const char *config;
        SdkError result;
        const char *head;            // the info line's head, as a pattern
        std::array<std::string, 4> signs;
        LogLevel level;
    };
    const std::array<std::string, 4> plain = {"D", "I", "W", "E"};
    // An unusable value leaves its key at the default without failing the load: level 300 keeps
    // Debug, and a numeric monotonic acts like a missing one. Only text that is not an object
    // gives ParseFailed.
    const Case cases[] = {
        {"no monotonic means true", "{}", SdkError_Ok, R"(\d{8} \d\d:\d\d:\d\d\[\d+\] \[I\] \[M\] ==> )", plain, LogLevel_Debug},
        {"monotonic off", R"({"monotonic":false})", SdkError_Ok, R"(\d{8} \d\d:\d\d:\d\d \[I\] \[M\] ==> )", plain, LogLevel_Debug},
        {"unreadable monotonic", R"({"monotonic":0})", SdkError_Ok, R"(\d{8} \d\d:\d\d:\d\d\[\d+\] \[I\] \[M\] ==> )", plain, LogLevel_Debug},
        {"time format", R"({"timeFormat":"%Y","monotonic":false})", SdkError_Ok, R"(\d{4} \[I\] \[M\] ==> )", plain, LogLevel_Debug},
        {"empty time format drops time and sign", R"({"timeFormat":""})", SdkError_Ok, R"(\[M\] ==> )", plain, LogLevel_Debug},
        {"two signs change", R"({"levelSign":["d","i"]})", SdkError_Ok, R"(.*\[i\] \[M\] ==> )", {"d", "i", "W", "E"}, LogLevel_Debug},
        {"signs stop at a non-string", R"({"levelSign":["a",5,"c"]})", SdkError_Ok, R"(.*\[I\] \[M\] ==> )", {"a", "I", "W", "E"}, LogLevel_Debug},
        {"at most four signs", R"({"levelSign":["1","2","3","4","5"]})", SdkError_Ok, R"(.*\[2\] \[M\] ==> )", {"1", "2", "3", "4"}, LogLevel_Debug},
        {"level", R"({"level":2})", SdkError_Ok, R"(.*\[I\] \[M\] ==> )", plain, LogLevel_Warning},
        {"level not a byte", R"({"level":300})", SdkError_Ok, R"(.*\[I\] \[M\] ==> )", plain, LogLevel_Debug},
        {"level not a number", R"({"level":"2"})", SdkError_Ok, R"(.*\[I\] \[M\] ==> )", plain, LogLevel_Debug},
        {"not an object", R"([1])", SdkError_ParseFailed, R"(\d{8} \d\d:\d\d:\d\d \[I\] \[M\] ==> )", plain, LogLevel_Debug},
    };
    for (const Case &c : cases) {
        // A case with a level key changes the shared manager: after "level":2 the next case would
        // start at Warning.
        LogMgr::instance()->setLogLevel(LogLevel_Debug);
        // The configurable type is not started yet, which loadFromJson requires.
        CaptureSvc svc(ConfigurableLogType);
        // Starts with the number off, so a bracketed number in the head proves that the
        // configuration switched it on. The case that fails to parse keeps it off.
        svc.setMonotonic(false);
        EXPECT_EQ(svc.loadFromJson(c.config), c.result) << c.what;
        EXPECT_TRUE(std::regex_match(svc.head(LogLevel_Info, "M"), std::regex(c.head))) << c.what << ": " << svc.head(LogLevel_Info, "M");
        EXPECT_EQ(signsOf(svc), c.signs) << c.what;
        EXPECT_EQ(LogMgr::instance()->getLogLevel(), c.level) << c.what;
    }
}

TEST_F(LogConfigTest, PluginServiceIsConfiguredWhenLoaded)
{
    // Type 9 is registered beside the fixture's type 7, which stays active until the load replaces
    // it.
    ASSERT_EQ(LogMgr::enablePlugin(capturePlugin(ConfigurableLogType)), SdkError_Ok);
    utils::InitParam param;
    param.logType = ConfigurableLogType;
    param.logConfig = R"({"level":2,"levelSign":["d","i"],"timeFormat":"%Y%m%d"})";
    param.isGDIPlusGlobalInited = false;
    ASSERT_EQ(utils::load(param), SdkError_Ok);
    EXPECT_EQ(LogMgr::instance()->getLogLevel(), LogLevel_Warning);
    // The fixture cleared the record after its own load, so this pointer can only come from the
    // load above.
    LogSvc *service = captureRecord().lastCreated;
    ASSERT_NE(service, nullptr);
    // Started by the load: a further configuration is refused and changes nothing.
    EXPECT_TRUE(service->isStart());
    EXPECT_EQ(service->loadFromJson(R"({"level":0,"levelSign":["x"]})"), SdkError_AlreadyStarted);
    EXPECT_EQ(LogMgr::instance()->getLogLevel(), LogLevel_Warning);

    // At Warning, the Debug and Info lines below would be dropped before they reached the service.
    LogMgr::instance()->setLogLevel(LogLevel_Debug);
    captureRecord().clear();
    Logger(LogLevel_Debug, "Param").write("one");
    Logger(LogLevel_Info, "Param").write("two");
    Logger(LogLevel_Error, "Param").write("three");
    const std::vector<CapturedLine> lines = captureRecord().snapshot();
    ASSERT_EQ(lines.size(), 3u);
    // The configuration has no monotonic key, so the heads carry the number. It names two signs,
    // so the error line keeps E from the constructor.
    EXPECT_TRUE(std::regex_match(lines[0].head, std::regex(R"(\d{8}\[\d+\] \[d\] \[Param\] ==> )"))) << lines[0].head;
    EXPECT_TRUE(std::regex_match(lines[1].head, std::regex(R"(\d{8}\[\d+\] \[i\] \[Param\] ==> )"))) << lines[1].head;
    EXPECT_TRUE(std::regex_match(lines[2].head, std::regex(R"(\d{8}\[\d+\] \[E\] \[Param\] ==> )"))) << lines[2].head;
}

TEST_F(LogConfigTest, ConfigurationWrittenBack)
{
    LogMgr::instance()->setLogLevel(LogLevel_Info);
    CaptureSvc svc(ConfigurableLogType);
    ASSERT_EQ(svc.loadFromJson(R"({"monotonic":false,"timeFormat":"%Y","levelSign":["d","i"]})"), SdkError_Ok);
    // The level 1 comes from the manager, as the configuration read above has none. All four signs
    // are written, including the two that were not configured, and the exact comparison also fixes
    // the order of the keys.
    EXPECT_EQ(svc.saveToJson(), R"({"level":1,"monotonic":false,"timeFormat":"%Y","levelSign":["d","i","W","E"]})");
}

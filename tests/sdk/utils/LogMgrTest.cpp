/*
 * Checks how the log manager picks, replaces and releases services, how its plug-in registry
 * answers, and what a line's head looks like. The fixture tests start with the capture service
 * active and load the library again on top of it; what the manager reports during that load still
 * reaches the capture record. The tests without the fixture build a service directly and look at
 * its output. Calls to the registry log lines too, so the record is cleared where a test counts
 * lines.
 */
#include "LogCapture.h"
#include "StdoutCapture.h"

#include "UtilsStartup.h"
#include "log/LogConsole.h"
#include "log/LogMgr.h"
#include "log/Logger.h"

#include <gtest/gtest.h>

#include <ctime>
#include <functional>
#include <regex>

using LogMgrTest = CapturedLogTest;

namespace {

// Gives milliseconds, the unit of the bracketed number in a head: 5 s and 250000000 ns become
// 5250. The cast comes before the multiplication so that the product is computed in long long.
long long monotonicMs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<long long>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

} // namespace

TEST_F(LogMgrTest, UnservedTypeFallsBackToTheConsole)
{
    struct Case
    {
        LogType type;
        const char *why;
    };
    const Case cases[] = {{CaptureLogType, "type 7 not registered"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        // Loads the capture again for each case, because a case ends with the library unloaded.
        loadWithCapture();
        // The capture stays active while the manager looks for a service.
        ASSERT_EQ(LogMgr::disablePlugin(capturePlugin()), SdkError_Ok);
        // Disabling the plug-in logged a line of its own, which would spoil the count of three
        // below. Clearing also sets destroyed to 0, so the 1 expected later is the replacement
        // alone.
        captureRecord().clear();
        utils::InitParam param;
        param.logType = c.type;
        param.isGDIPlusGlobalInited = false;
        // The load succeeds even though no service of the wanted type exists; the fallback shows
        // only in the log lines.
        ASSERT_EQ(utils::load(param), SdkError_Ok);
        const std::string type = std::to_string(int(c.type));
        const std::vector<CapturedLine> lines = captureRecord().snapshot();
        ASSERT_EQ(lines.size(), 3u);
        EXPECT_EQ(lines[0].level, LogLevel_Error);
        EXPECT_TRUE(std::regex_match(lines[0].text, std::regex(R"(\(LogMgr\.cpp:\d+\) create log service failed, type = )"
                                                               + type + ", not supported or memory not enough")))
            << lines[0].text;
        EXPECT_EQ(lines[1].level, LogLevel_Info);
        EXPECT_TRUE(std::regex_match(lines[1].text, std::regex(R"(\(LogMgr\.cpp:\d+\) using default console logger instead\.)")))
            << lines[1].text;
        EXPECT_EQ(lines[2].level, LogLevel_Warning);
        EXPECT_TRUE(std::regex_match(lines[2].text, std::regex(R"(\(LogMgr\.cpp:\d+\) create log service success, type = 1, but config is empty, failover to default config)")))
            << lines[2].text;
        // The capture was replaced by the console, which now prints the lines.
        EXPECT_EQ(captureRecord().destroyed, 1);
        // Made after the load, so it holds just the line written next.
        StdoutCapture out;
        Logger(LogLevel_Info, "Param").write("on the console");
        EXPECT_TRUE(std::regex_match(out.text(), std::regex(R"(\d{8} \d\d:\d\d:\d\d\[\d+\] \[I\] \[Param\] ==> on the console\n)")));
        // Tear-down unloads once more, which is harmless when no service is left.
        utils::unload();
    }
}

TEST_F(LogMgrTest, ConsoleTakesNoConfigurationAndKeepsTheLevel)
{
    const std::string config = R"({"level":3,"monotonic":false})";
    utils::InitParam param;
    param.logType = LogType_Console;
    param.logConfig = config;
    param.isGDIPlusGlobalInited = false;
    // A refused configuration does not fail the load; it is reported in a line that the capture
    // still receives.
    ASSERT_EQ(utils::load(param), SdkError_Ok);
    EXPECT_EQ(countMatching(R"(\(LogMgr\.cpp:\d+\) create log service success, type = 1, but config failed with config: )"
                            R"(\{"level":3,"monotonic":false\}, failover to default config)"),
              1);
    // The configuration asks for level 3 but is refused as a whole, so the Debug level set by the
    // fixture stays.
    EXPECT_EQ(LogMgr::instance()->getLogLevel(), LogLevel_Debug);
    // A console always counts as started, and a started service refuses a configuration.
    LogConsole console;
    EXPECT_TRUE(console.isStart());
    EXPECT_EQ(console.loadFromJson(config), SdkError_AlreadyStarted);
}

// Replaces one capture service with another of the same type. Both write to the same record, so
// the warning is found whichever of the two receives it.
TEST_F(LogMgrTest, EmptyConfigurationIsWarnedAbout)
{
    utils::InitParam param;
    param.logType = CaptureLogType;
    ASSERT_EQ(utils::load(param), SdkError_Ok);
    EXPECT_EQ(countMatching(R"(\(LogMgr\.cpp:\d+\) create log service success, type = 7, but config is empty, failover to default config)"),
              1);
}

TEST_F(LogMgrTest, PluginRegistryAnswers)
{
    struct Case
    {
        const char *name;
        bool enable;
        // Alters a fresh, valid plug-in in the one respect the case is about.
        std::function<void(PluginInterface &)> change;
        SdkError expected;
    };
    // The cases without create or destroy also move to type 9: type 7 is registered by the
    // fixture, and AlreadyRegistered could hide the answer they are after.
    const Case cases[] = {
        {"enable another kind", true, [](PluginInterface &p) { p.kind = 2; p.type = LogType(9); }, SdkError_WrongType},
        {"enable a registered type", true, [](PluginInterface &) {}, SdkError_AlreadyRegistered},
        {"enable without create", true, [](PluginInterface &p) { p.create = nullptr; p.type = LogType(9); }, SdkError_InvalidArgument},
        {"enable without destroy", true, [](PluginInterface &p) { p.destroy = nullptr; p.type = LogType(9); }, SdkError_InvalidArgument},
        {"disable another kind", false, [](PluginInterface &p) { p.kind = 0; }, SdkError_WrongType},
        {"disable an unregistered type", false, [](PluginInterface &p) { p.type = LogType(9); }, SdkError_NotRegistered},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::shared_ptr<PluginInterface> plugin = capturePlugin();
        c.change(*plugin);
        EXPECT_EQ(c.enable ? LogMgr::enablePlugin(plugin) : LogMgr::disablePlugin(plugin), c.expected);
    }
    EXPECT_EQ(LogMgr::enablePlugin(nullptr), SdkError_InvalidArgument);
    EXPECT_EQ(LogMgr::disablePlugin(nullptr), SdkError_InvalidArgument);
    // A refused request logs nothing, whatever the reason for the refusal.
    EXPECT_TRUE(capturedTexts().empty());
}

// Each call builds a new plug-in object, so disabling finds the registration by what the plug-in
// says and not by its address. Five calls give three lines, because the two answered with
// NotRegistered log nothing.
TEST_F(LogMgrTest, EnableAndDisableAreLogged)
{
    ASSERT_EQ(LogMgr::disablePlugin(capturePlugin()), SdkError_Ok);
    EXPECT_EQ(LogMgr::disablePlugin(capturePlugin()), SdkError_NotRegistered);
    ASSERT_EQ(LogMgr::enablePlugin(capturePlugin()), SdkError_Ok);
    LogMgr::disableAllPlugin();
    EXPECT_EQ(LogMgr::disablePlugin(capturePlugin()), SdkError_NotRegistered);
    const std::vector<CapturedLine> lines = captureRecord().snapshot();
    ASSERT_EQ(lines.size(), 3u);
    // Disabling is logged at Debug and enabling at Info, so a manager at Info would show the
    // second line without the first.
    EXPECT_EQ(lines[0].level, LogLevel_Debug);
    EXPECT_TRUE(std::regex_match(lines[0].text, std::regex(R"(\(LogMgr\.cpp:\d+\) logger plugin: capture disabled)")));
    EXPECT_EQ(lines[1].level, LogLevel_Info);
    EXPECT_TRUE(std::regex_match(lines[1].text, std::regex(R"(\(LogMgr\.cpp:\d+\) logger plugin: capture enabled)")));
    EXPECT_TRUE(std::regex_match(lines[2].text, std::regex(R"(\(LogMgr\.cpp:\d+\) all logger plugin are disabled)")));
    // A service made by a plug-in outlives its registration.
    captureRecord().clear();
    Logger(LogLevel_Info, "Param").write("after");
    EXPECT_EQ(capturedTexts(), std::vector<std::string>{"after"});
}

TEST(LogLineHead, HeadsCarryTimeSignAndModule)
{
    CaptureSvc service;
    service.setMonotonic(false);
    EXPECT_TRUE(std::regex_match(service.head(LogLevel_Debug, "Param"),
                                 std::regex(R"(\d{8} \d\d:\d\d:\d\d \[D\] \[Param\] ==> )")))
        << service.head(LogLevel_Debug, "Param");

    service.setMonotonic(true);
    // The clock is read on both sides of the call, so the number in the head has to lie between
    // the two readings, ends included.
    const long long before = monotonicMs();
    const std::string head = service.head(LogLevel_Debug, "Param");
    const long long after = monotonicMs();
    std::smatch m;
    // The match refers into head, so head must be a named string that outlives it; a temporary
    // would leave m dangling.
    ASSERT_TRUE(std::regex_match(head, m, std::regex(R"(\d{8} \d\d:\d\d:\d\d\[(\d+)\] \[D\] \[Param\] ==> )"))) << head;
    const long long ms = std::stoll(m[1]);
    EXPECT_GE(ms, before);
    EXPECT_LE(ms, after);

    // Signs by level; a level above 3 gets no sign from beyond the table.
    const char *signs[] = {"[D]", "[I]", "[W]", "[E]", "[?]"};
    // Level 4 is one past the four signs and has to give [?].
    for (int level = 0; level <= 4; ++level)
        EXPECT_NE(service.head(LogLevel(level), "M").find(signs[level]), std::string::npos) << level;
    const std::string own[4] = {"dbg", "inf", "wrn", "err"};
    service.setLevelSign(own);
    EXPECT_NE(service.head(LogLevel_Warning, "M").find("[wrn] [M] ==> "), std::string::npos);

    // No time text: neither time nor sign.
    service.setTimeFormat("");
    // The number is still switched on here, yet it disappears together with the time and the sign.
    EXPECT_EQ(service.head(LogLevel_Error, "Param"), "[Param] ==> ");
    // A long time text is cut to 127 characters.
    service.setTimeFormat(std::string(200, 'x').c_str());
    service.setMonotonic(false);
    // The text has no % sequence, so the time formatting copies it as it is: of 200 characters 127
    // remain, and sign and module still follow.
    EXPECT_EQ(service.head(LogLevel_Error, "M"), std::string(127, 'x') + " [err] [M] ==> ");
}

TEST(LogConsoleLine, PrintsExactlyTheGivenBytes)
{
    LogConsole console;
    StdoutCapture out;
    console.startWrite(LogLevel_Error, "Utils");
    // The length decides and not the terminating zero: three of the six characters are printed.
    EXPECT_EQ(console.write("abcdef", 3), SdkError_Ok);
    console.finishWrite();
    EXPECT_TRUE(std::regex_match(out.text(), std::regex(R"(\d{8} \d\d:\d\d:\d\d\[\d+\] \[E\] \[Utils\] ==> abc\n)")));
    EXPECT_EQ(console.type(), LogType_Console);
    EXPECT_STREQ(console.getTimeFormat(), "%Y%m%d %H:%M:%S");
    EXPECT_EQ(console.getLevelSign()[2], "W");
}

/*
 * Checks the path of a line from a Logger object to the active service: how values become text,
 * which levels pass, how nested and concurrent lines are kept apart, and what happens when the
 * service is replaced or missing. A Logger opens its line when it is constructed and ends it when
 * it is destroyed, so the tests close a scope or use a temporary before they read the record. Most
 * tests use the capture fixture; the last two work on separate manager objects and on a fresh
 * process.
 */
#include "LogCapture.h"

#include "UtilsStartup.h"
#include "log/LogMgr.h"
#include "log/LogSource.h"
#include "log/Logger.h"
#include "log/LoggerGuard.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <functional>
#include <regex>
#include <string>
#include <thread>
#include <unistd.h>

using LoggerTest = CapturedLogTest;

TEST_F(LoggerTest, WriteFormatsEachValueType)
{
    struct Case
    {
        const char *name;
        // Receives the open line, so a case can chain several calls on it.
        std::function<void(Logger &)> write;
        std::string expected;
    };
    const unsigned char uc = 200;
    const short s = -3;
    const unsigned short us = 65535;
    const int i = -7;
    const long l = -8000000000L;
    const unsigned int ui = 4000000000U;
    const unsigned long ul = ULONG_MAX;
    const long long ll = LLONG_MIN;
    const unsigned long long ull = ULLONG_MAX;
    const float f = 0.5f;
    const double d = 0.5;
    // Pairs that look alike differ: a char prints as a letter but a signed char as a number, and
    // float has 8 decimals where double has 16. A std::string ends at its first zero byte, so
    // "ab\0cd" gives "ab", while a pointer with a length passes zeros through. Result codes print
    // as eight hex digits after 0x, pointers as sixteen.
    const Case cases[] = {
        {"char", [](Logger &g) { g.write('A'); }, "A"},
        {"signed char", [](Logger &g) { g.write(static_cast<signed char>(-5)); }, "-5"},
        {"unsigned char", [&](Logger &g) { g.write(uc); }, "200"},
        {"short", [&](Logger &g) { g.write(s); }, "-3"},
        {"unsigned short", [&](Logger &g) { g.write(us); }, "65535"},
        {"int", [&](Logger &g) { g.write(i); }, "-7"},
        // Both do not fit 32 bits: "%d" and "%u" would print other numbers on LP64.
        {"long", [&](Logger &g) { g.write(l); }, "-8000000000"},
        {"unsigned long", [&](Logger &g) { g.write(ul); }, "18446744073709551615"},
        {"unsigned int", [&](Logger &g) { g.write(ui); }, "4000000000"},
        {"long long", [&](Logger &g) { g.write(ll); }, "-9223372036854775808"},
        {"unsigned long long", [&](Logger &g) { g.write(ull); }, "18446744073709551615"},
        {"float", [&](Logger &g) { g.write(f); }, "0.50000000"},
        {"double", [&](Logger &g) { g.write(d); }, "0.5000000000000000"},
        {"pointer", [](Logger &g) { g.write(reinterpret_cast<const void *>(0xABC123)); }, "0x0000000000ABC123"},
        {"null pointer", [](Logger &g) { g.write(static_cast<const void *>(nullptr)); }, "0x0000000000000000"},
        {"text", [](Logger &g) { g.write("abc"); }, "abc"},
        {"string up to its zero", [](Logger &g) { g.write(std::string("ab\0cd", 5)); }, "ab"},
        {"bytes", [](Logger &g) { g.write("abcdef", 3); }, "abc"},
        {"bytes with a zero", [](Logger &g) { g.write("a\0b", 3); }, std::string("a\0b", 3)},
        {"not open code", [](Logger &g) { g.write(SdkError_NotOpen); }, "0x00230004"},
        {"no memory code", [](Logger &g) { g.write(SdkError_NoMemory); }, "0x00220001"},
        {"printf", [](Logger &g) { g.printf("%s=%d", "n", 42); }, "n=42"},
        {"chained", [](Logger &g) { g.write("x").write(1).write(SdkError_Failed); }, "x10x00000001"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The record is shared by all cases, so it must be empty for the count of one below.
        captureRecord().clear();
        {
            // The inner scope ends the line; until then it is among the open lines and snapshot
            // does not show it.
            Logger line(LogLevel_Info, "Param");
            c.write(line);
        }
        const std::vector<CapturedLine> lines = captureRecord().snapshot();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].text, c.expected);
        EXPECT_EQ(lines[0].module, "Param");
        EXPECT_EQ(lines[0].level, LogLevel_Info);
    }
}

TEST_F(LoggerTest, FormattingConstructorAppendsItsText)
{
    { Logger line(LogLevel_Warning, "Transfer", "%d boards, %s", 2, "found"); }
    const std::vector<CapturedLine> lines = captureRecord().snapshot();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].text, "2 boards, found");
    EXPECT_EQ(lines[0].level, LogLevel_Warning);
}

// The line itself is still opened and ended, so the service gets a head with no text. Zero pieces
// proves that write was not called at all, which the empty text alone would not show.
TEST_F(LoggerTest, EmptyPiecesReachNoService)
{
    {
        Logger line(LogLevel_Info, "Param", "%s", "");
        line.printf("%s", "").write("").write(std::string());
    }
    const std::vector<CapturedLine> lines = captureRecord().snapshot();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].text, "");
    EXPECT_EQ(lines[0].pieces, 0);
}

TEST_F(LoggerTest, LinesBelowTheLevelReachNoService)
{
    struct Case
    {
        LogLevel managerLevel;
        LogLevel lineLevel;
        bool passes;
    };
    // A line passes when its level is at least the manager's: with the manager at Warning (2),
    // Info (1) is dropped while Warning and Error pass.
    const Case cases[] = {
        {LogLevel_Debug, LogLevel_Debug, true},   {LogLevel_Info, LogLevel_Debug, false},
        {LogLevel_Info, LogLevel_Info, true},     {LogLevel_Warning, LogLevel_Debug, false},
        {LogLevel_Warning, LogLevel_Info, false}, {LogLevel_Warning, LogLevel_Warning, true},
        {LogLevel_Warning, LogLevel_Error, true}, {LogLevel_Error, LogLevel_Warning, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "manager " << int(c.managerLevel) << ", line " << int(c.lineLevel));
        captureRecord().clear();
        LogMgr::instance()->setLogLevel(c.managerLevel);
        { Logger(c.lineLevel, "Param").write("text"); }
        const std::vector<CapturedLine> lines = captureRecord().snapshot();
        // A dropped line does not even open a head at the service.
        EXPECT_EQ(lines.size(), c.passes ? 1u : 0u);
        EXPECT_EQ(captureRecord().deepestNesting, c.passes ? 1u : 0u);
    }
}

TEST_F(LoggerTest, SourcePrefixNamesTheFileAndLine)
{
    // Must stay directly above the logging call, because the expected number is this line plus
    // one.
    const int line = __LINE__ + 1;
    UTILS_LOG(LogLevel_Info, "Utils", "%s", "colorMgr loaded.");
    EXPECT_EQ(capturedTexts(), std::vector<std::string>{"(LoggerTest.cpp:" + std::to_string(line) + ") colorMgr loaded."});
    // Both kinds of slash separate folders, and a name without any is returned whole.
    EXPECT_STREQ(logSourceFileName("a/b\\c/d.cpp"), "d.cpp");
    EXPECT_STREQ(logSourceFileName("plain.cpp"), "plain.cpp");
}

TEST_F(LoggerTest, GuardWritesABeginAndAnEndLine)
{
    {
        // Writes the first line here and the last one when the scope closes, so the line between
        // them is enclosed.
        LoggerGuard guard(LogLevel_Warning, "Executor", "mark job", "/src/job/Caller.cpp", 77);
        Logger(LogLevel_Warning, "Executor").write("inside");
    }
    const std::vector<CapturedLine> lines = captureRecord().snapshot();
    ASSERT_EQ(lines.size(), 3u);
    // The prefix names the guard's own source file; the caller's file and line are in the text
    // because they were passed in.
    EXPECT_TRUE(std::regex_match(lines[0].text,
                                 std::regex(R"(\(LoggerGuard\.cpp:\d+\) begin mark job, file: /src/job/Caller\.cpp, line: 77)")))
        << lines[0].text;
    EXPECT_EQ(lines[1].text, "inside");
    EXPECT_TRUE(std::regex_match(lines[2].text, std::regex(R"(\(LoggerGuard\.cpp:\d+\) mark job finished)")))
        << lines[2].text;
    EXPECT_EQ(lines[2].text.find("Caller"), std::string::npos);
    for (const CapturedLine &l : lines) {
        EXPECT_EQ(l.level, LogLevel_Warning);
        EXPECT_EQ(l.module, "Executor");
    }
}

// The thread already holds the logging lock through outer, so the lock has to let the same thread
// in again or the test would hang. The inner line opens second and ends first, so it is recorded
// first, and "c" then joins the "a" of the outer line.
TEST_F(LoggerTest, NestedLineOnTheSameThreadDoesNotBlock)
{
    {
        Logger outer(LogLevel_Info, "Param");
        outer.write("a");
        Logger(LogLevel_Info, "Utils").write("inner");
        outer.write("c");
    }
    const std::vector<CapturedLine> lines = captureRecord().snapshot();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].text, "inner");
    EXPECT_EQ(lines[1].text, "ac");
    // Two lines were open at once, which is allowed within one thread.
    EXPECT_EQ(captureRecord().deepestNesting, 2u);
}

// Each Logger keeps other threads out from its first piece to its end, so the pieces of one line
// stay together although they arrive in four calls.
TEST_F(LoggerTest, LinesOfTwoThreadsNeverMix)
{
    constexpr int LinesPerThread = 1000;
    auto logLines = [](int thread) {
        for (int i = 0; i < LinesPerThread; ++i) {
            Logger line(LogLevel_Info, "Transfer");
            line.write("thread ").write(thread).write(" line ").write(i);
        }
    };
    std::thread a(logLines, 1);
    std::thread b(logLines, 2);
    a.join();
    b.join();
    // Read after both joins, so no thread is still adding lines.
    const std::vector<CapturedLine> lines = captureRecord().snapshot();
    ASSERT_EQ(lines.size(), 2u * LinesPerThread);
    // A depth of 1 over 2000 lines means that no line was opened while another was still open.
    EXPECT_EQ(captureRecord().deepestNesting, 1u);
    // Indexed by thread number, so element 0 stays unused. Each entry is the next line expected
    // from that thread: the threads may alternate in any way, but the lines of one thread keep
    // their order.
    int next[3] = {0, 0, 0};
    for (const CapturedLine &line : lines) {
        ASSERT_EQ(line.pieces, 4) << line.text;
        // Compares nine characters, including the space after the digit. Anything else is taken
        // for thread 2, and a mixed line then fails the comparison below.
        const int thread = line.text.compare(0, 9, "thread 1 ") == 0 ? 1 : 2;
        ASSERT_EQ(line.text, "thread " + std::to_string(thread) + " line " + std::to_string(next[thread]));
        ++next[thread];
    }
}

// The active service as the manager replaces and stops it.
using ActiveServiceTest = CapturedLogTest;

TEST_F(ActiveServiceTest, RefusedServiceLeavesThePreviousOneActive)
{
    ASSERT_EQ(LogMgr::enablePlugin(capturePlugin(RefusingLogType)), SdkError_Ok);
    // The replacement is tried while the capture is active, and load passes on the code from its
    // startSvc.
    utils::InitParam param;
    param.logType = RefusingLogType;
    EXPECT_EQ(utils::load(param), SdkError_OpenFailed);
    // The refused service was released through its plug-in; the capture still gets lines.
    EXPECT_EQ(captureRecord().destroyed, 1);
    // Drops what the failed load logged, so that only the line written next is compared.
    captureRecord().clear();
    Logger(LogLevel_Error, "Param").write("still here");
    EXPECT_EQ(capturedTexts(), std::vector<std::string>{"still here"});
}

TEST_F(ActiveServiceTest, EmptyServiceStopsTheActiveOneOnce)
{
    utils::unload();
    // Unloading stops the service and then leaves its release to the plug-in, so both counters
    // reach 1.
    EXPECT_EQ(captureRecord().stops, 1);
    EXPECT_EQ(captureRecord().destroyed, 1);
    captureRecord().clear();
    // With no service left there is nothing to stop, so a repeated unload is allowed.
    utils::unload();
    EXPECT_EQ(captureRecord().stops, 0);
    // No service: lines are dropped, and the lock still comes and goes.
    Logger(LogLevel_Error, "Param").write("dropped");
    // Uses a second thread because the lock lets its own thread in again: if the dropped line
    // above had kept it, only another thread would block here.
    std::thread other([] { Logger(LogLevel_Error, "Param").write("dropped too"); });
    other.join();
    EXPECT_TRUE(capturedTexts().empty());
}

TEST_F(ActiveServiceTest, ReplacedPluginServiceIsReleasedByThePlugin)
{
    utils::InitParam param;
    param.logType = LogType_Console;
    param.isGDIPlusGlobalInited = false;
    // The console takes over without the capture's stopSvc being called; the capture is only
    // destroyed, by the plug-in that made it.
    EXPECT_EQ(utils::load(param), SdkError_Ok);
    EXPECT_EQ(captureRecord().destroyed, 1);
    // Being replaced is not being stopped.
    EXPECT_EQ(captureRecord().stops, 0);
}

TEST(LogMgrLevel, DefaultConstructedManagerAndAssignment)
{
    LogMgr made;
    EXPECT_EQ(made.getLogLevel(), LogLevel_Info);
    LogMgr other(LogLevel_Error);
    // Copies the level as a value: other goes from Error to Info and stays there when made changes
    // to Warning.
    other = made;
    EXPECT_EQ(other.getLogLevel(), LogLevel_Info);
    made.setLogLevel(LogLevel_Warning);
    EXPECT_EQ(other.getLogLevel(), LogLevel_Info);
    EXPECT_NE(LogMgr::instance(), nullptr);
    // Every call returns the same manager, so a level set through one pointer is seen through the
    // next.
    EXPECT_EQ(LogMgr::instance(), LogMgr::instance());
}

// A process in which the library has not been loaded: a death test re-runs the program.
TEST(LogFresh, LibraryStartsAtLevelZeroWithTheConsole)
{
    // The threadsafe style starts the program anew for the statement below, so nothing from
    // earlier tests has touched the manager there. A death test matches its pattern against
    // standard error, so the child sends standard output there, and it flushes by hand because
    // _exit skips the stdio buffers. The level is reported through the exit code.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            dup2(STDERR_FILENO, STDOUT_FILENO);
            const bool levelZero = LogMgr::instance()->getLogLevel() == LogLevel_Debug;
            Logger(LogLevel_Debug, "Param").write("colorMgr loaded.");
            std::fflush(stdout);
            _exit(levelZero ? 0 : 1);
        },
        testing::ExitedWithCode(0),
        R"([0-9]{8} [0-9]{2}:[0-9]{2}:[0-9]{2}\[[0-9]+\] \[D\] \[Param\] ==> colorMgr loaded\.)");
}

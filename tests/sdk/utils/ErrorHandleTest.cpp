#include "LogCapture.h"

#include "UtilsStartup.h"
#include "debug/ErrorHandle.h"
#include "debug/Stacktrace.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <regex>
#include <sstream>
#include <unistd.h>

using utils::ErrorHandle;
using utils::ErrorResponseType;

namespace {

// Reads fields the way the parameter loaders do: a failed field asks the handler (answers 1
// and 2 allowed) and either ends the load with its code or keeps its old value and reads on.
struct LoadedRecord
{
    int first = 10;
    int second = 20;
    int third = 30;
};

SdkError loadRecord(LoadedRecord &record, const int (&values)[3], SdkError failingCode, int failingField)
{
    int *fields[3] = {&record.first, &record.second, &record.third};
    for (int i = 0; i < 3; ++i) {
        if (i == failingField) {
            if (ErrorHandle::instance()->raiseError(failingCode, 3) == utils::ErrorResponseType_Stop)
                return failingCode;
            continue;
        }
        *fields[i] = values[i];
    }
    return SdkError_Ok;
}

struct RecordedCall
{
    SdkError code = SdkError_Ok;
    int allowed = -1;
    int calls = 0;
};

ErrorHandle::Handler recordingHandler(RecordedCall &call, ErrorResponseType answer)
{
    return [&call, answer](SdkError code, EnumFlags<ErrorResponseType> allowed) {
        call.code = code;
        call.allowed = allowed.value();
        ++call.calls;
        return answer;
    };
}

} // namespace

using ErrorHandleTest = CapturedLogTest;

TEST_F(ErrorHandleTest, LoaderStopsOrCarriesOnAsTheHandlerAnswers)
{
    struct Case
    {
        const char *name;
        bool installHandler;
        ErrorResponseType answer;
        SdkError expected;
        LoadedRecord after;
    };
    const Case cases[] = {
        // No handler: give up with the field's code; the fields before keep their new values.
        {"default handler", false, utils::ErrorResponseType_Stop, SdkError_NotFound, {1, 20, 30}},
        {"handler gives up", true, utils::ErrorResponseType_Stop, SdkError_NotFound, {1, 20, 30}},
        // Carry on: the failed field keeps its old value, the next one is read.
        {"handler carries on", true, utils::ErrorResponseType_Skip, SdkError_Ok, {1, 20, 3}},
    };
    const int values[3] = {1, 2, 3};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        RecordedCall call;
        ErrorHandle::instance()->setErrorHandler(c.installHandler ? recordingHandler(call, c.answer)
                                                                  : ErrorHandle::Handler());
        LoadedRecord record;
        EXPECT_EQ(loadRecord(record, values, SdkError_NotFound, 1), c.expected);
        EXPECT_EQ(record.first, c.after.first);
        EXPECT_EQ(record.second, c.after.second);
        EXPECT_EQ(record.third, c.after.third);
        if (c.installHandler) {
            EXPECT_EQ(call.calls, 1);
            EXPECT_EQ(call.code, SdkError_NotFound);
            EXPECT_EQ(call.allowed, 3);
        }
    }
}

TEST_F(ErrorHandleTest, EmptyHandlerBringsTheDefaultBack)
{
    RecordedCall call;
    const std::shared_ptr<ErrorHandle> handle = ErrorHandle::instance();
    handle->setErrorHandler(recordingHandler(call, utils::ErrorResponseType_Skip));
    EXPECT_EQ(handle->raiseError(SdkError_WrongType, 3), utils::ErrorResponseType_Skip);
    handle->setErrorHandler({});
    EXPECT_EQ(handle->raiseError(SdkError_WrongType, 3), utils::ErrorResponseType_Stop);
    EXPECT_EQ(call.calls, 1);
}

TEST_F(ErrorHandleTest, WarningPassesTheEmptySet)
{
    RecordedCall call;
    ErrorHandle::instance()->setErrorHandler(recordingHandler(call, utils::ErrorResponseType_Stop));
    ErrorHandle::instance()->raiseWarning(SdkError_NotOpen);
    EXPECT_EQ(call.calls, 1);
    EXPECT_EQ(call.code, SdkError_NotOpen);
    EXPECT_EQ(call.allowed, 0);
    // The default handler takes a warning without a trace.
    ErrorHandle::instance()->setErrorHandler({});
    captureRecord().clear();
    ErrorHandle::instance()->raiseWarning(SdkError_NotOpen);
    EXPECT_TRUE(capturedTexts().empty());
}

TEST_F(ErrorHandleTest, LoadTwiceKeepsTheHandlerAndLogsEachTime)
{
    utils::unload();
    captureRecord().clear();
    utils::InitParam param;
    param.logType = CaptureLogType;
    ASSERT_EQ(utils::load(param), SdkError_Ok);
    RecordedCall call;
    const std::shared_ptr<ErrorHandle> first = ErrorHandle::instance();
    first->setErrorHandler(recordingHandler(call, utils::ErrorResponseType_Skip));
    ASSERT_EQ(utils::load(param), SdkError_Ok);
    EXPECT_EQ(ErrorHandle::instance(), first);
    EXPECT_EQ(ErrorHandle::instance()->raiseError(SdkError_NotFound, 3), utils::ErrorResponseType_Skip);
    EXPECT_EQ(countMatching(R"(\(ErrorHandle\.cpp:\d+\) ErrorHandle loaded\.)"), 2);
    // After unload and a new load the default handler is back.
    utils::unload();
    ASSERT_EQ(utils::load(param), SdkError_Ok);
    EXPECT_NE(ErrorHandle::instance(), first);
    EXPECT_EQ(ErrorHandle::instance()->raiseError(SdkError_NotFound, 3), utils::ErrorResponseType_Stop);
}

TEST_F(ErrorHandleTest, UnloadEmptiesTheSlotAndSaysSo)
{
    captureRecord().clear();
    // The unload line is written before logging itself goes down.
    utils::unload();
    EXPECT_EQ(countMatching(R"(\(ErrorHandle\.cpp:\d+\) ErrorHandle unloaded\.)"), 1);
    EXPECT_EQ(ErrorHandle::instance(), nullptr);
}

// Needs a process in which the library has not been loaded: a death test re-runs the program.
TEST(ErrorHandleFresh, InstanceBeforeLoadIsEmptyAndSaysSo)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            // The console service of a freshly loaded library prints to standard output.
            dup2(STDERR_FILENO, STDOUT_FILENO);
            const bool empty = ErrorHandle::instance() == nullptr;
            std::fflush(stdout);
            _exit(empty ? 0 : 1);
        },
        testing::ExitedWithCode(0),
        R"(\[E\] \[Utils\] ==> \(ErrorHandle\.cpp:[0-9]+\) please call ErrorHandle::load first!)");
}

TEST(Stacktrace, IsBoostFrameText)
{
    const std::string trace = utils::debug::getStacktrace();
    ASSERT_FALSE(trace.empty());
    EXPECT_EQ(trace.substr(0, 4), " 0# ");
    EXPECT_NE(trace.find("getStacktrace"), std::string::npos);
    ASSERT_EQ(trace.back(), '\n');
    // Frame numbers below 10 take one leading space; each line is "<n># <description>".
    const std::regex frame(R"(( [0-9]|[1-9][0-9]+)# .+)");
    std::istringstream lines(trace);
    std::string line;
    int expected = 0;
    while (std::getline(lines, line)) {
        SCOPED_TRACE(line);
        EXPECT_TRUE(std::regex_match(line, frame));
        EXPECT_EQ(std::stoi(line.substr(0, line.find('#'))), expected++);
    }
    EXPECT_GT(expected, 1);
}

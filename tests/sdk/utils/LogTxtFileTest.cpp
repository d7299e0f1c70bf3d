/*
 * Checks the service that writes lines to one text file per local day. Some tests reach it through
 * a full load, others configure, start and stop an instance themselves, in that order, since a
 * started service refuses a configuration. The working folder and the time zone belong to the
 * whole process, so guard objects change them and put them back when the test ends. Scratch
 * folders hold the files, which are read back and compared with the expected lines.
 */
#include "log/LogTxtFile.h"

#include "LogCapture.h"
#include "ScratchFolder.h"
#include "StdoutCapture.h"

#include "UtilsStartup.h"
#include "log/LogMgr.h"
#include "log/Logger.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <regex>
#include <string>

#include <unistd.h>

namespace {

using LogTxtFileTest = CapturedLogTest;

// The local date as eight digits under a fixed offset east of UTC, worked out by hand.
std::string dateAtOffset(std::time_t now, int hoursEast)
{
    // Moves the instant by whole hours and then reads it as UTC, so TZ plays no part: 20:00 UTC on
    // the 1st with +12 adds 43200 seconds and gives the 2nd.
    const std::time_t shifted = now + hoursEast * 3600;
    std::tm tm{};
    gmtime_r(&shifted, &tm);
    char text[16];
    std::strftime(text, sizeof text, "%Y%m%d", &tm);
    return text;
}

// Uses local time, because the service names its files by the local day.
std::string todayName()
{
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    char text[16];
    std::strftime(text, sizeof text, "%Y%m%d", &tm);
    return std::string(text) + ".txt";
}

// Hands over a line in the order a service expects: head, bytes, end. The result of write is
// ignored, so the tests judge by the file.
void writeLine(LogSvc &svc, LogLevel level, const char *module, const std::string &text)
{
    svc.startWrite(level, module);
    svc.write(text.data(), text.size());
    svc.finishWrite();
}

// Changes the working folder of the whole process for the life of the object.
class WorkingFolder
{
public:
    explicit WorkingFolder(const std::string &folder)
    {
        char buffer[4096];
        // If getcwd fails, m_saved stays empty and the chdir in the destructor reports the
        // failure.
        if (getcwd(buffer, sizeof buffer))
            m_saved = buffer;
        EXPECT_EQ(chdir(folder.c_str()), 0);
    }
    ~WorkingFolder() { EXPECT_EQ(chdir(m_saved.c_str()), 0); }

private:
    std::string m_saved;
};

// Remembers TZ on construction and restores it at the end. An unset variable is kept apart from an
// empty one, because the two can select different zones.
class TimeZone
{
public:
    TimeZone()
    {
        if (const char *tz = std::getenv("TZ")) {
            m_had = true;
            m_saved = tz;
        }
    }
    ~TimeZone()
    {
        if (m_had)
            setenv("TZ", m_saved.c_str(), 1);
        else
            unsetenv("TZ");
        // The C library may keep using the old zone until tzset reads the variable again.
        tzset();
    }
    static void set(const char *tz)
    {
        setenv("TZ", tz, 1);
        tzset();
    }

private:
    bool m_had = false;
    std::string m_saved;
};

} // namespace

TEST_F(LogTxtFileTest, TheSystemConfigurationWritesDayFiles)
{
    ScratchFolder dir;
    // Declared after dir and so destroyed before it: the process has left the folder by the time
    // dir goes.
    WorkingFolder cwd(dir.path());
    utils::InitParam param;
    EXPECT_EQ(param.logType, LogType_TextFile);
    // The directory is relative, so the file lands in the scratch folder only because of the
    // change of folder above.
    param.logConfig = R"({"level":1,"monotonic":false,"realtimeWrite":true,"directory":"./logs/"})";
    param.isGDIPlusGlobalInited = false;
    ASSERT_EQ(utils::load(param), SdkError_Ok);
    EXPECT_EQ(LogMgr::instance()->getLogLevel(), LogLevel_Info);
    Logger(LogLevel_Debug, "Param").write("below the level");
    Logger(LogLevel_Info, "Param").write("colorMgr loaded.");
    LogMgr::instance()->setLogLevel(LogLevel_Debug);
    Logger(LogLevel_Debug, "Param").write("colorMgr loaded.");

    // Closed after every line, so the file is whole while the service runs.
    const std::string text = ScratchFolder::read(dir.file("logs/" + todayName()));
    // The line may follow others that the load wrote, so it can start at the beginning or after a
    // newline. The $ in the next check demands that the Debug line is the last one.
    EXPECT_TRUE(std::regex_search(
        text, std::regex(R"((^|\n)\d{8} \d\d:\d\d:\d\d \[I\] \[Param\] ==> colorMgr loaded\.\n)")))
        << text;
    EXPECT_TRUE(std::regex_search(
        text, std::regex(R"((^|\n)\d{8} \d\d:\d\d:\d\d \[D\] \[Param\] ==> colorMgr loaded\.\n$)")))
        << text;
    EXPECT_EQ(text.find("below the level"), std::string::npos);
    utils::unload();
}

TEST_F(LogTxtFileTest, AFolderThatCannotBeMadeKeepsThePreviousService)
{
    ScratchFolder dir;
    dir.write("plain", "a file, not a folder");
    utils::InitParam param;
    // Places the folder below a plain file, which the file system refuses whoever runs the test.
    param.logConfig = R"({"directory":")" + dir.file("plain/logs") + R"("})";
    param.isGDIPlusGlobalInited = false;
    captureRecord().clear();
    EXPECT_EQ(utils::load(param), SdkError_OpenFailed);
    EXPECT_EQ(countMatching(R"(.*utils::path::mkdir failed: .+)"), 1);
    captureRecord().clear();
    Logger(LogLevel_Error, "Param").write("still here");
    EXPECT_EQ(capturedTexts(), std::vector<std::string>{"still here"});
}

TEST_F(LogTxtFileTest, ANewLocalDayOpensTheNextFile)
{
    ScratchFolder dir;
    // Declared before svc, so the zone is restored after the service is gone.
    TimeZone restore;
    LogTxtFile svc;
    ASSERT_EQ(svc.loadFromJson(R"({"monotonic":false,"directory":")" + dir.path() + R"("})"), SdkError_Ok);
    // BBB+12 is twelve hours west of UTC, AAA-12 twelve hours east: one day apart.
    TimeZone::set("BBB+12");
    const std::time_t now = std::time(nullptr);
    ASSERT_EQ(svc.startSvc(), SdkError_Ok);
    writeLine(svc, LogLevel_Info, "M", "first");
    // The service is not restarted, so it has to notice the new date when the second line comes.
    // At 10:00 UTC on the 5th, the first line belongs to the 4th and this one to the 5th.
    TimeZone::set("AAA-12");
    writeLine(svc, LogLevel_Info, "M", "second");
    svc.stopSvc();
    const std::string west = dir.file(dateAtOffset(now, -12) + ".txt");
    const std::string east = dir.file(dateAtOffset(now, 12) + ".txt");
    ASSERT_NE(west, east);
    EXPECT_TRUE(std::regex_match(ScratchFolder::read(west), std::regex(R"(\d{8} \d\d:\d\d:\d\d \[I\] \[M\] ==> first\n)")))
        << ScratchFolder::read(west);
    EXPECT_TRUE(std::regex_match(ScratchFolder::read(east), std::regex(R"(\d{8} \d\d:\d\d:\d\d \[I\] \[M\] ==> second\n)")))
        << ScratchFolder::read(east);
}

TEST_F(LogTxtFileTest, LinesAppendAndStayOpenWithoutRealtimeWrite)
{
    ScratchFolder dir;
    // Puts earlier content under today's name, to show that starting appends and does not
    // truncate.
    const std::string name = dir.write(todayName(), "earlier\n");
    LogTxtFile svc;
    ASSERT_EQ(svc.loadFromJson(R"({"timeFormat":"","realtimeWrite":false,"directory":")" + dir.path() + R"("})"),
              SdkError_Ok);
    ASSERT_EQ(svc.startSvc(), SdkError_Ok);
    EXPECT_TRUE(svc.isStart());
    // Starting twice is accepted and leaves the lines written afterwards intact.
    EXPECT_EQ(svc.startSvc(), SdkError_Ok);
    writeLine(svc, LogLevel_Warning, "Param", "one");
    writeLine(svc, LogLevel_Warning, "Param", "two");
    // Read before stopSvc: a line is in the file once it has ended, even with realtimeWrite off.
    // The empty time format leaves heads without a time, so the text can be compared exactly.
    EXPECT_EQ(ScratchFolder::read(name), "earlier\n[Param] ==> one\n[Param] ==> two\n");
    // A started service takes no configuration.
    EXPECT_EQ(svc.loadFromJson(R"({"directory":"/elsewhere"})"), SdkError_AlreadyStarted);
    EXPECT_EQ(svc.saveToJson(), R"({"level":0,"monotonic":true,"timeFormat":"","levelSign":["D","I","W","E"],"directory":")" +
                                    dir.path() + R"(","realtimeWrite":false})");

    // A copy starts unstarted and does not share the open file.
    LogTxtFile copy(svc);
    EXPECT_FALSE(copy.isStart());
    svc.stopSvc();
    EXPECT_FALSE(svc.isStart());
}

TEST_F(LogTxtFileTest, UnstartedServicePrintsToStandardOutput)
{
    LogTxtFile svc;
    EXPECT_FALSE(svc.isStart());
    StdoutCapture out;
    svc.startWrite(LogLevel_Info, "M");
    // The code reports that the service is not started, yet the bytes still go to standard output,
    // without a head.
    EXPECT_EQ(svc.write("abc", 3), SdkError_NotStarted);
    svc.finishWrite();
    EXPECT_EQ(out.text(), "abc\n");
}

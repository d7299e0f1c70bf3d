/*
 * Records what the library logs, so that tests can inspect it. The plug-in's create function makes
 * a service, and the library hands that service a line as startWrite, write and finishWrite; the
 * line waits on a stack of open lines and moves to the finished list when it ends. The functions
 * here reach the shared record under its mutex, since lines can come from several threads. The
 * fixture loads the library with this service, empties the record so a test starts from nothing,
 * and unloads again on tear-down.
 */
#include "LogCapture.h"
#include "Sequencing.h"
#include "time/Timer.h"

#include "UtilsStartup.h"
#include "log/LogMgr.h"

#include <gtest/gtest.h>

#include <regex>

namespace {

const std::string kCaptureSigns[4] = {"D", "I", "W", "E"};

// Runs the constructor with the record's lock held, so the constructor must not touch the record:
// the mutex is not recursive.
LogSvc *createCaptureOf(LogType type)
{
    std::lock_guard<std::mutex> guard(captureRecord().lock);
    ++captureRecord().created;
    captureRecord().lastCreated = new CaptureSvc(type);
    return captureRecord().lastCreated;
}

LogSvc *createCapture()
{
    return createCaptureOf(CaptureLogType);
}

LogSvc *createConfigurable()
{
    return createCaptureOf(ConfigurableLogType);
}

// Leaves created and lastCreated alone, yet destroyCapture still counts the release.
LogSvc *createRefusing()
{
    return new CaptureSvc(RefusingLogType);
}

void destroyCapture(LogSvc *service)
{
    {
        // The inner scope gives the lock back before the delete, so the destructor runs without
        // it.
        std::lock_guard<std::mutex> guard(captureRecord().lock);
        ++captureRecord().destroyed;
    }
    delete service;
}

} // namespace

void CaptureRecord::clear()
{
    std::lock_guard<std::mutex> guard(lock);
    lines.clear();
    // Drops half-written lines too; a finishWrite that arrives afterwards finds the stack empty
    // and returns.
    open.clear();
    deepestNesting = 0;
    created = destroyed = stops = 0;
    lastCreated = nullptr;
}

// The scheduler thread that utils::load starts logs its start and end at moments of its own;
// tests that count the lines of the calling thread leave those out.
bool isSchedulerThreadLine(const std::string &text)
{
    static const std::regex pattern(R"(\(LoggerGuard\.cpp:\d+\) (begin run, file: TaskScheduleImpl\.cpp, line: \d+|run finished))"
                                    R"(|\(TaskScheduleImpl\.cpp:\d+\) TaskSchedule service start\.\.\.)");
    return std::regex_match(text, pattern);
}

// Filters on reading rather than on capture, so allLines still holds the scheduler's lines that
// loadWithCapture waits for.
std::vector<CapturedLine> CaptureRecord::snapshot()
{
    std::lock_guard<std::mutex> guard(lock);
    std::vector<CapturedLine> own;
    for (const CapturedLine &line : lines) {
        if (!isSchedulerThreadLine(line.text))
            own.push_back(line);
    }
    return own;
}

std::vector<CapturedLine> CaptureRecord::allLines()
{
    std::lock_guard<std::mutex> guard(lock);
    return lines;
}

CaptureRecord &captureRecord()
{
    // Allocated once and not deleted, so threads that still log while the process exits find a
    // valid record.
    static auto *record = new CaptureRecord;
    return *record;
}

CaptureSvc::CaptureSvc(LogType type) : LogSvc(type, "%Y%m%d %H:%M:%S", kCaptureSigns)
{
}

SdkError CaptureSvc::startSvc()
{
    if (type() == RefusingLogType)
        return SdkError_OpenFailed;
    m_started = true;
    return SdkError_Ok;
}

// Type 7 counts as started from construction, type 8 never does, and type 9 follows m_started.
bool CaptureSvc::isStart()
{
    if (type() == ConfigurableLogType)
        return m_started;
    return type() != RefusingLogType;
}

void CaptureSvc::startWrite(LogLevel level, const char *module)
{
    // Made before the record's lock is taken: tests fork while other threads log, and a
    // child must not inherit the lock held.
    std::string head = lineHead(level, module);
    CaptureRecord &record = captureRecord();
    std::lock_guard<std::mutex> guard(record.lock);
    record.open.push_back(CapturedLine{level, module ? module : "", {}, 0, std::move(head)});
    record.deepestNesting = std::max(record.deepestNesting, record.open.size());
}

SdkError CaptureSvc::write(const char *data, std::size_t length)
{
    CaptureRecord &record = captureRecord();
    std::lock_guard<std::mutex> guard(record.lock);
    // A write without a startWrite gets a marked line of its own, since back() on an empty vector
    // is undefined.
    if (record.open.empty())
        record.open.push_back(CapturedLine{LogLevel_Debug, "<no head>", {}, 0, {}});
    record.open.back().text.append(data, length);
    ++record.open.back().pieces;
    return SdkError_Ok;
}

// Ends the innermost open line, so a nested line lands in the list before the one around it.
void CaptureSvc::finishWrite()
{
    CaptureRecord &record = captureRecord();
    std::lock_guard<std::mutex> guard(record.lock);
    if (record.open.empty())
        return;
    record.lines.push_back(record.open.back());
    record.open.pop_back();
}

SdkError CaptureSvc::stopSvc()
{
    std::lock_guard<std::mutex> guard(captureRecord().lock);
    ++captureRecord().stops;
    return SdkError_Ok;
}

std::shared_ptr<PluginInterface> capturePlugin(LogType type)
{
    auto plugin = std::make_shared<PluginInterface>();
    plugin->kind = 1;
    plugin->type = type;
    plugin->name = type == RefusingLogType ? "refusing" : "capture";
    plugin->create = type == RefusingLogType ? createRefusing
        : type == ConfigurableLogType        ? createConfigurable
                                             : createCapture;
    plugin->destroy = destroyCapture;
    return plugin;
}

void loadWithCapture()
{
    // Comes first because enabling a type that is still registered is refused.
    LogMgr::disableAllPlugin();
    ASSERT_EQ(LogMgr::enablePlugin(capturePlugin()), SdkError_Ok);
    utils::InitParam param;
    param.logType = CaptureLogType;
    // Without this, a start line left from an earlier load could satisfy the wait below.
    captureRecord().clear();
    // An unloaded timer means this load also starts the scheduler.
    const bool startsScheduler = utils::Timer::sleepResolution() == 0xFFFF;
    ASSERT_EQ(utils::load(param), SdkError_Ok);
    // The scheduler thread that load starts logs its start on its own; once that is in, it
    // writes nothing more until unload.
    if (startsScheduler)
        waitUntil(
            [] {
                for (const CapturedLine &line : captureRecord().allLines()) {
                    if (line.text.find("TaskSchedule service start...") != std::string::npos)
                        return true;
                }
                return false;
            },
            std::chrono::seconds(10));
    // The level lives in the shared manager, so a value set by an earlier test would otherwise
    // carry over.
    LogMgr::instance()->setLogLevel(LogLevel_Debug);
    captureRecord().clear();
}

std::vector<std::string> capturedTexts()
{
    std::vector<std::string> texts;
    for (const CapturedLine &line : captureRecord().snapshot())
        texts.push_back(line.text);
    return texts;
}

int countMatching(const std::string &pattern)
{
    const std::regex re(pattern);
    int n = 0;
    for (const std::string &text : capturedTexts())
        n += std::regex_match(text, re) ? 1 : 0;
    return n;
}

void CapturedLogTest::SetUp()
{
    loadWithCapture();
}

void CapturedLogTest::TearDown()
{
    utils::unload();
    LogMgr::disableAllPlugin();
    LogMgr::instance()->setLogLevel(LogLevel_Debug);
}

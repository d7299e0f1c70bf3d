#pragma once

// A log service registered as plug-in type 7 that records every line it is handed, so tests
// see exactly what the library sends to the active service.
#include "log/LogSvc.h"
#include "log/PluginInterface.h"

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

struct CapturedLine
{
    LogLevel level;
    std::string module;
    std::string text;
    int pieces = 0;
    // The head the service would print: time, sign and module.
    std::string head;
};

struct CaptureRecord
{
    std::mutex lock;
    std::vector<CapturedLine> lines;
    // Lines opened but not ended; more than one open at once means two lines met.
    std::vector<CapturedLine> open;
    std::size_t deepestNesting = 0;
    int created = 0;
    int destroyed = 0;
    int stops = 0;
    // The service the plug-in made last; it lives while the library holds it.
    LogSvc *lastCreated = nullptr;

    void clear();
    // The lines less those of the scheduler thread.
    std::vector<CapturedLine> snapshot();
    std::vector<CapturedLine> allLines();
};

CaptureRecord &captureRecord();

constexpr LogType CaptureLogType = static_cast<LogType>(7);
// A kind whose service is not started and refuses to start with 0x270000.
constexpr LogType RefusingLogType = static_cast<LogType>(8);
// A kind whose service counts as started only once startSvc ran, so it takes a configuration.
constexpr LogType ConfigurableLogType = static_cast<LogType>(9);

class CaptureSvc : public LogSvc
{
public:
    explicit CaptureSvc(LogType type = CaptureLogType);

    using LogSvc::loadFromJson;
    using LogSvc::saveToJson;

    SdkError startSvc() override;
    bool isStart() override;
    void startWrite(LogLevel level, const char *module) override;
    SdkError write(const char *data, std::size_t length) override;
    void finishWrite() override;
    SdkError stopSvc() override;

    std::string head(LogLevel level, const char *module) const { return lineHead(level, module); }
    void setMonotonic(bool monotonic) { m_monotonic = monotonic; }

private:
    bool m_started = false;

    SdkError loadFromJson(const utils::JsonObject &) override { return SdkError_Ok; }
    SdkError saveToJson(utils::JsonObject &) override { return SdkError_Ok; }
};

std::shared_ptr<PluginInterface> capturePlugin(LogType type = CaptureLogType);

// Starts the library with the capture service active and level 0; unload on tear-down.
void loadWithCapture();

bool isSchedulerThreadLine(const std::string &text);

// The texts of the lines captured so far, in order, less the scheduler thread's.
std::vector<std::string> capturedTexts();
// How many captured lines match the pattern (ECMAScript regex, whole text).
int countMatching(const std::string &pattern);

// A test that runs with the library loaded and the capture service active.
class CapturedLogTest : public testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;
};

#pragma once

#include "UtilsExport.h"
#include "debug/SdkError.h"
#include "log/LogLevel.h"

#include <atomic>
#include <memory>
#include <string>

namespace utils {
struct InitParam;
UTILS_API SdkError load(InitParam param);
UTILS_API void unload();
} // namespace utils

class LogSvc;
struct PluginInterface;

// Owns the process-wide log level and makes the log service that utils::load asks for:
// console, text file or a registered plug-in kind.
class UTILS_API LogMgr
{
public:
    // Never empty; the process-wide manager starts at level 0, where every line passes.
    static std::shared_ptr<LogMgr> instance();

    LogMgr(LogLevel level = LogLevel_Info);
    LogMgr &operator=(const LogMgr &other);

    void setLogLevel(LogLevel level);
    LogLevel getLogLevel() const;

    static SdkError enablePlugin(std::shared_ptr<PluginInterface> plugin);
    static SdkError disablePlugin(std::shared_ptr<PluginInterface> plugin);
    static void disableAllPlugin();

private:
    friend SdkError utils::load(utils::InitParam param);
    friend void utils::unload();

    static SdkError load(utils::InitParam param);
    static void unload();
    // Empty when the type is neither built in nor registered, or the service cannot be made.
    static std::shared_ptr<LogSvc> createService(LogType type, const std::string &config);

    std::atomic<LogLevel> m_level;
};

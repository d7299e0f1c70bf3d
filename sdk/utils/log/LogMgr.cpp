#include "log/LogMgr.h"

#include "InitParam.h"
#include "log/LogConsole.h"
#include "log/LogTxtFile.h"
#include "log/LogSource.h"
#include "log/PluginInterface.h"
#include "thread/SharedMutexHold.h"

#include <map>
#include <mutex>
#include <new>

namespace {

constexpr std::int32_t LogPluginKind = 1;

struct PluginRegistry
{
    utils::SharedMutex lock;
    std::map<LogType, std::shared_ptr<PluginInterface>> plugins;
};

// Process-wide and never destroyed, like the manager itself.
PluginRegistry &pluginRegistry()
{
    static auto *registry = new PluginRegistry;
    return *registry;
}

bool pluginRegistered(LogType type)
{
    PluginRegistry &registry = pluginRegistry();
    utils::SharedMutexSharedHold shared(registry.lock);
    return registry.plugins.count(type) != 0;
}

std::shared_ptr<LogSvc> createPluginService(LogType type)
{
    std::shared_ptr<PluginInterface> plugin;
    {
        PluginRegistry &registry = pluginRegistry();
        utils::SharedMutexSharedHold shared(registry.lock);
        const auto it = registry.plugins.find(type);
        if (it == registry.plugins.end())
            return nullptr;
        plugin = it->second;
    }
    LogSvc *service = plugin->create();
    if (!service)
        return nullptr;
    // The deleter keeps the record alive: the service outlives the plug-in's registration.
    return std::shared_ptr<LogSvc>(service, [plugin](LogSvc *s) { plugin->destroy(s); });
}

} // namespace

std::shared_ptr<LogMgr> LogMgr::instance()
{
    static auto *manager = new std::shared_ptr<LogMgr>(std::make_shared<LogMgr>(LogLevel_Debug));
    return *manager;
}

LogMgr::LogMgr(LogLevel level) : m_level(level)
{
}

LogMgr &LogMgr::operator=(const LogMgr &other)
{
    m_level.store(other.m_level.load(std::memory_order_relaxed), std::memory_order_relaxed);
    return *this;
}

void LogMgr::setLogLevel(LogLevel level)
{
    m_level.store(level, std::memory_order_relaxed);
}

LogLevel LogMgr::getLogLevel() const
{
    return m_level.load(std::memory_order_relaxed);
}

SdkError LogMgr::enablePlugin(std::shared_ptr<PluginInterface> plugin)
{
    // A record that cannot make and release a service would crash the first load that uses it.
    if (!plugin || !plugin->create || !plugin->destroy)
        return SdkError_InvalidArgument;
    if (plugin->kind != LogPluginKind)
        return SdkError_WrongType;
    if (pluginRegistered(plugin->type))
        return SdkError_AlreadyRegistered;
    UTILS_LOG(LogLevel_Info, "Utils", "logger plugin: %s enabled", plugin->name ? plugin->name : "");
    PluginRegistry &registry = pluginRegistry();
    utils::SharedMutexExclusiveHold exclusive(registry.lock);
    registry.plugins[plugin->type] = plugin;
    return SdkError_Ok;
}

SdkError LogMgr::disablePlugin(std::shared_ptr<PluginInterface> plugin)
{
    if (!plugin)
        return SdkError_InvalidArgument;
    if (plugin->kind != LogPluginKind)
        return SdkError_WrongType;
    if (!pluginRegistered(plugin->type))
        return SdkError_NotRegistered;
    UTILS_LOG(LogLevel_Debug, "Utils", "logger plugin: %s disabled", plugin->name ? plugin->name : "");
    PluginRegistry &registry = pluginRegistry();
    utils::SharedMutexExclusiveHold exclusive(registry.lock);
    registry.plugins.erase(plugin->type);
    return SdkError_Ok;
}

void LogMgr::disableAllPlugin()
{
    UTILS_LOG(LogLevel_Debug, "Utils", "all logger plugin are disabled");
    PluginRegistry &registry = pluginRegistry();
    utils::SharedMutexExclusiveHold exclusive(registry.lock);
    registry.plugins.clear();
}

SdkError LogMgr::load(utils::InitParam param)
{
    std::shared_ptr<LogSvc> service = createService(param.logType, param.logConfig);
    if (!service) {
        UTILS_LOG(LogLevel_Info, "Utils", "%s", "using default console logger instead.");
        service = createService(LogType_Console, param.logConfig);
    }
    // An empty service would stop logging and still answer success; the active one stays.
    if (!service)
        return SdkError_NoMemory;
    return Logger::setLogSerivce(std::move(service));
}

void LogMgr::unload()
{
    Logger::setLogSerivce(nullptr);
}

std::shared_ptr<LogSvc> LogMgr::createService(LogType type, const std::string &config)
{
    std::shared_ptr<LogSvc> service;
    // Plug-ins never serve the built-in kinds.
    if (type == LogType_Console)
        service.reset(new (std::nothrow) LogConsole);
    else if (type == LogType_TextFile)
        service.reset(new (std::nothrow) LogTxtFile);
    else
        service = createPluginService(type);
    if (!service) {
        UTILS_LOG(LogLevel_Error, "Utils",
                  "create log service failed, type = %hhu, not supported or memory not enough", type);
        return nullptr;
    }
    if (config.empty()) {
        UTILS_LOG(LogLevel_Warning, "Utils",
                  "create log service success, type = %hhu, but config is empty, failover to default config", type);
    } else if (service->loadFromJson(config) != SdkError_Ok) {
        UTILS_LOG(LogLevel_Warning, "Utils",
                  "create log service success, type = %hhu, but config failed with config: %s, failover to default config",
                  type, config.c_str());
    }
    return service;
}

#include "functional/LibraryLoader.h"

#include "filesystem/Path.h"
#include "log/LogSource.h"
#include "thread/SharedMutexHold.h"

#include <cerrno>
#include <cstdio>

#include <dlfcn.h>
#include <sys/stat.h>

namespace utils {

namespace {

struct LoaderRegistry
{
    SharedMutex lock;
    std::map<path, std::shared_ptr<LibraryLoader>> loaders;
};

LoaderRegistry &loaderRegistry()
{
    static LoaderRegistry registry;
    return registry;
}

// Made while the library loads, so it outlives every caller's use.
LoaderRegistry &loaderRegistryAtLoad = loaderRegistry();

// A text without a slash would make the loader search the library paths instead of opening
// the file that was checked.
std::string loaderDlopenText(const std::string &text)
{
    return text.find('/') == std::string::npos ? "./" + text : text;
}

} // namespace

LibraryLoader::LibraryLoader() : m_handle(nullptr), m_symbols(new std::map<std::string, void *>) {}

LibraryLoader::LibraryLoader(const path &file) : LibraryLoader() { (void)open(file); }

LibraryLoader::~LibraryLoader() { close(); }

SdkError LibraryLoader::open(const path &file)
{
    close();
    const std::string text = file.getImpl() ? file.getPathA() : std::string();
    struct stat st;
    if (text.empty() || ::stat(text.c_str(), &st) != 0) {
        UTILS_LOG(LogLevel_Error, "Utils", "library load failed: path not found.");
        return SdkError_NotFound;
    }
    dlerror();
    void *handle = dlopen(loaderDlopenText(text).c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const int code = errno;
        const char *message = dlerror();
        char reason[1024];
        std::snprintf(reason, sizeof reason, "Failed to load library: %d, %s\n", code, message ? message : "");
        UTILS_LOG(LogLevel_Error, "Utils", "library load failed: %s", reason);
        return SdkError_LoadFailed;
    }
    m_handle = handle;
    return SdkError_Ok;
}

bool LibraryLoader::isOpen() const { return m_handle != nullptr; }

void *LibraryLoader::getFuncAddress(const char *name) const
{
    if (!m_handle) {
        UTILS_LOG(LogLevel_Error, "Utils", "library not loaded.");
        return nullptr;
    }
    const std::string key = name ? name : "";
    {
        SharedMutexSharedHold shared(m_lock);
        const auto found = m_symbols->find(key);
        if (found != m_symbols->end())
            return found->second;
    }
    // Never exclusive while shared is held: give it up, take upgrade, look again.
    m_lock.lockUpgrade();
    auto found = m_symbols->find(key);
    if (found != m_symbols->end()) {
        void *address = found->second;
        m_lock.unlockUpgrade();
        return address;
    }
    void *address = name ? dlsym(m_handle, name) : nullptr;
    m_lock.unlockUpgradeAndLock();
    try {
        m_symbols->emplace(key, address);
    } catch (...) {
    }
    m_lock.unlock();
    return address;
}

void LibraryLoader::close()
{
    if (!m_handle)
        return;
    {
        SharedMutexExclusiveHold exclusive(m_lock);
        m_symbols->clear();
    }
    dlclose(m_handle);
    m_handle = nullptr;
}

std::shared_ptr<LibraryLoader> LibraryLoader::loadLibrary(const path &file, SdkError &err)
{
    LoaderRegistry &registry = loaderRegistry();
    {
        SharedMutexSharedHold shared(registry.lock);
        const auto found = registry.loaders.find(file);
        if (found != registry.loaders.end()) {
            err = SdkError_Ok;
            return found->second;
        }
    }
    registry.lock.lockUpgrade();
    auto found = registry.loaders.find(file);
    if (found != registry.loaders.end()) {
        std::shared_ptr<LibraryLoader> loader = found->second;
        registry.lock.unlockUpgrade();
        err = SdkError_Ok;
        return loader;
    }
    std::shared_ptr<LibraryLoader> loader;
    try {
        loader = std::make_shared<LibraryLoader>();
    } catch (...) {
        registry.lock.unlockUpgrade();
        err = SdkError_NoMemory;
        return nullptr;
    }
    err = loader->open(file);
    if (err != SdkError_Ok) {
        registry.lock.unlockUpgrade();
        return nullptr;
    }
    registry.lock.unlockUpgradeAndLock();
    try {
        loader = registry.loaders.emplace(file, loader).first->second;
    } catch (...) {
    }
    registry.lock.unlock();
    return loader;
}

void *LibraryLoader::getFuncAddress(const path &file, const char *name, SdkError &err)
{
    const std::shared_ptr<LibraryLoader> loader = loadLibrary(file, err);
    return loader ? loader->getFuncAddress(name) : nullptr;
}

} // namespace utils

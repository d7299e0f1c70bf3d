#include "system/SystemDetail.h"

#include "InitParam.h"
#include "log/LogSource.h"
#include "string/Version.h"
#include "system/OsRelease.h"

#include <boost/locale/generator.hpp>
#include <boost/locale/info.hpp>

#include <sys/utsname.h>

#include <fstream>
#include <locale>
#include <mutex>
#include <sstream>

namespace {

struct SystemState
{
    std::mutex lock;
    utils::Version version;
    std::string prettyName;
    bool known = false;
    // The classic locale has no information facet: the texts throw until load.
    std::locale locale = std::locale::classic();
};

// Process-wide and never destroyed, like the library's other singletons.
SystemState &systemState()
{
    static auto *state = new SystemState;
    return *state;
}

std::string readOsRelease()
{
    std::ifstream file("/etc/os-release");
    if (!file)
        return {};
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

std::locale systemLocale()
{
    SystemState &state = systemState();
    std::lock_guard<std::mutex> guard(state.lock);
    return state.locale;
}

std::string machineName()
{
    utsname name{};
    return uname(&name) == 0 ? std::string(name.machine) : std::string();
}

} // namespace

namespace utils {

SdkError SystemDetail::load(InitParam)
{
    utsname name{};
    if (uname(&name) != 0) {
        UTILS_LOG(LogLevel_Error, "Utils", "%s", "failed to initialize SystemDetail");
        return SdkError_LoadFailed;
    }
    std::locale locale = std::locale::classic();
    try {
        // The empty name takes the locale from the environment.
        locale = boost::locale::generator()("");
    } catch (const std::exception &error) {
        UTILS_LOG(LogLevel_Warning, "Utils", "system locale unavailable: %s", error.what());
    }
    const std::string prettyName = _impl::prettyNameFromOsRelease(readOsRelease());
    SystemState &state = systemState();
    std::lock_guard<std::mutex> guard(state.lock);
    state.version = Version(std::string(name.release));
    state.prettyName = prettyName;
    state.known = true;
    state.locale = locale;
    return SdkError_Ok;
}

void SystemDetail::unload()
{
    SystemState &state = systemState();
    std::lock_guard<std::mutex> guard(state.lock);
    state.locale = std::locale::classic();
    state.known = false;
}

const Version &SystemDetail::getSystemVersion()
{
    return systemState().version;
}

// The kernel's numbers are no Windows release.
bool SystemDetail::isGreaterThanWindowsVista() { return false; }
bool SystemDetail::isGreaterThanWindows7() { return false; }
bool SystemDetail::isGreaterThanWindows8() { return false; }
bool SystemDetail::isGreaterThanWindows81() { return false; }
bool SystemDetail::isGreaterThanWindows10() { return false; }

std::string SystemDetail::getSystemVersionStr()
{
    SystemState &state = systemState();
    std::string prettyName;
    Version version;
    {
        std::lock_guard<std::mutex> guard(state.lock);
        if (state.known)
            prettyName = state.prettyName;
        version = state.version;
    }
    return _impl::systemProductText(prettyName, version, machineName());
}

std::string SystemDetail::getSystemLanguageStr()
{
    return std::use_facet<boost::locale::info>(systemLocale()).language();
}

std::string SystemDetail::getSystemCountryStr()
{
    return std::use_facet<boost::locale::info>(systemLocale()).country();
}

std::string SystemDetail::getSystemLocaleStr()
{
    const boost::locale::info &info = std::use_facet<boost::locale::info>(systemLocale());
    return info.language() + "-" + info.country();
}

std::string SystemDetail::getSystemVariantStr()
{
    const std::locale locale = systemLocale();
    if (!std::has_facet<boost::locale::info>(locale))
        return {};
    const boost::locale::info &info = std::use_facet<boost::locale::info>(locale);
    if (info.language() != "zh")
        return {};
    const std::string country = info.country();
    if (country == "CN" || country == "SG")
        return "Hans";
    if (country == "TW" || country == "HK" || country == "MO")
        return "Hant";
    return {};
}

SystemDetail &SystemDetail::operator=(const SystemDetail &)
{
    return *this;
}

SystemDetail &SystemDetail::operator=(SystemDetail &&)
{
    return *this;
}

} // namespace utils

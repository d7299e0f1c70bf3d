#include "system/RegitryHelper.h"

#include "log/LogSource.h"

#include <cerrno>
#include <cstring>
#include <cwchar>
#include <locale.h>
#include <string.h>

namespace {

// The system's text in US English, whatever locale the program chose.
const char *englishErrorText(int error)
{
    static const locale_t english = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return english ? strerror_l(error, english) : std::strerror(error);
}

SdkError registryOpenFailed(int error)
{
    const char *message = englishErrorText(error);
    if (message && *message)
        UTILS_LOG(LogLevel_Error, "Utils", "Open registry failed: %d, %s", error, message);
    else
        UTILS_LOG(LogLevel_Error, "Utils", "Open registry failed: %d", error);
    return SdkError_OpenFailed;
}

} // namespace

RegitryHelper::RegitryHelper() : m_key(nullptr)
{
}

RegitryHelper::~RegitryHelper()
{
    close();
}

SdkError RegitryHelper::open(RegitryRoot, const std::wstring &, RegitryAccessType)
{
    return registryOpenFailed(ENOENT);
}

SdkError RegitryHelper::open(RegitryRoot, const std::string &, RegitryAccessType)
{
    return registryOpenFailed(ENOENT);
}

void RegitryHelper::close()
{
    m_key = nullptr;
}

bool RegitryHelper::isOpen() const
{
    return m_key != nullptr;
}

SdkError RegitryHelper::create()
{
    return SdkError_Ok;
}

SdkError RegitryHelper::enumItem(std::function<bool(const RegitryItem &)> &&visit)
{
    if (!m_key)
        return SdkError_NotOpen;
    (void)visit;
    return SdkError_Ok;
}

SdkError RegitryHelper::enumValue(std::function<bool(const RegitryValue &)> &&visit)
{
    if (!m_key)
        return SdkError_NotOpen;
    (void)visit;
    return SdkError_Ok;
}

SdkError RegitryHelper::listValue(std::vector<RegitryValue> &out)
{
    return enumValue([&out](const RegitryValue &value) {
        out.push_back(value);
        return true;
    });
}

bool RegitryHelper::findValue(const wchar_t *name, RegitryValue &out)
{
    if (!name)
        return false;
    const std::size_t length = std::wcslen(name);
    bool found = false;
    enumValue([&](const RegitryValue &value) {
        if (value.nameLength == length && std::wmemcmp(value.name, name, length) == 0) {
            out = value;
            found = true;
            return false;
        }
        return true;
    });
    return found;
}

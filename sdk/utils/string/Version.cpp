#include "string/Version.h"

#include "string/StringUtils.h"

#include <tuple>

// Brace initialisers: glibc may define major() and minor() as macros.

namespace utils {

const Version Version::g_sdkBuildVersion(2, 0, 4758);

Version::Version() : major{0}, minor{0}, build{0}
{
}

Version::Version(int major_, int minor_, int build_) : major{major_}, minor{minor_}, build{build_}
{
}

Version::Version(const std::string &text) : Version()
{
    fromString(text);
}

Version::Version(const Version &other) = default;
Version::Version(Version &&other) noexcept = default;
Version &Version::operator=(const Version &other) = default;
Version &Version::operator=(Version &&other) noexcept = default;

Version &Version::fromString(const std::string &text)
{
    utils::sscanf(text.c_str(), "%d.%d.%d", &major, &minor, &build);
    return *this;
}

Version &Version::operator=(const std::string &text)
{
    return fromString(text);
}

std::string Version::toString() const
{
    char buffer[40];
    const int n = utils::sprintf(buffer, sizeof buffer, "%d.%d.%d", major, minor, build);
    return n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : std::string();
}

bool Version::isValid() const
{
    if (major != 0)
        return major > 0;
    if (minor != 0)
        return minor > 0;
    return build > 0;
}

Version::operator bool() const
{
    return isValid();
}

bool Version::operator==(const Version &other) const
{
    return major == other.major && minor == other.minor && build == other.build;
}

bool Version::operator!=(const Version &other) const
{
    return !(*this == other);
}

bool Version::operator<(const Version &other) const
{
    return std::tie(major, minor, build) < std::tie(other.major, other.minor, other.build);
}

bool Version::operator<=(const Version &other) const
{
    return !(other < *this);
}

bool Version::operator>(const Version &other) const
{
    return other < *this;
}

bool Version::operator>=(const Version &other) const
{
    return !(*this < other);
}

} // namespace utils

#pragma once

#include "UtilsExport.h"

#include <string>

namespace utils {

// A three-part version number, major.minor.build, read from and written as "%d.%d.%d".
struct UTILS_API Version
{
    static const Version g_sdkBuildVersion;

    Version();
    Version(int major, int minor, int build);
    // All three 0, then parsed.
    Version(const std::string &text);
    Version(const Version &other);
    Version(Version &&other) noexcept;
    Version &operator=(const Version &other);
    Version &operator=(Version &&other) noexcept;

    // Parsing stops at the first part that does not read; the parts from there keep their
    // values.
    Version &fromString(const std::string &text);
    Version &operator=(const std::string &text);
    std::string toString() const;
    // The first non-zero part, in the order major, minor, build, is positive.
    bool isValid() const;
    explicit operator bool() const;

    bool operator==(const Version &other) const;
    bool operator!=(const Version &other) const;
    bool operator<(const Version &other) const;
    bool operator<=(const Version &other) const;
    bool operator>(const Version &other) const;
    bool operator>=(const Version &other) const;

    int major;
    int minor;
    int build;
};

} // namespace utils
